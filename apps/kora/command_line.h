#pragma once
// kora's options, what they may hold, and the exit codes. The modes and maps offered come from the catalogue,
// so --help names what the content really has.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window_loop.h"

namespace kora {

// What the process returns; --help and the docs list the same.
enum ExitCode : int {
    kExitOk = 0,  // the lobby ran its time or was stopped, or every player of the match is back in the lobby
    kExitFailed = 1,   // something failed: content, map, scene load, connection, room; stderr says what
    kExitRefused = 2,  // the command line was refused; stderr says why
    kExitStopped = 3,  // --seconds ran out, or Ctrl+C, before the match ended
};

struct KoraOptions {
    bool headless = false;
    WindowLoopOptions window;
    double seconds = 0;  // 0: until the game quits, the match ends or the user stops it
    uint64_t seed = 1;
    int fps = 60;
    bool fast = false;  // tick the virtual clock without waiting for the real one
    std::string content;
    std::string prefs;
    std::string scene = "MainMenu";
    std::string logFile;
    std::string mode;  // empty: no match
    std::string map;   // empty: the catalogue's first
    int roundTime = 0;
    int clients = 1;
    std::string server;
    // Region tokens to kora-server addresses (--regions); empty: --server or the embedded service.
    std::map<std::string, std::string> regions;
    // What the players pick on the lobby screens.
    std::string region;    // empty: the stored region (usw on a fresh device)
    std::string room;      // empty: named after the mode and map, so separate runs meet in one room
    std::string password;  // empty: an open room
    int maxPlayers = 0;    // 0: the lobby's first player limit that seats --clients
    int maxKills = 0;      // the lobby's only kill limit; 0: its first
    int pingLimit = 1000;  // one of the lobby's ping limits, ms
    bool autoTeam = false, friendlyFire = false, rounds = false;
    bool autoMatch = false;  // every player uses the main menu's auto-match
    // Classes the players pick in the main menu, by player in turn ("Assault", "Recon", "Support",
    // "Engineer"); empty: the stored class.
    std::vector<std::string> classes;
    double connectTimeout = 5.0;
    double suicideAt = -1;  // seconds of play; negative: never
    // A bad network on every link of the embedded service, both ways.
    double netLatencyMs = 0, netJitterMs = 0, netLossPercent = 0;
    bool fight = false;   // headless players aim at the nearest enemy and fire
    bool wander = false;  // headless players walk the map with the stick
    bool bots = false;    // the room is made with bots, which fill the free seats
    // Player indexes (of --clients, 1 and up) taken out of the match: by the idle check, or by a room vote.
    int idle = -1, voteKick = -1;  // -1: nobody
};

// What the catalogue offers the command line: modes (code and the catalogue's ModeName) and map names.
struct CatalogueChoices {
    std::vector<std::pair<std::string, std::string>> modes;
    std::vector<std::string> maps;
    size_t weapons = 0;
};

class CommandLine {
  public:
    // The --content folder named on the command line (the default when none is), read before the full parse
    // because the modes and maps offered depend on it.
    static std::string ContentRoot(int argc, char** argv, const std::string& fallback);
    // Fills `out`; an exit code when the process should end now (0 after --help or --version, kExitRefused
    // with the reason on stderr), nothing when the game should run.
    static std::optional<int> Parse(int argc, char** argv, const CatalogueChoices& choices, KoraOptions& out);
};

}  // namespace kora
