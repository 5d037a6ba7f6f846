#pragma once
// One headless player of the main job: goes through the lobby screens (LobbyScreens: name, region, the
// room's options and create, or join from the list, or auto-match; the lobby then loads the map), taps a
// team join button (or waits for the automatic team), plays the round to its end, reads the result screen,
// taps its leave button and waits until the lobby scene is back. It acts through the UI (LobbyDriver) and
// reads the game's state; the only fields it writes are the lobby's designer arrays of round times, player
// limits and kill limits, once, when the lobby scene has loaded (PrepareLobby).
//
// Every wait has an end: the client's connect timeout, a time for each control to become usable, for the
// room to appear, for a match that waits for players nobody will bring, for the round past its length, and
// for the way back to the lobby. A wait that runs out fails the job with a sentence that says what did not
// come.
#include <memory>
#include <optional>
#include <string>

#include "hunt_driver.h"
#include "lobby_screens.h"
#include "platform/engine/engine.h"
#include "platform/net/callbacks.h"
#include "social_script.h"
#include "support/lobby_driver.h"

namespace kora {

struct MatchJobOptions {
    static constexpr int kLobbyRoundTime = 600;  // the lobby's first choice of round time

    std::string mode = "TDM";
    std::string map = "Harbor";
    std::string lobbyScene = "MainMenu";
    std::string service = "the embedded room service";  // where the job connects, for messages
    int roundTime = 0;                                  // 0: the lobby's first choice
    int clients = 1;     // players of the job (the room's player limit is at least this)
    int index = 0;       // 0 sets up the room
    LobbyChoices lobby;  // what the player picks on the lobby screens
    std::shared_ptr<LobbyShare> share = std::make_shared<LobbyShare>();
    float leaveAfter = 2.0f;      // seconds the result screen stays before the leave button is pressed
    float waitingTimeout = 5.0f;  // seconds a match may wait for players once all of the job's are in
    float roundMargin = 40.0f;    // seconds past the round length (end countdown included) before giving up
    float leaveTimeout = 15.0f;   // seconds from the leave button to the lobby
    float suicideAt = -1;  // seconds after choosing a team when the player calls Suicide() once; < 0 never
    bool fight = false;    // aim and fire through the touch controls (the HuntDriver's arms)
    bool wander = false;   // hunt enemies along the navmesh with the stick (the HuntDriver's legs)
    SocialScriptOptions social;  // the drop, and --idle and --vote-kick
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

class gx_GameFinish;

class MatchJob : public Component, public net::IConnectionCallbacks, public net::IMatchmakingCallbacks {
  public:
    MatchJobOptions options;

    // Connecting until the lobby is joined, Joining until in a room, Playing from the room to the result
    // screen's button, Leaving until the lobby scene is back.
    enum class Phase { Connecting, Joining, Playing, Leaving, Done, Failed };
    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    // Why the job failed, as a sentence; empty unless failed.
    const std::string& failure() const { return failure_; }
    // Set once the result screen has opened.
    bool hasResult() const { return resultSeen_; }
    const MatchResult& result() const { return result_; }

    // Sets the lobby's round-time and player-limit choices to the job's alone (when it has them), before the
    // lobby scene's first frame shows them.
    void PrepareLobby();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(net::ReturnCode code, const std::string& message) override;
    void OnJoinRoomFailed(net::ReturnCode code, const std::string& message) override;

  private:
    void SetPhase(Phase phase);
    float InPhase() const;
    int RoundLength() const;
    void EnterRoom();
    void ChooseTeam();
    void WaitForAutomaticTeam();
    int TeamByActorOrder() const;
    // A button found by the call it makes: not in the scene (the caller takes the direct call), tapped, or
    // not usable yet (the job fails naming it once it stays so for the control timeout).
    enum class Tapped { NoButton, Tapped, NotYet };
    Tapped TapBoundButton(const std::string& method, std::optional<int> argument, float since);
    void Leave(gx_GameFinish& screen);
    void TakeOwnLifeWhenDue();  // --suicide-at
    void Play();
    void MeasureWalk();
    void LogLoadout(GameObject& body);
    void Chat();
    void ReadResult();
    void Fail(const std::string& why);

    Phase phase_ = Phase::Connecting;
    std::unique_ptr<LobbyDriver> driver_;
    std::unique_ptr<LobbyScreens> screens_;
    // The room as the job found it: the map, mode and round time come from its properties.
    std::string map_, mode_;
    int roomRoundTime_ = 0;
    bool autoTeamRoom_ = false;
    bool roundsRoom_ = false;
    bool roundOver_ = false;  // a Rounds room's first round has ended
    float phaseStart_ = 0;
    std::string failure_;
    std::string lobby_;  // the scene the result screen leads back to
    bool teamChosen_ = false;
    bool resultSeen_ = false;
    bool suicideDone_ = false;
    float teamChosenAt_ = 0;
    float resultAt_ = 0;
    float mapOpenAt_ = -1;      // when the map scene became active
    float resultTapFrom_ = -1;  // when the result screen's button was first wanted
    float waitingSince_ = -1;   // when the match was first seen waiting with all of the job's players in
    MatchResult result_;
    HuntDriver hunt_;
    SocialScript social_;
    bool loadoutLogged_ = false;
    float firstSpawnAt_ = 0;
    int chatStep_ = 0;  // 0-2 the line to the room, 3-5 the line to the team, 6 done
    int chatWaitFrames_ = 0;
    Ref<GameObject> walker_;  // the body measured last frame
    Vector3 walkerAt_;
};

}  // namespace kora
