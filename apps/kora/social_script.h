#pragma once
// The social side of a headless player of the main job: the kit drop it calls once after its first spawn
// (when the hunt driver, which calls its own, does not play) and the walk to the kit it brings, straight on
// with the movement stick for at most 15 s, a short touch every few seconds while the idle
// check is on so that only the idle player is taken for one, and the two ways out of a match it can be
// scripted to show:
//
// - idle (--idle K): player K gives no input at all once it has chosen its team; the idle check warns it for
//   the last 10 s and sends it back to the lobby with the idle mark. --idle switches the catalogue's idle
//   check on in every client, with the catalogue's limit.
// - vote kick (--vote-kick K): player 0 holds the scoreboard key, taps K's row and the pop-up's vote button;
//   every player but K votes yes with the vote window's key once the window shows its key hint. The master
//   kicks K, who lands in the lobby with the "Kick" mark.
//
// It acts through keys, touches and taps only, and logs what each HUD shows of it (the idle warning, the vote
// window's lines) and the lobby's notice to the player who was taken out.
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/rect_transform.h"
#include "support/touch_driver.h"

namespace kora {

class GameObject;
class LobbyDriver;

struct SocialScriptOptions {
    int index = 0;          // this player
    int idle = -1;          // the player who stops all input; -1: nobody
    int voteKick = -1;      // the player the room votes on; -1: nobody
    std::string target;     // the nickname of the player --idle or --vote-kick names
    bool callDrop = false;  // tap the kit button once after the first spawn
};

class SocialScript {
  public:
    static constexpr float kDropAfter = 3.0f;     // seconds after the first spawn
    static constexpr float kFetchFor = 15.0f;     // seconds the walk to the landed kit may take
    static constexpr float kRequestAfter = 4.0f;  // seconds after player 0's first spawn
    // Seconds between the short touches while the idle check is on.
    static constexpr float kTouchEvery = 5.0f;
    static constexpr float kControlTimeout = 5.0f;  // seconds the scoreboard row and the pop-up may take
    static constexpr float kNoticeTimeout = 3.0f;   // seconds the lobby may take to show its notice
    // Fingers the hunt driver never uses.
    static constexpr int kTouchFinger = 5, kKitFinger = 6, kStickFinger = 4;

    SocialScriptOptions options;

    // This player gives no input once it has its team.
    bool idle() const { return options.idle == options.index; }
    // Before the lobby: --idle switches the idle check on.
    void Prepare();
    // Each frame on the map until the result screen; `spawned` once the first body is there.
    void Play(LobbyDriver& driver, bool spawned);
    // Each frame of the job: true once the idle check or a kick has taken this player out of the match.
    bool Removed();
    bool removed() const { return removed_; }
    // In the lobby after the removal: true once the lobby's notice is logged, or its wait has run out.
    bool ReadLobbyNotice();
    // When the round ended before the scripted removal, the reason the run failed; empty otherwise.
    std::string MissedRemoval() const;
    // Why the script could not act (a control that never became usable); empty while all is well.
    const std::string& failure() const { return failure_; }

  private:
    void CallDrop();
    void FetchKit(GameObject& me);
    void StopWalking();
    void Touch();
    void RequestKick(LobbyDriver& driver);
    void Vote();
    void WatchHud();
    void Fail(std::string why);

    TouchDriver touch_;
    float firstSpawnAt_ = -1;
    bool dropCalled_ = false;
    // The walk to the landed kit: 0 waiting for it, 1 walking, 2 done.
    int fetchStep_ = 0;
    float fetchSince_ = 0;
    Ref<GameObject> kit_;
    std::string kitPrefix_;  // the names of this player's dropped kits begin so
    Ref<RectTransform> stick_;
    bool touchDown_ = false, kitDown_ = false;
    float nextTouch_ = 0;
    // The vote request: 0 waiting, 1 scoreboard held, 2 row tapped, 3 done.
    int requestStep_ = 0;
    float stepSince_ = 0;
    bool voteKeyDown_ = false, voted_ = false;
    bool warned_ = false;
    std::string votingShown_;
    bool removed_ = false, noticeRead_ = false;
    float removedAt_ = 0;
    std::string failure_;
};

}  // namespace kora
