// The game's main job, in a window or headless (--headless). Without --mode it opens the lobby scene and
// ticks it for the requested time or until stopped. With --mode it plays one match: every client (one runtime
// each, --clients of them) leaves the lobby scene for the room, plays the round to its end, reads its result
// screen and returns to the lobby. What is checked before anything starts: the options, the map against the
// catalogue, the log file's folder.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "command_line.h"
#include "console.h"
#include "core/game_data.h"
#include "core/match_types.h"
#include "game_run.h"
#include "map_objectives.h"
#include "platform/engine/engine.h"
#include "stop_signal.h"
#include "window_loop.h"

namespace {

using kora::Console;

// The catalogue's modes and maps, read by a runtime of its own that logs nothing; `error` says why when the
// catalogue cannot be read (the modes then fall back to the game's own list, so --help still works).
kora::CatalogueChoices ReadChoices(const std::shared_ptr<kora::ContentLibrary>& content, std::string& error) {
    kora::CatalogueChoices choices;
    kora::RuntimeOptions ro;
    ro.name = "catalogue";
    ro.consoleLog = false;
    ro.content = content;
    kora::Runtime probe(ro);
    kora::Runtime::Scope scope(probe);
    if (const kora::gx_GameData* data = kora::gx_GameData::Instance()) {
        for (const auto& mode : data->m_GameModesAvailables)
            if (mode.isEnabled)
                choices.modes.emplace_back(std::string(kora::NameOf(mode.m_GameMode)), mode.ModeName);
        for (const auto& scene : data->AllScenes)
            choices.maps.push_back(scene.RealSceneName);
        choices.weapons = data->AllWeapons.size();
        return choices;
    }
    error = "the catalogue (GameData) in " + content->root() + " could not be loaded";
    for (const auto& line : probe.log().captured())
        if (line.level == kora::LogLevel::Error) error += ": " + line.text;
    for (kora::GameMode mode :
         {kora::GameMode::TDM, kora::GameMode::FFA, kora::GameMode::CTF, kora::GameMode::DM})
        choices.modes.emplace_back(std::string(kora::NameOf(mode)), std::string(kora::NameOf(mode)));
    return choices;
}

size_t CountJson(const std::filesystem::path& dir) {
    std::error_code ec;
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        n += entry.path().extension() == ".json";
    return n;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The map must be one the catalogue lists, with a scene in the content.
bool CheckMap(const kora::KoraOptions& o, const kora::CatalogueChoices& choices,
              kora::ContentLibrary& content) {
    std::string known, sameLetters;
    bool listed = false;
    for (const std::string& map : choices.maps) {
        known += (known.empty() ? "" : ", ") + map;
        listed = listed || map == o.map;
        if (Lower(map) == Lower(o.map)) sameLetters = map;
    }
    if (!listed) {
        std::string line = "unknown map \"" + o.map + "\"; the maps are: " + (known.empty() ? "none" : known);
        if (!sameLetters.empty()) line += " (did you mean " + sameLetters + "?)";
        Console::Error(line);
        return false;
    }
    if (!content.Exists("scenes/" + o.map + ".json")) {
        Console::Error("the map " + o.map + " is in the catalogue but has no scene in " + content.root() +
                       " (scenes/" + o.map + ".json)");
        return false;
    }
    return true;
}

// A log file in a folder that does not exist would be a silent surprise: warn and keep to the console.
void CheckLogFile(kora::KoraOptions& o) {
    if (o.logFile.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(o.logFile).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        Console::Warn("the folder of --log-file " + o.logFile +
                      " does not exist; the log goes to the console only");
        o.logFile.clear();
        return;
    }
    // Once here rather than once per player's log.
    if (!std::ofstream(o.logFile, std::ios::app)) {
        Console::Warn("--log-file " + o.logFile + " cannot be written; the log goes to the console only");
        o.logFile.clear();
    }
}

std::string StartLine(const kora::KoraOptions& o, const kora::CatalogueChoices& choices,
                      kora::ContentLibrary& content) {
    std::string modeName = o.mode;
    for (const auto& [code, name] : choices.modes)
        if (code == o.mode) modeName = name == code ? code : name + " (" + code + ")";
    const int round = o.roundTime > 0 ? o.roundTime : kora::MatchJobOptions::kLobbyRoundTime;
    std::string warning;
    const std::string objectives = kora::MapObjectives::Describe(content, o.map, o.mode, warning);
    if (!warning.empty()) Console::Warn(warning);
    return kora::Format("Playing {0} on {1}: round {2} s, {3} {4}, {5}, {6}", modeName, o.map, round,
                        o.clients, o.clients == 1 ? "player" : "players",
                        !o.server.empty()    ? "server " + o.server
                        : !o.regions.empty() ? std::string("region servers")
                                             : std::string("embedded room service"),
                        objectives);
}

int Main(int argc, char** argv) {
    kora::KoraOptions o;
    o.content = kora::CommandLine::ContentRoot(argc, argv, kora::ContentLibrary::DefaultRoot());
    auto content = std::make_shared<kora::ContentLibrary>(o.content);
    std::string catalogueError;
    const kora::CatalogueChoices choices = ReadChoices(content, catalogueError);
    if (auto code = kora::CommandLine::Parse(argc, argv, choices, o)) return *code;
    if (!catalogueError.empty()) {
        Console::Error(catalogueError);
        return kora::kExitFailed;
    }
    CheckLogFile(o);
    // Before anything is said: without a display the one line saying so is all there is.
    std::unique_ptr<kora::WindowLoop> window;
    if (!o.headless) {
        o.window.vsync = !o.fast;
        window = kora::WindowLoop::Open(o.window, o.content);
        if (window == nullptr) return kora::kExitFailed;  // it said why
    }
    const std::filesystem::path root(o.content);
    Console::Say(kora::Format("Kora {0}: content {1} ({2} templates, {3} scenes)", KORA_VERSION, o.content,
                              CountJson(root / "templates"), CountJson(root / "scenes")));
    Console::Say(kora::Format("Catalogue: {0} weapons, {1} maps", choices.weapons, choices.maps.size()));
    if (o.mode.empty()) {
        if (!o.map.empty() || o.roundTime > 0 || o.clients > 1 || !o.server.empty() || o.autoMatch ||
            !o.room.empty())
            Console::Warn(
                "--map, --round-time, --clients, --server, --room and --auto-match only matter with --mode; "
                "the lobby runs alone");
    } else {
        if (o.map.empty() && !choices.maps.empty()) o.map = choices.maps.front();
        if (!CheckMap(o, choices, *content)) return kora::kExitFailed;
        if (o.clients > 1 && o.roundTime > 0 && o.roundTime <= 30)
            Console::Warn("a round of 30 s or less closes its room at once; later players may be refused");
        Console::Say(StartLine(o, choices, *content));
    }
    kora::StopSignal::Install();
    kora::GameRun run(o, content, window.get());
    return run.Run();
}

}  // namespace

int main(int argc, char** argv) {
    // Line by line, so the game's log, these lines and standard error stay in order in a shared pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        // Failures are not thrown across the game; one that still gets here ends the run with a line, not an
        // abort.
        Console::Error(std::string("stopped by an unexpected error: ") + e.what());
        return kora::kExitFailed;
    }
}
