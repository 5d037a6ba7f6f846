/*
 * Turns the arguments into KoraOptions in two passes. ContentRoot picks the content folder out by
 * hand, and Parse then has CLI11 fill the options and check each value on its own, partly with the
 * validators defined here. Rules that tie several options together come after that, and the first
 * one broken ends the parse with its reason. The options are written before those rules are
 * tested, so after a refusal they hold a mix that must not be run.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lobby/lobby_types.h"

namespace kora {
namespace {

// A finite number of seconds within [min, max]; `shown` is how --help names the range.
CLI::Validator Seconds(double min, double max, const std::string& shown) {
    // CLI11 reads a non-empty string from a validator as the error and an empty one as a pass.
    return CLI::Validator(
        [min, max, shown](std::string& text) -> std::string {
            double value = 0;
            // The isfinite test is needed besides the bounds: NaN compares false with both min and
            // max and would otherwise pass.
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < min ||
                value > max)
                return "expected " + shown + ", got " + text;
            return {};
        },
        shown);
}

// HOST:PORT with a port from 1 to 65535.
CLI::Validator HostPort() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Split at the last colon, so the host part may hold colons itself: "a:b:5055" gives
            // port 5055. A colon at 0 means an empty host and is refused; the host is not examined
            // further.
            const size_t colon = text.rfind(':');
            int port = 0;
            if (colon == std::string::npos || colon == 0 ||
                !CLI::detail::lexical_cast(text.substr(colon + 1), port) || port < 1 || port > 65535)
                return "expected HOST:PORT with a port from 1 to 65535, got " + text;
            return {};
        },
        "HOST:PORT");
}

// Puts one address of --regions through the same check as --server, so both options accept the
// same form.
bool IsHostPort(const std::string& text) {
    std::string copy = text;
    return HostPort()(copy).empty();
}

// "eu=H:P,usw=H:P" into `out`; the reason when it is not that.
std::string ParseRegions(const std::string& text, std::map<std::string, std::string>& out) {
    size_t start = 0;
    // The bound is <= so that a trailing comma still yields an empty entry, which is refused for
    // its missing '='. In "eu=h:1," the comma is at 6, start becomes 7, the size, and the loop
    // runs once more. After a last entry without a comma, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, comma - start);
        const size_t equals = entry.find('=');
        if (equals == std::string::npos)
            return "--regions: expected TOKEN=HOST:PORT entries separated by commas, got \"" + entry + "\"";
        const std::string token = entry.substr(0, equals), address = entry.substr(equals + 1);
        const auto code = RegionCodes::FromToken(token);
        // A token that maps to the region code none is refused just like an unknown one.
        if (!code || *code == SeverRegionCode::none) return "--regions: \"" + token + "\" is not a region";
        if (!IsHostPort(address))
            return "--regions: expected HOST:PORT with a port from 1 to 65535 for " + token + ", got " +
                   address;
        // emplace leaves an existing key alone and reports it, so a repeated region is refused
        // rather than replacing the first address. Entries before a bad one stay in out.
        if (!out.emplace(token, address).second) return "--regions: " + token + " is given twice";
        start = comma + 1;
    }
    return {};
}

std::string Footer(const CatalogueChoices& choices) {
    std::string out = "\nModes (--mode), as the catalogue names them:\n";
    // Names line up in a column five characters after the indent: "TDM" gets two spaces. A code of
    // five characters or more gets a single space, which also keeps the subtraction from wrapping
    // below zero.
    for (const auto& [code, name] : choices.modes)
        out += "  " + code + std::string(code.size() < 5 ? 5 - code.size() : 1, ' ') + name + "\n";
    out += "Maps (--map):";
    for (size_t i = 0; i < choices.maps.size(); ++i)
        out += (i == 0 ? " " : ", ") + choices.maps[i];
    out += choices.maps.empty() ? " none in this content\n" : "\n";
    out +=
        "\nWithout --mode the lobby scene runs until --seconds have passed or Ctrl+C.\n"
        "--fast cannot be combined with --server or --regions (a server's clock runs in real time), and "
        "needs\n"
        "--mode or --seconds (the lobby alone never ends).\n"
        "\nA match goes through the lobby screens: each player types \"Player k\", picks --region, and the "
        "first\n"
        "sets the room's options and creates --room (named after the mode and map when not given); the "
        "others\n"
        "join it from the room list. A room of that name already there is joined instead, so separate runs\n"
        "on one server meet. With --auto-match the room found or created decides the mode and map.\n"
        "\n--idle K: player K stops all input once it has its team; the idle check, switched on for the "
        "run,\n"
        "warns it for its last 10 s and sends it to the lobby after the catalogue's AFKTimeLimit. "
        "--vote-kick\n"
        "K: player 0 asks the room to kick player K from the scoreboard, the others vote yes, and K lands "
        "in\n"
        "the lobby with its kick notice. The others play on; K counts as back in the lobby.\n"
        "\nExit codes: 0 done (every player of the match back in the lobby, or the lobby ran its time);\n"
        "1 something failed (stderr says what); 2 the command line was refused; 3 stopped by --seconds or\n"
        "Ctrl+C before the match ended.\n";
    return out;
}

// --idle and --vote-kick name one player of the match other than the first, who sets up the room.
std::string CheckRemoval(const KoraOptions& o) {
    // Both are -1 unless given. Their validators let 0 through, so that player 0 is refused
    // further down with an explanation instead of a bare range error.
    if (o.idle < 0 && o.voteKick < 0) return {};
    if (o.idle >= 0 && o.voteKick >= 0)
        return "--idle and --vote-kick each take a player out of the match: give one of them";
    const char* option = o.idle >= 0 ? "--idle" : "--vote-kick";
    // Exactly one of the two is set from here on, so k and option always belong together.
    const int k = o.idle >= 0 ? o.idle : o.voteKick;
    if (o.mode.empty()) return std::string(option) + " needs --mode: it acts on a player of a match";
    if (o.idle >= 0 && o.clients < 2)
        return "--idle needs --clients 2 or more: player 0 sets up the room and plays on";
    if (o.voteKick >= 0 && o.clients < 3)
        return "--vote-kick needs --clients 3 or more: a kick vote needs two voters besides its target";
    // The upper limit depends on --clients, which a validator for a single option cannot see: with
    // --clients 4, k may be 1, 2 or 3.
    if (k == 0 || k >= o.clients)
        return std::string(option) + " " + std::to_string(k) +
               " names no player it may take out: give 1 to " + std::to_string(o.clients - 1) +
               " (player 0 sets up the room; --clients " + std::to_string(o.clients) + " are 0 to " +
               std::to_string(o.clients - 1) + ")";
    return {};
}

}  // namespace

// Takes both spellings, "--content DIR" and "--content=DIR"; when the option is repeated the last
// one wins. Nothing is checked here: whether the folder exists is left to the full parse.
std::string CommandLine::ContentRoot(int argc, char** argv, const std::string& fallback) {
    std::string root = fallback;
    for (int i = 1; i < argc; ++i) {
        // A --content with nothing after it is passed over, which keeps argv[++i] inside the
        // array; the full parse then reports the missing value.
        if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else if (std::strncmp(argv[i], "--content=", 10) == 0) {
            // 10 is the length of "--content=", so the path starts right behind it.
            root = argv[i] + 10;
        }
    }
    return root;
}

std::optional<int> CommandLine::Parse(int argc, char** argv, const CatalogueChoices& choices,
                                      KoraOptions& o) {
    CLI::App app{
        "Kora: a multiplayer first-person shooter. Plays the lobby, or one match of --clients players, the "
        "first shown in a window unless --headless."};
    // Has to come before the options are added, because each one copies these defaults when it is
    // created. --help then shows the value every bound field holds at that moment, so o should
    // come in with its defaults still in place.
    app.option_defaults()->always_capture_default();
    app.set_version_flag("--version", std::string("kora ") + KORA_VERSION);
    app.footer(Footer(choices));
    // --mode is matched against the codes alone; the catalogue's longer names serve only the
    // footer.
    std::vector<std::string> modeCodes;
    for (const auto& mode : choices.modes)
        modeCodes.push_back(mode.first);

    app.add_flag("--headless", o.headless, "Run without a window");
    app.add_option("--window", o.window.size, "Window size WxH");
    app.add_flag("--fullscreen", o.window.fullscreen, "Fill the screen");
    app.add_option("--screenshot", o.window.screenshot, "Write a PNG of the window to this file");
    app.add_option("--screenshot-at", o.window.screenshotAt, "Game time of the screenshot in seconds")
        ->check(Seconds(0, 1e9, "SECONDS >= 0"));
    // A callback instead of a bound bool, because the setting has three states: with neither flag
    // given, touchMouse keeps the value it came in with.
    app.add_flag_function(
        "--touch-mouse", [&o](int64_t) { o.window.touchMouse = 1; },
        "The mouse also drives finger 0 (the default when there is no touch screen)");
    app.add_flag_function(
        "--no-touch-mouse", [&o](int64_t) { o.window.touchMouse = 0; }, "The mouse is only the pointer");
    app.add_option("--seconds", o.seconds, "Stop after this much game time; 0: no limit")
        ->check(Seconds(0, 1e9, "SECONDS >= 0"));
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--fps", o.fps, "Frames per second of the clock")->check(CLI::Range(1, 1000));
    app.add_flag("--fast", o.fast, "Do not wait for the real clock between frames");
    app.add_option("--content", o.content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--prefs", o.prefs, "Preference store file (empty: under the user's data folder)");
    app.add_option("--scene", o.scene, "Scene to open (the lobby; also Customizer or ClassCustomize)");
    app.add_option("--log-file", o.logFile, "Also append the log to this file");
    app.add_option("--mode", o.mode, "Play one match of this game mode (see Modes below)")
        ->check(CLI::IsMember(modeCodes));
    app.add_option("--map", o.map, "Map of the match (empty: the catalogue's first)");
    app.add_option("--round-time", o.roundTime, "Round length in seconds (0: the lobby's, 600)")
        ->check(CLI::Range(0, 86400));
    app.add_option("--clients", o.clients, "Headless players in this process")->check(CLI::Range(1, 32));
    app.add_option("--server", o.server, "A kora-server to play on (empty: the embedded room service)")
        ->check(HostPort());
    // CLI11 keeps a reference to this string and writes it during app.parse, so it has to live
    // until then. It is split into the table only afterwards.
    std::string regions;
    app.add_option(
        "--regions", regions,
        "Region table of kora-servers, TOKEN=HOST:PORT,... (eu=127.0.0.1:5055,usw=127.0.0.1:5056)");
    // Only regions with a dropdown entry are accepted, since the players pick theirs in the main
    // menu.
    std::vector<std::string> tokens;
    for (int i = 0; i < RegionCodes::kDropdownCount; ++i)
        tokens.emplace_back(RegionCodes::Token(RegionCodes::FromDropdown(i)));
    app.add_option("--region", o.region, "Region the players pick in the main menu (empty: the stored one)")
        ->check(CLI::IsMember(tokens));
    app.add_option("--room", o.room, "Name of the room to create or join (empty: after the mode and map)");
    app.add_option("--password", o.password, "Password of the room (empty: an open room)");
    app.add_option("--max-players", o.maxPlayers,
                   "Player limit of the room; the lobby offers only this one (0: its first that seats "
                   "--clients)")
        ->check(CLI::Range(0, 64));
    app.add_option("--max-kills", o.maxKills,
                   "Kill limit of the room; the lobby offers only this one (0: its first, 50)")
        ->check(CLI::Range(0, 100000));
    app.add_option("--ping-limit", o.pingLimit, "Ping limit of the room, one the lobby offers (ms)")
        ->check(CLI::Range(0, 10000));
    app.add_flag("--auto-team", o.autoTeam, "The room places players in teams itself");
    app.add_flag("--friendly-fire", o.friendlyFire, "Team mates can hurt each other");
    app.add_flag("--rounds", o.rounds, "The room plays rounds; the players leave after the first");
    app.add_flag("--auto-match", o.autoMatch, "Every player finds its room with the main menu's auto-match");
    // The delimiter splits the argument before the check, so "Assault,Recon" becomes two entries
    // and each must be one of the four names.
    app.add_option("--classes", o.classes,
                   "Classes the players pick in the main menu, in turn (Assault, Recon, Support, Engineer)")
        ->delimiter(',')
        ->check(CLI::IsMember({"Assault", "Recon", "Support", "Engineer"}));
    // The range starts at -1 so that the default, which switches this off, can also be typed.
    app.add_option("--suicide-at", o.suicideAt,
                   "Each player takes its own life once, this many seconds into play (-1: never)")
        ->check(Seconds(-1, 86400, "-1 or seconds up to 86400"));
    // Seconds serves here as a plain check for a finite number in a range; the value is in
    // milliseconds, as the shown text says, and for --net-loss below in percent.
    app.add_option("--net-latency", o.netLatencyMs, "Embedded service: one-way delay of every link, ms")
        ->check(Seconds(0, 10000, "MS in [0 - 10000]"));
    app.add_option("--net-jitter", o.netJitterMs, "Embedded service: extra random delay up to this, ms")
        ->check(Seconds(0, 10000, "MS in [0 - 10000]"));
    app.add_option("--net-loss", o.netLossPercent,
                   "Embedded service: share of unreliable packets lost, percent")
        ->check(Seconds(0, 100, "PERCENT in [0 - 100]"));
    app.add_flag("--fight", o.fight,
                 "Each player turns toward the nearest enemy in sight and fires, through the touch controls");
    app.add_flag("--wander", o.wander, "Each headless player walks the map with the movement stick");
    app.add_flag("--bots", o.bots, "Make the room with bots, which fill its free seats (TDM and FFA)");
    // 31 is the highest index that 32 clients can have; CheckRemoval narrows it to the actual
    // --clients. The default_str replaces the captured -1 in --help with a word.
    app.add_option("--idle", o.idle,
                   "Player K (1 to --clients - 1) stops all input once spawned; the idle check, switched on, "
                   "sends it back to the lobby after AFKTimeLimit")
        ->check(CLI::Range(0, 31))
        ->default_str("none");
    app.add_option("--vote-kick", o.voteKick,
                   "Player 0 asks the room to kick player K (1 to --clients - 1) on the scoreboard and the "
                   "others vote yes with F1; needs --clients 3 or more")
        ->check(CLI::Range(0, 31))
        ->default_str("none");
    app.add_option("--connect-timeout", o.connectTimeout, "Give up connecting after this many seconds")
        ->check(Seconds(0.1, 600, "SECONDS in [0.1 - 600]"));
    // --help and --version leave the parse as exceptions too. app.exit prints what belongs to each
    // and returns 0 for those two; CLI11's various error codes are all folded into kExitRefused.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitRefused;
    }
    // Returns the exit code as well as printing the reason, so that each rule below can report and
    // leave in one statement.
    auto refuse = [](const char* why) {
        std::fprintf(stderr, "kora: %s\n", why);
        return std::optional<int>(kExitRefused);
    };
    // Must run before the rules below, which look at the parsed table in o.regions and not at the
    // text.
    if (!regions.empty()) {
        if (const std::string why = ParseRegions(regions, o.regions); !why.empty())
            return refuse(why.c_str());
    }
    if (!o.regions.empty() && !o.server.empty())
        return refuse("--server is the one-server form and --regions the region table: give one of them");
    // Applies only when both are given: a table with just eu refuses --region usw, while without a
    // table any region of the dropdown passes.
    if (!o.region.empty() && !o.regions.empty() && !o.regions.count(o.region))
        return refuse("--region names a region that --regions does not give a server for");
    // 0 leaves the limit to the lobby and is not compared. A limit of 4 with --clients 6 is
    // refused, as two players would find no seat.
    if (o.maxPlayers > 0 && o.maxPlayers < o.clients)
        return refuse("--max-players seats fewer players than --clients brings");
    if (o.autoMatch && (!o.room.empty() || !o.password.empty()))
        return refuse(
            "--auto-match finds or creates an open room of its own; it takes no --room or --password");
    if (o.headless && !o.window.screenshot.empty())
        return refuse("--screenshot pictures the window; it cannot be used with --headless");
    // Tested by value, not by presence, so an explicit --net-latency 0 is accepted beside
    // --server.
    if ((!o.server.empty() || !o.regions.empty()) &&
        (o.netLatencyMs > 0 || o.netJitterMs > 0 || o.netLossPercent > 0))
        return refuse(
            "--net-latency, --net-jitter and --net-loss shape the embedded service's links; a "
            "kora-server's network is the real one");
    if (o.fast && !o.server.empty())
        return refuse(
            "--fast cannot be used with --server: a server's clock runs in real time, so the frames must "
            "too");
    if (o.fast && !o.regions.empty())
        return refuse(
            "--fast cannot be used with --regions: a server's clock runs in real time, so the frames must "
            "too");
    // An empty mode is neither of the two, so --bots without any --mode is refused here as well.
    if (o.bots && o.mode != "TDM" && o.mode != "FFA")
        return refuse("--bots needs --mode TDM or --mode FFA: the other modes are played without bots");
    if (const std::string why = CheckRemoval(o); !why.empty()) return refuse(why.c_str());
    // A match ends the run by itself and so does a time limit; with neither, and no real clock to
    // slow the frames, nothing would. Seconds of 0 means no limit and therefore counts as not
    // given.
    if (o.fast && o.mode.empty() && o.seconds <= 0)
        return refuse(
            "--fast without --mode needs --seconds: the lobby alone would run at full speed forever");
    return std::nullopt;
}

}  // namespace kora
