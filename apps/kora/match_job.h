#pragma once
// One headless player of the main job: plays the lobby's part (connect, create or join the room with the
// lobby's room properties, pause messages, load the map), picks a team, plays the round to its end, reads the
// result screen, presses its leave button and waits until the lobby scene is back.
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/callbacks.h"

namespace kora {

struct MatchJobOptions {
    std::string mode = "TDM";
    std::string map = "Harbor";
    std::string lobbyScene = "MainMenu";
    std::string roomName;
    int roundTime = 0;        // 0: the lobby's first choice
    int clients = 1;          // players of the job (the room's player limit is at least this)
    int index = 0;            // 0 creates the room
    float leaveAfter = 2.0f;  // seconds the result screen stays before the leave button is pressed
    float suicideAt = -1;     // seconds after choosing a team when the player calls Suicide() once; < 0 never
};

class MatchJob : public Component, public net::IConnectionCallbacks, public net::IMatchmakingCallbacks {
  public:
    MatchJobOptions options;

    enum class Phase { Connecting, Joining, Waiting, Playing, Leaving, Done, Failed };
    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnConnectedToMaster() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(net::ReturnCode code, const std::string& message) override;
    void OnJoinRoomFailed(net::ReturnCode code, const std::string& message) override;

  private:
    void CreateOrJoin();
    void OpenMap();
    void ChooseTeam();
    void Fail(const std::string& why);

    Phase phase_ = Phase::Connecting;
    bool teamChosen_ = false;
    bool resultSeen_ = false;
    bool suicideDone_ = false;
    float teamChosenAt_ = 0;
    float resultAt_ = 0;
};

}  // namespace kora
