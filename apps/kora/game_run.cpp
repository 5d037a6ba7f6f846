/*
 * Plays the lobby alone or a match by stepping one runtime per player through the same virtual
 * time. Run calls Open, which builds the room service and the players, then Loop, which advances
 * now_ and ticks the runtimes until some end condition holds, then Finish, which turns that
 * condition and the jobs' phases into messages and an exit code. The jobs live as components
 * inside the runtimes and are held here through references that turn null when a job is destroyed,
 * so code that walks jobs_ tests for that first. Work on one player's objects is done under a
 * Runtime::Scope for that player's runtime.
 */
#include "game_run.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

#include "console.h"
#include "core/game_data.h"
#include "core/player_class.h"
#include "lobby/lobby_types.h"
#include "match_summary.h"
#include "platform/net/embedded_service.h"
#include "platform/net/network_client.h"
#include "stop_signal.h"
#include "window_loop.h"

namespace kora {

GameRun::GameRun(const KoraOptions& options, std::shared_ptr<ContentLibrary> content, WindowLoop* window)
    : options_(options), window_(window), content_(std::move(content)) {}

// Shuts the players down in two passes: each one leaves its map and quits while all the runtimes
// still exist, and only then are they destroyed.
GameRun::~GameRun() {
    // A player stopped inside a map leaves it first: the match would take the quit for a lost server. The
    // runtimes then go before the service whose clock they share, newest first, their objects before their
    // clients, so no game component hears of the closing connections.
    for (auto it = runtimes_.rbegin(); it != runtimes_.rend(); ++it) {
        Runtime::Scope scope(**it);
        // A player whose active scene is still the lobby stays in it; in any other scene the
        // switch has to come before Quit.
        if ((*it)->scenes().activeScene().name != options_.scene) (*it)->scenes().NewScene("Stopped");
        (*it)->Quit();
    }
    // Popping from the back fixes the order as newest first, which clear() does not promise.
    while (!runtimes_.empty())
        runtimes_.pop_back();
}

// A failed Open returns at once, without the summary, since AddClient has already written the
// error. Finish has to follow Loop because it reports the frame count, wall time and load error
// that Loop leaves in the members.
int GameRun::Run() {
    if (!Open()) return kExitFailed;
    const End end = Loop();
    const int code = Finish(end);
    if (window_ == nullptr) return code;
    // A player ends a windowed game when they like; a failure, or a screenshot asked for and not written,
    // fails it.
    if (const int shot = window_->Finish(); shot != kExitOk) return shot;
    return code == kExitStopped ? kExitOk : code;
}

bool GameRun::Open() {
    // The service reads now_ through this lambda, as the clients do through the one in AddClient.
    // Both capture this, so the GameRun must stay at one address for as long as they can be
    // called.
    embedded_ = std::make_shared<net::EmbeddedService>(net::ServiceOptions{}, [this] { return now_; });
    net::LinkConditions link;
    // The options are in milliseconds and percent, the link in seconds and fractions: 80 ms
    // becomes 0.08 and a loss of 5 percent becomes 0.05.
    link.latency = options_.netLatencyMs / 1000.0;
    link.jitter = options_.netJitterMs / 1000.0;
    link.loss = options_.netLossPercent / 100.0;
    embedded_->network().SetConditions(link);
    const int clients = options_.mode.empty() ? 1 : options_.clients;
    for (int i = 0; i < clients; ++i) {
        if (!AddClient(i)) return false;
    }
    // The counts are taken after every client is open, so SceneFailed reacts only to loads that
    // fail from here on.
    failedLoads_.assign(runtimes_.size(), 0);
    for (size_t i = 0; i < runtimes_.size(); ++i)
        failedLoads_[i] = runtimes_[i]->scenes().failedLoads();
    if (options_.mode.empty()) {
        Console::Say(options_.seconds > 0 ? Format("Lobby running for {0} s of game time", options_.seconds)
                                          : std::string("Lobby running; Ctrl+C to quit"));
    } else if (!options_.server.empty() || !options_.regions.empty()) {
        Console::Say("Connecting to " + Service() + " ...");
    }
    return true;
}

// Builds player i: a runtime, its network settings, the lobby scene and, when a mode is set, the
// job that plays the match. Returns false after writing an error, which makes Open give up on the
// whole run.
bool GameRun::AddClient(int i) {
    const int clients = options_.mode.empty() ? 1 : options_.clients;
    RuntimeOptions ro;
    ro.name = clients == 1 ? "kora" : "kora" + std::to_string(i + 1);
    // Each player gets a seed of its own that follows from the run's: seed 7 with three clients
    // gives 7, 8 and 9.
    ro.seed = options_.seed + static_cast<uint64_t>(i);
    ro.content = content_;
    // Extra players in one process keep their preferences in memory.
    ro.prefsPath = i > 0 ? ":memory:" : (options_.prefs.empty() ? PrefsStore::DefaultPath() : options_.prefs);
    ro.logFile = options_.logFile;
    // The runtime is stored before anything below can fail, so the destructor also quits a player
    // that was only half set up.
    runtimes_.push_back(std::make_unique<Runtime>(ro));
    Runtime& runtime = *runtimes_.back();
    Runtime::Scope scope(runtime);
    runtime.application().targetFrameRate = options_.fps;
    const gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) {
        Console::Error("the catalogue (GameData) in " + options_.content + " could not be loaded");
        return false;
    }
    // Before the lobby scene wakes: its lobby connects by itself, the lobby alone included.
    net::NetworkSettings settings;
    settings.appVersion = data->GameVersion;  // the lobby's own connection uses it too: the same rooms
    settings.connectTimeout = options_.connectTimeout;
    if (!options_.regions.empty()) {
        settings.regions = options_.regions;
    } else if (!options_.server.empty()) {
        settings.server = options_.server;
        // One server for every region, so a region picked in the lobby reconnects to it.
        for (int r = 0; r < RegionCodes::kDropdownCount; ++r)
            settings.regions[std::string(RegionCodes::Token(RegionCodes::FromDropdown(r)))] = options_.server;
    } else {
        settings.embedded = embedded_;
        settings.clock = [this] { return now_; };
    }
    runtime.Service<net::NetworkClient>().SetSettings(settings);
    if (!runtime.scenes().LoadSceneNow(options_.scene)) {
        Console::Error(Format("the lobby scene {0} could not be opened: {1}", options_.scene,
                              runtime.scenes().lastLoadError()));
        return false;
    }
    Debug::Log(Format("Scene {0} open with {1} root objects", runtime.scenes().activeScene().name,
                      runtime.scenes().activeScene().rootCount()));
    // The lobby alone adds no job. Loop and Finish take an empty jobs_ to mean that there is no
    // match to wait for.
    if (options_.mode.empty()) return true;

    GameObject* holder = runtime.CreateGameObject("MatchJob");
    // The job has to outlive the change from lobby to map and back. Destroyed with a scene, it
    // would count as failed in AnyJobFailed.
    DontDestroyOnLoad(holder);
    auto* job = holder->AddComponent<MatchJob>();
    job->options.mode = options_.mode;
    job->options.map = options_.map;
    job->options.lobbyScene = options_.scene;
    job->options.service = Service();
    job->options.roundTime = options_.roundTime;
    job->options.clients = clients;
    job->options.index = i;
    job->options.suicideAt = static_cast<float>(options_.suicideAt);
    job->options.fight = options_.fight;
    job->options.wander = options_.wander;
    // All players of the run get the same share object.
    job->options.share = share_;
    SocialScriptOptions& social = job->options.social;
    social.index = i;
    social.idle = options_.idle;
    social.voteKick = options_.voteKick;
    // The options hold a player's index from 0, and NameNumber adds the 1: index 1 on the embedded
    // service is "Player 2". Index 0 means unset here, so the first player cannot be the target.
    // With both options set, the larger index gives the name.
    if (const int k = std::max(options_.idle, options_.voteKick); k > 0)
        social.target = Format("Player {0}", NameNumber(k));
    social.callDrop = !options_.fight && !options_.wander;  // the hunt driver calls its own
    LobbyChoices& lobby = job->options.lobby;
    lobby.name = Format("Player {0}", NameNumber(i));
    lobby.index = i;
    lobby.clients = clients;
    lobby.region = options_.region;
    lobby.autoMatch = options_.autoMatch;
    if (!options_.classes.empty()) {
        // Classes are dealt out in turn: with two names, players 0, 2 and 4 get the first and
        // players 1 and 3 the second. A name that matches no class leaves the lobby's default in
        // place.
        const std::string& name = options_.classes[static_cast<size_t>(i) % options_.classes.size()];
        for (int c = 0; c <= static_cast<int>(PlayerClass::Engineer); ++c)
            if (NameOf(static_cast<PlayerClass>(c)) == name) lobby.playerClass = c;
    }
    // Unnamed, the room is named after what it plays, so separate runs on one server meet in it.
    lobby.room = !options_.room.empty() ? options_.room : Format("{0} on {1}", options_.mode, options_.map);
    lobby.password = options_.password;
    lobby.mode = options_.mode;
    lobby.map = options_.map;
    lobby.maxPlayers = options_.maxPlayers;
    lobby.roundTime = options_.roundTime;
    lobby.maxKills = options_.maxKills;
    lobby.pingLimit = options_.pingLimit;
    lobby.autoTeam = options_.autoTeam;
    lobby.friendlyFire = options_.friendlyFire;
    lobby.bots = options_.bots;
    lobby.rounds = options_.rounds;
    lobby.connectTimeout = static_cast<float>(options_.connectTimeout);
    // Comes last, when every lobby choice has been filled in.
    job->PrepareLobby();
    jobs_.emplace_back(job);
    return true;
}

// Lists the region servers as token=address pairs joined by commas.
std::string GameRun::Service() const {
    if (!options_.server.empty()) return options_.server;
    if (options_.regions.empty()) return "the embedded room service";
    std::string table;
    for (const auto& [token, address] : options_.regions)
        table += (table.empty() ? "" : ", ") + token + "=" + address;
    return "the region servers (" + table + ")";
}

// Players of one run are numbered 1, 2, ... On a server, where other runs may play, the numbers of this
// run start at a base taken from the process id, so players of runs started together are named apart.
int GameRun::NameNumber(int index) const {
    if (options_.server.empty() && options_.regions.empty()) return index + 1;
    // Each base leaves room for 32 players: process id 1234 gives 34 * 32 = 1088, so its first
    // player is number 1089. Two runs share numbers only if their ids are equal modulo 300 or a
    // run has more than 32 players.
    return static_cast<int>(getpid() % 300) * 32 + index + 1;
}

// True for an empty list, so Loop asks only when there are jobs. A destroyed job counts as
// unfinished here; AnyJobFailed is what ends the loop for it.
bool GameRun::AllJobsFinished() const {
    for (const auto& job : jobs_)
        if (!job || !job->finished()) return false;
    return true;
}

bool GameRun::AnyJobFailed() const {
    for (const auto& job : jobs_)
        if (!job || job->phase() == MatchJob::Phase::Failed) return true;  // a destroyed job cannot finish
    return false;
}

// Uses the same tests in the same order as AnyJobFailed, so it finds the job that made that one
// return true. Empty when no job failed.
std::string GameRun::Failure() const {
    for (const auto& job : jobs_) {
        if (!job) return "a player's match job was destroyed before the match ended";
        if (job->phase() == MatchJob::Phase::Failed) return job->failure();
    }
    return {};
}

// Compares each runtime's failure count with the one noted in Open and keeps the first change's
// scene and error for Finish. The noted count is not updated, because Loop ends on the first
// failure.
bool GameRun::SceneFailed() {
    for (size_t i = 0; i < runtimes_.size(); ++i) {
        const SceneSystem& scenes = runtimes_[i]->scenes();
        if (scenes.failedLoads() == failedLoads_[i]) continue;
        failedScene_ = scenes.lastFailedScene();
        loadError_ = scenes.lastLoadError();
        return true;
    }
    return false;
}

GameRun::End GameRun::Loop() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    Runtime& first = *runtimes_.front();
    End end = End::Quit;
    for (;;) {
        // Read again each frame, so a frame rate changed by the game takes effect. The floor of 1
        // keeps a zero or negative rate out of the divisions.
        const int fps = std::max(1, first.application().targetFrameRate);
        const float dt = 1.0f / static_cast<float>(fps);
        if (StopSignal::Requested() != 0) {
            end = End::Signal;
            break;
        }
        // The half frame absorbs rounding in the summed time: at 60 fps and 10 seconds, a clock at
        // 9.9999 stops here instead of playing one more frame.
        if (options_.seconds > 0 && first.time().unscaledTime + dt * 0.5f > options_.seconds) {
            end = End::Seconds;
            break;
        }
        if (first.application().quitRequested) break;
        if (!jobs_.empty()) {
            // Failure is tested before completion, so a run with a failed job is not reported as a
            // finished match.
            if (AnyJobFailed()) {
                end = End::JobFailed;
                break;
            }
            if (AllJobsFinished()) {
                end = End::MatchDone;
                break;
            }
        }
        if (window_ != nullptr && !window_->BeginFrame(first)) break;  // closed: the game quits
        // The clock moves once, before any runtime ticks, so all players and the service see the
        // same time within a frame.
        now_ += dt;
        for (auto& rt : runtimes_)
            rt->Tick(dt);
        if (window_ != nullptr) window_->EndFrame(first);
        ++frames_;
        if (SceneFailed()) {
            end = End::SceneFailed;
            break;
        }
        if (!options_.fast) {
            // The deadline grows from the previous deadline, not from the present time, so after a
            // slow frame the next sleeps are shorter or return at once until the pace is caught
            // up.
            next += std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
        }
    }
    wall_ = std::chrono::duration<double>(Clock::now() - start).count();
    return end;
}

// Prints the match summary and the run's figures for every kind of end, then picks the exit code.
int GameRun::Finish(End end) {
    Runtime& first = *runtimes_.front();
    Runtime::Scope scope(first);
    const int players = static_cast<int>(jobs_.size());
    int back = 0;
    std::vector<MatchResult> results;
    for (const auto& job : jobs_) {
        // A destroyed job is skipped but still counted in players, so the match then shows as open
        // below.
        if (!job) continue;
        back += job->phase() == MatchJob::Phase::Done;
        if (job->hasResult()) results.push_back(job->result());
    }
    if (!jobs_.empty()) {
        const gx_GameData* data = gx_GameData::Instance();
        for (const std::string& line :
             MatchSummary::Lines(options_.mode, results, data != nullptr ? data->Team1Name : "Delta",
                                 data != nullptr ? data->Team2Name : "Recon"))
            Console::Say(line);
        Console::Say(Format("Match job: {0} of {1} players back in the lobby", back, players));
    }
    Console::Say(Format("Stopped after {0} frames ({1:F1} s game time, {2:F1} s wall clock)", frames_,
                        first.time().unscaledTime, wall_));
    // Open means that some player has not come back to the lobby. It turns a stop by signal, time
    // or quit into kExitStopped; with no jobs it is false, so ending the lobby alone that way is a
    // success.
    const bool matchOpen = !jobs_.empty() && back < players;
    switch (end) {
        case End::SceneFailed:
            Console::Error(failedScene_ == options_.map
                               ? Format("the map {0} could not be loaded: {1}", failedScene_, loadError_)
                               : Format("the scene {0} could not be loaded: {1}", failedScene_, loadError_));
            return kExitFailed;
        case End::JobFailed:
            Console::Error(Failure());
            return kExitFailed;
        case End::Signal:
            Console::Say(StopSignal::Requested() == SIGINT ? "Stopped by Ctrl+C" : "Stopped by a signal");
            return matchOpen ? kExitStopped : kExitOk;
        case End::Seconds:
            if (!matchOpen) return kExitOk;
            Console::Error(Format("--seconds {0} ran out before the match ended", options_.seconds));
            return kExitStopped;
        case End::Quit:
            if (!matchOpen) return kExitOk;
            Console::Error("the game quit before the match ended");
            return kExitStopped;
        case End::MatchDone:
            return matchOpen ? kExitStopped : kExitOk;
    }
    return kExitOk;
}

}  // namespace kora
