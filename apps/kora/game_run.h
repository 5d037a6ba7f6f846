#pragma once
// One run of the game: the lobby scene alone, or one match of --clients players, each a runtime of its own on
// one shared virtual clock (the embedded service's too), headless or with the first player shown in a window.
// Ends when the match job ends, a player's job fails, a scene cannot be loaded, --seconds have passed, the
// game quits, the window is closed or the user stops it.
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "match_job.h"
#include "platform/engine/engine.h"

namespace kora {

namespace net {
class EmbeddedService;
}
class WindowLoop;

class GameRun {
  public:
    // `window`, when given, shows the first player and must outlive the run.
    GameRun(const KoraOptions& options, std::shared_ptr<ContentLibrary> content,
            WindowLoop* window = nullptr);
    ~GameRun();

    // The process's exit code; every line for the player is written on the way.
    int Run();

  private:
    enum class End { Quit, Seconds, Signal, MatchDone, JobFailed, SceneFailed };

    bool Open();
    bool AddClient(int index);
    End Loop();
    int Finish(End end);
    bool AllJobsFinished() const;
    bool AnyJobFailed() const;
    std::string Failure() const;  // the first failed job's reason
    bool SceneFailed();
    std::string Service() const;  // where the players connect, for messages
    int NameNumber(int index) const;

    KoraOptions options_;
    WindowLoop* window_ = nullptr;
    std::shared_ptr<ContentLibrary> content_;
    double now_ = 0.0;  // the virtual clock of frames, clients and the embedded service
    std::shared_ptr<net::EmbeddedService> embedded_;
    std::vector<std::unique_ptr<Runtime>> runtimes_;
    std::vector<Ref<MatchJob>> jobs_;
    std::shared_ptr<LobbyShare> share_ = std::make_shared<LobbyShare>();
    std::vector<int> failedLoads_;  // per runtime, the scene system's count when last looked at
    std::string failedScene_, loadError_;
    int64_t frames_ = 0;
    double wall_ = 0.0;
};

}  // namespace kora
