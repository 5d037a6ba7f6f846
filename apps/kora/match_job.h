#pragma once
// One headless player of the main job: plays the lobby's part (connect, create or join the room with the
// lobby's room properties, pause messages, load the map), picks a team, plays the round to its end, reads the
// result screen, presses its leave button and waits until the lobby scene is back.
//
// Every wait has an end: the client's connect timeout, a time for the room to appear, for a match that waits
// for players nobody will bring, for the round past its length, and for the way back to the lobby. A wait
// that runs out fails the job with a sentence that says what did not come.
#include <string>

#include "fight_driver.h"
#include "platform/engine/engine.h"
#include "platform/net/callbacks.h"
#include "wander_driver.h"

namespace kora {

struct MatchJobOptions {
    static constexpr int kLobbyRoundTime = 600;  // the lobby's first choice of round time

    std::string mode = "TDM";
    std::string map = "Harbor";
    std::string lobbyScene = "MainMenu";
    std::string roomName;
    std::string service = "the embedded room service";  // where the job connects, for messages
    int roundTime = 0;                                  // 0: the lobby's first choice
    int clients = 1;              // players of the job (the room's player limit is at least this)
    int index = 0;                // 0 creates the room
    float leaveAfter = 2.0f;      // seconds the result screen stays before the leave button is pressed
    float joinTimeout = 10.0f;    // seconds a joiner looks for the room the first player creates
    float waitingTimeout = 5.0f;  // seconds a match may wait for players once all of the job's are in
    float roundMargin = 40.0f;    // seconds past the round length (end countdown included) before giving up
    float leaveTimeout = 15.0f;   // seconds from the leave button to the lobby
    float suicideAt = -1;  // seconds after choosing a team when the player calls Suicide() once; < 0 never
    bool fight = false;    // play the fights through the touch controls (FightDriver)
    bool wander = false;   // walk the map with the stick (WanderDriver)
    bool bots = false;     // the room is made with bots ("withbots")
    int maxPlayers = 0;    // the room's player limit; 0: at least 6 and at least the job's players
};

// The result screen as it opened: the local player's figures and the match's outcome as the game decided it.
struct MatchResult {
    std::string player;
    std::string team;  // "Delta", "Recon", "All" or "None"
    int kills = 0, deaths = 0, score = 0, timePlayed = 0, total = 0, coins = 0;
    std::string winner;  // the room settings' winner name (the final panel's); empty or "No One": nobody
    int team1Score = 0, team2Score = 0;
    float walked = 0;  // metres the player's bodies covered over the ground
    struct BotRow {
        std::string name, team;
        int kills = 0, deaths = 0, score = 0;
    };
    std::vector<BotRow> bots;  // the bot statistics this client holds, in table order
};

class MatchJob : public Component, public net::IConnectionCallbacks, public net::IMatchmakingCallbacks {
  public:
    MatchJobOptions options;

    enum class Phase { Connecting, Joining, Waiting, Playing, Leaving, Done, Failed };
    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    // Why the job failed, as a sentence; empty unless failed.
    const std::string& failure() const { return failure_; }
    // Set once the result screen has opened.
    bool hasResult() const { return resultSeen_; }
    const MatchResult& result() const { return result_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnConnectedToMaster() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(net::ReturnCode code, const std::string& message) override;
    void OnJoinRoomFailed(net::ReturnCode code, const std::string& message) override;

  private:
    void SetPhase(Phase phase);
    float InPhase() const;
    int RoundLength() const;
    void CreateOrJoin();
    void OpenMap();
    void ChooseTeam();
    void TakeOwnLifeWhenDue();  // --suicide-at
    void Play();
    void MeasureWalk();
    void ReadResult();
    void Fail(const std::string& why);

    Phase phase_ = Phase::Connecting;
    float phaseStart_ = 0;
    std::string failure_;
    std::string lobby_;  // the scene the result screen leads back to
    bool teamChosen_ = false;
    bool resultSeen_ = false;
    bool suicideDone_ = false;
    float teamChosenAt_ = 0;
    float resultAt_ = 0;
    float mapOpenAt_ = -1;     // when the map scene became active
    float waitingSince_ = -1;  // when the match was first seen waiting with all of the job's players in
    MatchResult result_;
    FightDriver fight_;
    WanderDriver wander_;
    Ref<GameObject> walker_;  // the body measured last frame
    Vector3 walkerAt_;
};

}  // namespace kora
