// The game's executable as a user runs it: what it prints where, its exit codes, and that every wait ends.

#include <gtest/gtest.h>

#include "tests/common/command_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/server_process.h"

namespace {

namespace fs = std::filesystem;

// The two streams are kept apart so that a test can check which one a message went to. The code
// stays at -1 until a run has filled it in.
struct KoraRun {
    int code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    // Standard output comes first and standard error after it, so the order between lines of
    // different streams is lost; use it for failure messages and for text that may be in either.
    std::string all() const { return out + err; }
};

// A file that is missing or empty gives an empty string, not an error, so a test that needs
// content must check for it.
std::string ReadFile(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A scratch folder per test, so tests may run in parallel.
fs::path Scratch() {
    // GoogleTest gives null here when no test is running, so the folder can only be asked for from
    // within a test.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    // Parameterized names may contain slashes, which would split the folder name. The cast is
    // needed because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const fs::path dir = fs::path(::testing::TempDir()) / ("kora_main_job_" + name);
    // An existing folder is accepted as it is, so files from an earlier run may still be there; a
    // test that depends on their absence removes them itself.
    fs::create_directories(dir);
    return dir;
}

// `wrap` goes before the executable (a time limit or a signal to send); nothing may run for a minute. These
// runs are headless; the window has its own tests. Runs of one test at the same time need their own `tag`.
KoraRun RunKora(const std::string& args, const std::string& wrap = "timeout 60",
                const std::string& tag = "") {
    // Two runs with the same tag in one test would write to the same file.
    const fs::path err = Scratch() / ("stderr" + tag + ".txt");
    // The string goes through a shell: that is what makes the redirection work, and it also means
    // that a caller has to quote any argument containing spaces or shell characters.
    const kora::test::CommandRun run = kora::test::RunCommand(
        wrap + " " + std::string(KORA_EXE) + " --headless " + args + " --prefs :memory: 2>" + err.string());
    return KoraRun{run.code, run.out, ReadFile(err)};
}

using kora::test::Count;

// A copy of the game's content with one JSON file changed.
fs::path ContentWith(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
    // One test has one such folder, so a second call replaces the first copy. A loop over several
    // changes must finish its run before it asks for the next copy.
    const fs::path root = Scratch() / "content";
    // Copying onto files that already exist would fail, so leftovers are removed first.
    fs::remove_all(root);
    fs::copy(fs::path(KORA_SOURCE_DIR) / "content", root, fs::copy_options::recursive);
    nlohmann::json j = nlohmann::json::parse(std::ifstream(root / file));
    change(j);
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // a game can read it.
    std::ofstream(root / file) << j.dump(1);
    return root;
}

// The lobby's own lines for each player who went through its screens to a room.
void ExpectLobbyWalk(const std::string& out, const std::vector<std::string>& players,
                     const std::string& region = "usw") {
    // The line break in the pattern ends the name; without it \"Player 1\" would also match
    // \"Player 10\".
    for (const std::string& player : players)
        EXPECT_EQ(Count(out, "Player joined to the lobby: " + player + "\n"), 1u) << player << "\n" << out;
    EXPECT_EQ(Count(out, "Server connection established to: " + region), players.size()) << out;
    // A lower bound only, since a player may receive the list more than once while in the lobby.
    EXPECT_GE(Count(out, "We received a new room list, total rooms: "), players.size()) << out;
    EXPECT_EQ(Count(out, "We have joined a room."), players.size()) << out;
}

TEST(MainJob, ThreeHeadlessPlayersPlayARoundAndReturnToTheLobby) {
    const KoraRun r = RunKora(
        "--headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150 --seed 4 "
        "--password pw");
    ASSERT_EQ(r.code, 0) << r.all();
    EXPECT_EQ(r.err, "") << "information goes to standard output";
    // Through the screens: names typed, the private room created by the first and joined from the list.
    ExpectLobbyWalk(r.out, {"Player 1", "Player 2", "Player 3"});
    EXPECT_EQ(Count(r.out, "Joined room TDM on Harbor as Player "), 3u) << r.out;
    EXPECT_NE(r.out.find("Playing Team Death Match (TDM) on Harbor: round 35 s, 3 players, embedded room "
                         "service, no objectives"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Count(r.out, "Player connected: "), 3u) << r.out;  // 2 seen by the first, 1 by the second
    // The player who created the room is the master and needs no sync, which leaves one line for
    // each of the other two.
    EXPECT_EQ(Count(r.out, "Game sync by master, match state: "), 2u);
    EXPECT_EQ(Count(r.out, "Close room to prevent player join"), 1u);
    // Three players cannot split evenly: the first and third go to Delta and the second to Recon,
    // or some other two to one split; only the counts are checked.
    EXPECT_EQ(Count(r.out, "chose team Delta"), 2u);
    EXPECT_EQ(Count(r.out, "chose team Recon"), 1u);
    // Each says one line to the room, seen by all three, and one to its team: two Delta players, one Recon.
    EXPECT_EQ(Count(r.out, "Chat: [ALL] [Player "), 9u) << r.out;
    // A team line is seen only within its team: two Delta lines seen by two players make 4, and
    // the single Recon line seen by its own sender makes 5.
    EXPECT_EQ(Count(r.out, "Chat: [TEAM] [Player "), 5u) << r.out;
    EXPECT_EQ(Count(r.out, "could not chat"), 0u) << r.out;
    // Each calls one kit drop with the kit button, and every client sees each drop land.
    EXPECT_EQ(Count(r.out, " calls a kit drop"), 3u) << r.out;
    // Three drops, each logged by three clients.
    EXPECT_EQ(Count(r.out, "] Dropped kit "), 9u) << r.out;
    // Each walks to its own (an ammunition kit for the Assault class) and takes it, once.
    EXPECT_EQ(Count(r.out, " walks to its kit Kit"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "] Ammo kit Kit"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "OnLeftRoom (local)"), 3u);
    EXPECT_EQ(Count(r.out, "Back in the lobby: "), 3u);
    // The summary: a 0-0 team match has no winner; each player's figures as the result screen showed them.
    EXPECT_NE(r.out.find("Match over: no winner (tie), Delta 0 : 0 Recon"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, " (Delta): kills 0, deaths 0, score 0, time 00:35, total 105, coins 0"), 2u);
    EXPECT_EQ(Count(r.out, " (Recon): kills 0, deaths 0, score 0, time 00:35, total 105, coins 0"), 1u);
    EXPECT_NE(r.out.find("Match job: 3 of 3 players back in the lobby"), std::string::npos);
    // Leaving a finished match must not look like a lost server, so both streams are searched for
    // that message.
    EXPECT_EQ(r.all().find("Clean up a bit after server quit"), std::string::npos);
}

// Each player picks its class in the main menu's class window and spawns with that class's loadout.
TEST(MainJob, PlayersPickTheirClassesInTheMainMenuAndSpawnWithTheirLoadouts) {
    // The list is given out in player order: the first class to Player 1, the second to Player 2
    // and the third to Player 3.
    const KoraRun r = RunKora(
        "--headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150 "
        "--classes Assault,Recon,Support");
    ASSERT_EQ(r.code, 0) << r.all();
    EXPECT_NE(r.out.find("Player 1 plays Assault: Kestrel AR, Pike 9, Frag Grenade, Combat Knife"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Player 2 plays Recon: Longreach, Thorn Revolver, Fire Grenade, Combat Knife"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Player 3 plays Support: Bulwark LMG, Pike 9, Frag Grenade, Combat Knife"),
              std::string::npos)
        << r.out;
    // The two customizable primaries show their owners' (unset) customizations on both other clients; the
    // machine gun has none.
    EXPECT_EQ(Count(r.out, "] Player 1's Kestrel AR shows customization 0,0,0,0,0"), 2u) << r.out;
    // The owner does not log its own weapon this way, so with three clients each customizable
    // primary appears twice.
    EXPECT_EQ(Count(r.out, "] Player 2's Longreach shows customization 0,0,0,0,0"), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 3's Bulwark LMG shows"), 0u) << r.out;
}

TEST(MainJob, WithoutAModeTheLobbyRunsForTheGivenTime) {
    const KoraRun r = RunKora("--headless --fast --seconds 3 --seed 1");
    ASSERT_EQ(r.code, 0) << r.all();
    EXPECT_NE(r.out.find("Scene MainMenu open"), std::string::npos);
    EXPECT_NE(r.out.find("Catalogue: 15 weapons, 6 maps"), std::string::npos) << r.out;
    // Without a mode there is no match to sum up, so the job's closing line must not appear.
    EXPECT_EQ(r.out.find("Match job"), std::string::npos);
}

TEST(MainJob, AMatchThatCannotFinishInTimeStopsWithCode3AndSaysSo) {
    // A 600 s round cannot end within 5 s. Code 3 stands for a match cut short, as distinct from 1
    // for a failure and 2 for a command line that is refused.
    const KoraRun r = RunKora("--headless --fast --mode TDM --round-time 600 --seconds 5 --seed 1");
    EXPECT_EQ(r.code, 3) << r.all();
    EXPECT_NE(r.out.find("Match job: 0 of 1 players back in the lobby"), std::string::npos);
    EXPECT_NE(r.err.find("kora: --seconds 5 ran out before the match ended"), std::string::npos) << r.err;
    // The player still in the map is not told the server quit.
    EXPECT_EQ(r.all().find("Clean up a bit after server quit"), std::string::npos) << r.all();
}

struct Refusal {
    const char* args;
    int code;
    const char* error;  // a part of standard error
};

// Code 2 goes with options that are malformed or contradict each other, code 1 with requests that
// are well formed but cannot be carried out, such as an unknown map or a mode still waiting for
// players.
TEST(MainJob, WhatCannotBePlayedEndsAtOnceWithOneLineOnStandardError) {
    const Refusal cases[] = {
        {"--fast --mode TDM --map Nowhere --clients 3", 1,
         "kora: unknown map \"Nowhere\"; the maps are: Harbor, Foundry, HarborCTF, HarborBomb, HarborCP, "
         "HarborGR\n"},
        {"--fast --mode TDM --map harbor", 1, "(did you mean Harbor?)"},
        {"--fast --mode TDM --map MainMenu", 1, "unknown map \"MainMenu\""},
        {"--fast --mode TDM --map PhysicsTestMap", 1, "unknown map \"PhysicsTestMap\""},
        {"--seconds -1", 2, "--seconds: expected SECONDS >= 0, got -1"},
        {"--fps 0", 2, "--fps"},
        {"--mode XX", 2, "--mode: XX not in {TDM,FFA,CTF,DM}"},
        {"--mode CTF --bots", 2, "kora: --bots needs --mode TDM or --mode FFA"},
        {"--server localhost --mode TDM", 2, "--server: expected HOST:PORT"},
        {"--fast --mode TDM --server 127.0.0.1:5055", 2, "kora: --fast cannot be used with --server"},
        {"--mode TDM --regions eu=127.0.0.1:5055,xx=127.0.0.1:5056", 2, "--regions: \"xx\" is not a region"},
        {"--mode TDM --regions eu=nowhere", 2, "--regions: expected HOST:PORT"},
        {"--mode TDM --regions eu=127.0.0.1:5055 --server 127.0.0.1:5056", 2, "give one of them"},
        {"--mode TDM --regions eu=127.0.0.1:5055 --region usw", 2, "--region names a region that --regions"},
        {"--fast --mode TDM --regions eu=127.0.0.1:5055", 2, "kora: --fast cannot be used with --regions"},
        {"--mode TDM --clients 3 --max-players 2", 2, "--max-players seats fewer players"},
        {"--mode TDM --auto-match --password pw", 2, "--auto-match finds or creates an open room"},
        {"--fast", 2, "kora: --fast without --mode needs --seconds"},
        {"--mode TDM --classes Assault,Medic", 2, "--classes"},
        // A match waiting for players the job cannot bring.
        {"--fast --mode CTF --clients 1", 1, "still waits for players after 5 s"},
    };
    for (const Refusal& c : cases) {
        const KoraRun r = RunKora(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.all();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << "\n" << r.err;
        // The game's own errors begin with \"kora: \" while those of the option parser close with
        // a hint to use --help. Adding the two counts accepts either kind but not both, and not a
        // second error line.
        EXPECT_EQ(Count(r.err, "kora: ") + Count(r.err, "Run with --help"), 1u) << c.args << "\n" << r.err;
    }
}

TEST(MainJob, HelpNamesTheCatalogueModesAndDefaultsAndVersionPrintsTheVersion) {
    const KoraRun help = RunKora("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* line : {"TDM  Team Death Match", "FFA  Free For All", "CTF  Capture The Flag",
                             "Maps (--map): Harbor, Foundry", "--fps INT:INT in [1 - 1000]=60",
                             "--connect-timeout FLOAT:SECONDS in [0.1 - 600]=5", "Exit codes: 0 done"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
    const KoraRun version = RunKora("--version");
    EXPECT_EQ(version.code, 0);
    // Compared as a whole, so nothing else may be printed to standard output, which a script may
    // read.
    EXPECT_EQ(version.out, std::string("kora ") + KORA_VERSION + "\n");
}

TEST(MainJob, AServerThatNeverAnswersFailsAfterTheConnectTimeoutNamingAddressAndCause) {
    // This UDP socket is bound but never read. It holds a real port that takes packets and sends
    // nothing back, so the run has to end through its own timeout.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one; getsockname then reads
    // back which it was.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const std::string address = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    const KoraRun r = RunKora("--mode TDM --clients 2 --server " + address + " --connect-timeout 0.5");
    // Closed only after the run, so that no other process can take the port and answer in the
    // meantime.
    close(silent);
    EXPECT_EQ(r.code, 1) << r.all();
    EXPECT_NE(r.out.find("Connecting to " + address + " ..."), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("kora: cannot connect to " + address +
                         ": the server did not answer within the connect timeout (0.5 s)"),
              std::string::npos)
        << r.err;
}

// One change to one content file, with a part of the error it must lead to. Further options for
// the run may be left out, as most cases do.
struct Corruption {
    const char* file;
    std::function<void(nlohmann::json&)> change;
    const char* error;
    const char* args = "";
};

// Removes every component of the given type from a node and from everything below it. Nodes
// without components or children are passed over, so it can start at any object of a scene.
void DropComponents(nlohmann::json& node, const std::string& type) {
    if (node.contains("components")) {
        auto& list = node["components"];
        // Runs from the back because erasing shifts the later elements down. For three components
        // the index goes 2, 1, 0 and the test before the decrement ends the loop without the
        // unsigned index wrapping into the body.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].value("type", "") == type) list.erase(i);
    }
    if (node.contains("children"))
        for (auto& child : node["children"])
            DropComponents(child, type);
}

TEST(MainJob, BrokenContentIsOneClearErrorAndExitCode1NeverACrashOrAHang) {
    const Corruption cases[] = {
        {"scenes/Harbor.json", [](nlohmann::json& j) { j["objects"][1]["name"] = 42; },
         "kora: the map Harbor could not be loaded: content/scenes/Harbor.json: GameObject.name: expected a "
         "string, got an integer"},
        {"scenes/Harbor.json", [](nlohmann::json& j) { j["objects"][0]["components"][0]["type"] = 7; },
         "().type: expected a component type name, got an integer"},
        {"scenes/MainMenu.json", [](nlohmann::json& j) { j["objects"][0]["name"] = true; },
         "kora: the lobby scene MainMenu could not be opened: content/scenes/MainMenu.json: GameObject.name"},
        // A map without its round clock never ends the round.
        {"scenes/Harbor.json",
         [](nlohmann::json& j) {
             for (auto& node : j["objects"])
                 DropComponents(node, "gx_RoundTime");
         },
         "kora: the round on Harbor did not end within 45 s of the map opening (round time 5 s)",
         "--round-time 5"},
    };
    // The content is copied afresh for each case, so one change never carries over into the next.
    for (const Corruption& c : cases) {
        const fs::path content = ContentWith(c.file, c.change);
        const KoraRun r = RunKora(std::string("--fast --mode TDM --clients 2 --content ") + content.string() +
                                  " " + c.args);
        EXPECT_EQ(r.code, 1) << c.error << "\n" << r.all();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // Warnings also begin with \"kora: \", so they are taken off again: two warnings and one
        // error count as 3 - 2 = 1.
        EXPECT_EQ(Count(r.err, "kora: ") - Count(r.err, "kora: warning: "), 1u) << r.err;
    }
}

TEST(MainJob, TheStartLineCountsTheObjectivesTheModeUsesOnTheMap) {
    // Spawn points stand in for objectives: the count comes from the scene's content by component type.
    const fs::path content = ContentWith("MapObjectives.json", [](nlohmann::json& j) {
        // Limiting the added entry to TDM lets the same content show both outcomes: a count in TDM
        // and no objectives in FFA.
        j["objectives"].push_back(
            {{"type", "gx_SpawnPoint"}, {"one", "spawn"}, {"many", "spawns"}, {"modes", {"TDM"}}});
    });
    // Counted in the copied scene rather than written here as a number, so adding spawn points to
    // the map does not break the test.
    const size_t spawns = Count(ReadFile(content / "scenes/Harbor.json"), "\"gx_SpawnPoint\"");
    // With exactly one spawn point the start line would use the singular word, and the plural
    // expected below would not match.
    ASSERT_GT(spawns, 1u);
    // Half a second is too short for a match to finish, so only the start line is checked and not
    // the exit code.
    const KoraRun tdm = RunKora("--fast --mode TDM --seconds 0.5 --content " + content.string());
    EXPECT_NE(tdm.out.find("embedded room service, " + std::to_string(spawns) + " spawns\n"),
              std::string::npos)
        << tdm.out;
    const KoraRun ffa = RunKora("--fast --mode FFA --seconds 0.5 --content " + content.string());
    EXPECT_NE(ffa.out.find("embedded room service, no objectives\n"), std::string::npos) << ffa.out;
}

TEST(MainJob, CtrlCStopsTheLobbyCleanlyAndSigtermStopsAMatchWithCode3) {
    // timeout would normally report its own code after stopping a program; --preserve-status
    // passes on the game's code, which is what is being tested. The signal comes after one second.
    const KoraRun lobby = RunKora("", "timeout --preserve-status -s INT 1");
    EXPECT_EQ(lobby.code, 0) << lobby.all();
    EXPECT_NE(lobby.out.find("Lobby running; Ctrl+C to quit"), std::string::npos) << lobby.out;
    EXPECT_NE(lobby.out.find("Stopped by Ctrl+C"), std::string::npos) << lobby.out;
    // The same stop during a match leaves it unfinished, hence code 3 where the lobby gives 0.
    const KoraRun match = RunKora("--mode TDM", "timeout --preserve-status -s TERM 1");
    EXPECT_EQ(match.code, 3) << match.all();
    EXPECT_NE(match.out.find("Stopped by a signal"), std::string::npos) << match.out;
}

TEST(MainJob, ALogFileInAFolderThatDoesNotExistIsAWarning) {
    const fs::path missing = Scratch() / "no" / "such" / "kora.log";
    // A folder left from an earlier run would make the path valid and the warning would not
    // appear.
    fs::remove_all(Scratch() / "no");
    const KoraRun r = RunKora("--fast --seconds 1 --log-file " + missing.string());
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_NE(r.err.find("kora: warning: the folder of --log-file " + missing.string() + " does not exist"),
              std::string::npos)
        << r.err;
    // The run goes on without a log file; it must not create the missing folders to get one.
    EXPECT_FALSE(fs::exists(missing));
}

// The summary's "walked N m" of each player, in order.
std::vector<int> Walked(const std::string& out) {
    std::vector<int> metres;
    // The pattern is 9 characters long, so the number starts 9 after the match; for \", walked 12
    // m\" atoi reads 12 and stops at the space.
    for (size_t at = out.find(", walked "); at != std::string::npos; at = out.find(", walked ", at + 1))
        metres.push_back(std::atoi(out.c_str() + at + 9));
    return metres;
}

TEST(MainJob, WanderingPlayersWalkTheMapAndRepeatForASeed) {
    const char* args =
        "--headless --fast --mode TDM --map Harbor --round-time 20 --clients 2 --seconds 120 --seed 7";
    // The run without --wander is the baseline: it shows how far players go just to fetch a kit,
    // so the 20 m asked for below can only come from wandering.
    const KoraRun still = RunKora(args);
    ASSERT_EQ(still.code, 0) << still.all();
    // Without --wander the stick only takes each player the few metres to the kit its drop brought.
    const std::vector<int> toKit = Walked(still.out);
    ASSERT_EQ(toKit.size(), 2u) << still.out;
    for (int m : toKit)
        EXPECT_LE(m, 15) << still.out;
    EXPECT_EQ(Count(still.out, " walks to its kit "), 2u) << still.out;

    const KoraRun a = RunKora(std::string(args) + " --wander");
    const KoraRun b = RunKora(std::string(args) + " --wander");
    ASSERT_EQ(a.code, 0) << a.all();
    ASSERT_EQ(b.code, 0) << b.all();
    const std::vector<int> walked = Walked(a.out);
    ASSERT_EQ(walked.size(), 2u) << a.out;
    for (int m : walked)
        EXPECT_GE(m, 20) << a.out;
    // Equal distances need both the same seed and --fast; frames that follow the real clock would
    // differ from run to run.
    EXPECT_EQ(Walked(b.out), walked) << "one seed, one walk";
}

// A control the players need that they cannot use, or a choice the lobby does not offer: the run ends with
// one line naming it.
TEST(MainJob, AControlThePlayersCannotUseEndsTheRunNamingIt) {
    const Corruption cases[] = {
        {"scenes/MainMenu.json",
         [](nlohmann::json& j) {
             // The window is reached by position and the control by name. If the scene's layout
             // changes, the edit may no longer find the button, and the run then ends without the
             // expected error.
             for (auto& window : j["objects"][2]["children"][0]["children"])
                 if (window["name"] == "Host")
                     for (auto& control : window["children"])
                         if (control["name"] == "Create") control["components"][2]["interactable"] = false;
         },
         "kora: Player 1 could not go on in the lobby: LobbyCanvas/Windows/Host/Create is not interactable"},
        {"scenes/Harbor.json",
         [](nlohmann::json& j) {
             // Hides the button that players press on the result screen, so the failure comes only
             // after the round has been played to its end.
             for (auto& root : j["objects"])
                 if (root["name"] == "Result")
                     for (auto& control : root["children"][0]["children"])
                         if (control["name"] == "Leave") control["active"] = false;
         },
         "could not go on in the map: Result/Content/Leave is hidden"},
        {"scenes/Harbor.json", [](nlohmann::json&) {},
         "kora: Player 1: the lobby offers no ping limit \"300 ms\" (it offers 100 ms, 200 ms, 500 ms, 1000 "
         "ms)",
         "--ping-limit 300"},
    };
    for (const Corruption& c : cases) {
        const fs::path content = ContentWith(c.file, c.change);
        const KoraRun r = RunKora(std::string("--fast --mode TDM --round-time 35 --clients 2 --content ") +
                                  content.string() + " " + c.args);
        EXPECT_EQ(r.code, 1) << c.error << "\n" << r.all();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(Count(r.err, "kora: ") - Count(r.err, "kora: warning: "), 1u) << r.err;
    }
}

TEST(MainJob, TheFirstPlayerSetsEveryRoomOptionOnTheScreens) {
    struct Case {
        const char* args;
        const char* room;  // the creator's line for the room it entered
        const char* through;
    };
    // The room name is quoted for the shell; without the quotes its space would split it and <b>
    // would be taken as a redirection. The name also shows that markup characters reach the room
    // line unchanged.
    const Case cases[] = {
        {"--mode FFA --map Foundry --round-time 40 --clients 2 --max-players 8 --max-kills 150 --ping-limit "
         "500 "
         "--friendly-fire --room \"Den <b>\" --password pw",
         "Room Den <b>: FFA on Foundry, 8 players, 40 s, 150 kills, ping limit 500 ms, teams chosen, "
         "friendly "
         "fire, one match, private",
         "chose team All"},
        // A Rounds room has no result screen: its players leave once the next round has begun.
        {"--mode TDM --round-time 35 --clients 2 --auto-team --rounds --region eu",
         "Room TDM on Harbor: TDM on Harbor, 6 players, 35 s, 50 kills, ping limit 1000 ms, automatic teams, "
         "no "
         "friendly fire, rounds, open",
         "leaves after the first round"},
    };
    for (const Case& c : cases) {
        const KoraRun r = RunKora(std::string("--fast --seconds 200 ") + c.args);
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.all();
        // Only the player who created the room logs its full description, while the second text
        // comes from both players.
        EXPECT_EQ(Count(r.out, c.room), 1u) << c.args << "\n" << r.out;
        EXPECT_EQ(Count(r.out, c.through), 2u) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find("Match job: 2 of 2 players back in the lobby"), std::string::npos) << r.out;
    }
}

TEST(MainJob, AutoMatchPutsEveryPlayerInOnePublicRoom) {
    const KoraRun r = RunKora("--fast --mode TDM --round-time 35 --clients 3 --max-players 4 --auto-match");
    ASSERT_EQ(r.code, 0) << r.all();
    // Exactly one player may find nothing and create a room; the others have to find that room
    // instead of opening their own.
    EXPECT_EQ(Count(r.out, "No games to join found on matchmaking, creating one."), 1u) << r.out;
    const std::regex joined(R"(Joined room (\[PUBLIC\] Pl\d+) as Player \d)");
    std::vector<std::string> rooms;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), joined), end; it != end; ++it)
        rooms.push_back((*it)[1].str());
    // The count is checked first, since the comparisons below index into the list.
    ASSERT_EQ(rooms.size(), 3u) << r.out;
    EXPECT_EQ(rooms[1], rooms[0]);
    EXPECT_EQ(rooms[2], rooms[0]);
    EXPECT_NE(r.out.find("Match job: 3 of 3 players back in the lobby"), std::string::npos) << r.out;
}

// Against real servers the frames follow the clock: a 35 s round takes about a minute.
const char* kServerRun = "timeout 120";

// Two servers run side by side, and the first region in use is not the one asked for, so each
// player has to connect, switch and connect again before it can play.
TEST(MainJob, ThePlayersPickTheirRegionFromATableOfServers) {
    kora::net::ServerProcess eu, usw;
    ASSERT_TRUE(eu.Start(KORA_SERVER_EXE)) << eu.error();
    ASSERT_TRUE(usw.Start(KORA_SERVER_EXE)) << usw.error();
    // The ports are known only once the servers have started, so the table is put together
    // afterwards.
    const std::string table =
        "eu=127.0.0.1:" + std::to_string(eu.port()) + ",usw=127.0.0.1:" + std::to_string(usw.port());
    const KoraRun r = RunKora("--mode TDM --map Harbor --round-time 35 --clients 3 --password pw --regions " +
                                  table + " --region eu",
                              kServerRun);
    ASSERT_EQ(r.code, 0) << r.all();
    EXPECT_NE(r.out.find("Connecting to the region servers (eu=127.0.0.1:" + std::to_string(eu.port()) +
                         ", usw=127.0.0.1:" + std::to_string(usw.port()) + ") ..."),
              std::string::npos)
        << r.out;
    // Each starts in the default region, picks eu in the main menu and plays there.
    EXPECT_EQ(Count(r.out, "Server connection established to: usw"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "Changing server!"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "Player joined to the lobby: "), 6u) << r.out;  // in usw, then in eu
    EXPECT_EQ(Count(r.out, "Server connection established to: eu"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "We have joined a room."), 3u) << r.out;
    EXPECT_NE(r.out.find("Match job: 3 of 3 players back in the lobby"), std::string::npos) << r.out;
    // Stop returns the server's exit code; 0 shows that it was still running properly and shut
    // down in order after the players left.
    EXPECT_EQ(eu.Stop(), 0);
    EXPECT_EQ(usw.Stop(), 0);
}

// Two runs started together with no room named: one creates it, the other finds the name taken and joins
// from the list; they play one match under their own names.
TEST(MainJob, TwoRunsOnOneServerMeetInOneRoom) {
    kora::net::ServerProcess server;
    ASSERT_TRUE(server.Start(KORA_SERVER_EXE)) << server.error();
    // No --fast here, as it cannot be combined with --server; the run therefore takes real time
    // and gets the longer limit.
    const std::string args = "--mode TDM --map Harbor --round-time 35 --clients 1 --server 127.0.0.1:" +
                             std::to_string(server.port());
    KoraRun a, b;
    // Each thread fills its own result and has its own tag, so neither the results nor the
    // standard error files collide. Both are joined before anything is read.
    std::thread first([&] { a = RunKora(args, kServerRun, "a"); });
    std::thread second([&] { b = RunKora(args, kServerRun, "b"); });
    first.join();
    second.join();
    ASSERT_EQ(a.code, 0) << a.all();
    ASSERT_EQ(b.code, 0) << b.all();
    // Which run gets there first is not fixed, so the two outputs are searched together for the
    // one that found the name taken.
    EXPECT_EQ(Count(a.out + b.out, "the room TDM on Harbor is there already; joining it"), 1u)
        << a.out << b.out;
    const std::regex joined(R"(Joined room TDM on Harbor as (Player \d+))");
    std::smatch ma, mb;
    ASSERT_TRUE(std::regex_search(a.out, ma, joined)) << a.out;
    ASSERT_TRUE(std::regex_search(b.out, mb, joined)) << b.out;
    // Each run has a single player of its own, so the names could clash; in the shared room they
    // must differ.
    EXPECT_NE(ma[1].str(), mb[1].str());
    // Each saw both in the match to its end, in the two teams.
    const std::regex standings(
        R"(Standings seen by [^:]+: teams \d+-\d+; (Player \d+) (\w+) [^;]*; (Player \d+) (\w+) )");
    for (const KoraRun* run : {&a, &b}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run->out, m, standings)) << run->out;
        // Compared as sets because the order of players in the standings is not part of what is
        // promised. A run that saw only itself would fail to match the pattern above.
        EXPECT_EQ(std::set<std::string>({m[1].str(), m[3].str()}), std::set<std::string>({ma[1], mb[1]}));
        EXPECT_EQ(std::set<std::string>({m[2].str(), m[4].str()}), std::set<std::string>({"Delta", "Recon"}));
        EXPECT_NE(run->out.find("Match job: 1 of 1 players back in the lobby"), std::string::npos)
            << run->out;
    }
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace

// Harbor with one Delta and one Recon spawn point facing each other down a clear lane: the fight driver's
// players turn, fire through the touch controls and one kills the other.
TEST(MainJob, FightingPlayersOnFacingSpawnPointsEndWithAKill) {
    const fs::path content = ContentWith("scenes/Harbor.json", [](nlohmann::json& j) {
        for (auto& root : j["objects"]) {
            if (root["name"] != "SpawnPoints") continue;
            // The kept points are gathered in a new array, which avoids erasing from the list
            // while going through it.
            nlohmann::json kept = nlohmann::json::array();
            for (auto& point : root["children"]) {
                const std::string name = point["name"];
                if (name != "Delta1" && name != "Recon1") continue;
                // Both points share x = -12 and lie at z = -16 and z = 16, so the players start
                // about 32 m apart along one line.
                point["position"] = {-12, 0, name == "Delta1" ? -16 : 16};
                // A small spread keeps each body close to its point and so within the lane.
                for (auto& c : point["components"])
                    if (c["type"] == "gx_SpawnPoint") c["SpawnSpace"] = 0.5;
                kept.push_back(point);
            }
            // With one point left for each team, respawned players come back to the same lane and
            // meet again.
            root["children"] = kept;
        }
    });
    const KoraRun r =
        RunKora("--fast --mode TDM --map Harbor --round-time 35 --clients 2 --fight --seed 1 --content " +
                content.string());
    ASSERT_EQ(r.code, 0) << r.all();
    EXPECT_GE(Count(r.out, " died: "), 1u) << r.out;
    EXPECT_GE(Count(r.out, " respawned"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, " shots, "), 2u) << "each player's shots and hits are logged\n" << r.out;
    // A first digit from 1 to 9 rules out \"kills 0\", so at least one player must have a kill in
    // the summary.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\): kills [1-9])"))) << "the summary shows the kill\n"
                                                                            << r.out;
}
