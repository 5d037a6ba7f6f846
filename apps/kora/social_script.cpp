/*
 * Plays one player's part in a match, a little on each frame. Play lifts what an earlier call
 * pressed, logs what the HUD shows, and after the first spawn runs the kit drop, the short touches
 * and the vote. How far each has got is kept in members, so no call waits. Removed marks the end
 * of the match for this player: from then on Play does nothing, and ReadLobbyNotice counts its
 * wait from the time Removed stored, so Removed has to return true first.
 */
#include "social_script.h"

#include <cctype>

#include "core/game_data.h"
#include "core/network_game.h"
#include "core/properties_keys.h"
#include "lobby/lobby.h"
#include "match/game_manager.h"
#include "match/player_scoreboard_ui.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "platform/media/screen.h"
#include "platform/net/network_client.h"
#include "player/joystick.h"
#include "player/touch_bloquer.h"
#include "player/touch_helper.h"
#include "social/kick_votation.h"
#include "social/kick_votation_ui.h"
#include "support/lobby_driver.h"
#include "weapons/ammo_kit.h"
#include "weapons/medical_kit.h"

namespace kora {
namespace {

// The room menu's key, held to show the scoreboard.
KeyCode ScoreboardKey() {
    const gx_RoomMenu* menu = gx_RoomMenu::Instance();
    return menu != nullptr ? menu->ScoreboardKey : KeyCode::N;
}

std::string Me() {
    return net::NetworkClient::Get().NickName();
}

// A handle that gives no object counts as hidden.
bool Shown(const Ref<GameObject>& object) {
    const GameObject* go = object.get();
    return go != nullptr && go->activeInHierarchy();
}

// A screen point no on-screen control takes: a finger there is only a finger on the look pad.
Vector2 FreeSpot() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Twenty points are tried row by row, from mid height outwards. On a 1000x500 screen the first
    // is (600, 250), the second (500, 250).
    const std::vector<gx_TouchBloquer*> zones = FindObjectsOfType<gx_TouchBloquer>();
    for (float fy : {0.5f, 0.6f, 0.4f, 0.7f, 0.3f})
        for (float fx : {0.6f, 0.5f, 0.7f, 0.4f}) {
            const Vector2 p(w * fx, h * fy);
            bool free = true;
            for (gx_TouchBloquer* z : zones)
                if (auto* rect = z->GetComponent<RectTransform>();
                    rect != nullptr && rect->ContainsScreenPoint(p))
                    free = false;
            if (free) return p;
        }
    // When all the points are covered the first one is used anyway, so the caller still gets a
    // touch, though a control may take it.
    return Vector2(w * 0.6f, h * 0.5f);
}

}  // namespace

void SocialScript::Prepare() {
    // With no idle player the catalogue's own setting is left as it is.
    if (options.idle < 0) return;
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return;
    data->DetectAFK = true;
    // One line is enough for the run, so only player 0 writes it.
    if (options.index == 0)
        Debug::Log(Format("The idle check is on: a player without input leaves the match after {0} s",
                          data->AFKTimeLimit));
}

// Keeps the first reason and drops later ones, which may only follow from it.
void SocialScript::Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
}

void SocialScript::Play(LobbyDriver& driver, bool spawned) {
    if (removed_) return;
    if (kitDown_) {  // a tap: down one frame, up the next
        touch_.Up(kKitFinger);
        kitDown_ = false;
    }
    if (touchDown_) {
        touch_.Up(kTouchFinger);
        touchDown_ = false;
    }
    if (voteKeyDown_) {
        if (const gx_KickVotation* vote = gx_KickVotation::Instance()) Input::state().KeyUp(vote->YesKey);
        voteKeyDown_ = false;
    }
    // Comes before the spawn and idle checks, because the idle player has to log its warning too.
    WatchHud();
    if (!spawned) return;
    const float now = Time::time();
    // Below zero means no spawn yet. The time is stored once and kept through later lives, so the
    // waits for the kit drop and the vote request count from the first body.
    if (firstSpawnAt_ < 0) {
        firstSpawnAt_ = now;
        nextTouch_ = now + kTouchEvery;
        if (idle()) Debug::Log(Format("{0} stops all input", Me()));
    }
    // Everything below gives input, and the idle player must give none or the idle check would not
    // take it out.
    if (idle()) return;
    if (options.callDrop && !dropCalled_ && now - firstSpawnAt_ >= kDropAfter) CallDrop();
    // Until the kit is found, step 0 searches again on each frame; step 2 ends the calls for good.
    if (dropCalled_ && fetchStep_ < 2)
        if (const gx_GameManager* gm = gx_GameManager::Instance(); gm != nullptr && gm->OurPlayer.get())
            FetchKit(*gm->OurPlayer.get());
    const gx_GameData* data = gx_GameData::Instance();
    if (data != nullptr && data->DetectAFK && now >= nextTouch_) Touch();
    // Player 0 does the asking, so a K of 0 starts no vote.
    if (options.voteKick > 0 && options.index == 0) RequestKick(driver);
    if (options.voteKick > 0 && options.index != options.voteKick) Vote();
}

void SocialScript::CallDrop() {
    gx_TouchHelper* hub = gx_TouchHelper::Instance();
    Transform* t = hub != nullptr ? hub->transform().root().Find("Kit") : nullptr;
    auto* button = t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    // Set before the button is checked, so a HUD without one is reported once and not on each
    // frame.
    dropCalled_ = true;
    if (button == nullptr) {
        Debug::LogWarning(Format("{0} could not call a kit drop: the HUD has no kit button", Me()));
        return;
    }
    // The finger stays down until the next Play lifts it, which makes the tap.
    touch_.Press(kKitFinger, *button);
    kitDown_ = true;
    Debug::Log(Format("{0} calls a kit drop", Me()));
}

// The drop lands as "Kit<actor>_<sent time>" on every client; the caller walks straight to its own.
void SocialScript::FetchKit(GameObject& me) {
    const float now = Time::time();
    if (fetchStep_ == 0) {
        if (kitPrefix_.empty())
            kitPrefix_ = Format("Kit{0}_", net::NetworkClient::Get().LocalPlayer().ActorNumber());
        // The test below is "starts with". For actor 3 the prefix is "Kit3_", which fits
        // "Kit3_120" but not "Kit31_120": the underscore keeps the actors apart.
        const std::string& prefix = kitPrefix_;
        for (gx_AmmoKit* k : FindObjectsOfType<gx_AmmoKit>())
            if (k->gameObject().name().rfind(prefix, 0) == 0) kit_ = &k->gameObject();
        for (gx_MedicalKit* k : FindObjectsOfType<gx_MedicalKit>())
            if (k->gameObject().name().rfind(prefix, 0) == 0) kit_ = &k->gameObject();
        gx_Joystick* stick = FindObjectOfType<gx_Joystick>();
        // Without both the kit and the stick the step stays 0, so the next frame looks again.
        if (!kit_ || stick == nullptr) return;
        stick_ = stick->GetComponent<RectTransform>();
        if (!stick_) return;
        fetchStep_ = 1;
        // The limit runs from the moment the stick is taken, so the time the drop needs to arrive
        // is not charged to the walk.
        fetchSince_ = now;
        touch_.GrabStick(kStickFinger, *stick_.get());
        Debug::Log(Format("{0} walks to its kit {1}", Me(), kit_->name()));
        return;
    }
    GameObject* kit = kit_.get();
    RectTransform* stick = stick_.get();
    if (kit == nullptr || !kit->activeInHierarchy() || stick == nullptr) return StopWalking();  // taken
    if (now - fetchSince_ >= kFetchFor) {
        Debug::Log(Format("{0} did not reach its kit {1} within {2} s", Me(), kit->name(), kFetchFor));
        return StopWalking();
    }
    const Vector3 d = kit->transform().position() - me.transform().position();
    const Vector3 ahead = me.transform().forward(), side = me.transform().right();
    // The flat offset to the kit is measured along the body's right and forward axes, which are
    // the stick's x and y. A kit 4 m to the right and 3 m ahead gives (4, 3), length 5, and a full
    // push of (0.8, 0.6). It is worked out anew on each frame, so the course holds when the body
    // turns.
    Vector2 input(d.x * side.x + d.z * side.z, d.x * ahead.x + d.z * ahead.z);
    const float length = input.magnitude();
    // This also keeps a zero length out of the division below.
    if (length < 0.3f) return StopWalking();  // there, and the kit stays: nothing it can give
    touch_.Steer(kStickFinger, *stick, input * (1.0f / length));
}

void SocialScript::StopWalking() {
    // The finger is down only in step 1; in step 0 there is nothing to lift.
    if (fetchStep_ == 1) touch_.Up(kStickFinger);
    fetchStep_ = 2;
}

void SocialScript::Touch() {
    // Counted from now and not from the planned time, so a long frame is not followed by a burst
    // of touches.
    nextTouch_ = Time::time() + kTouchEvery;
    touch_.Down(kTouchFinger, FreeSpot());
    touchDown_ = true;
}

// Takes at most one step in a call: the scoreboard has to appear before its row can be tapped, and
// the pop-up before its button. A control that is not ready is tried again on the next frame until
// the timeout.
void SocialScript::RequestKick(LobbyDriver& driver) {
    if (requestStep_ >= 3) return;
    const float now = Time::time();
    const KeyCode board = ScoreboardKey();
    auto giveUp = [&](const std::string& why) {
        // Step 0 left this key down, and giving up must not leave the scoreboard open. Step 3 then
        // stops further attempts.
        Input::state().KeyUp(board);
        requestStep_ = 3;
        Fail(Format("{0} could not ask for a vote on {1}: {2}", Me(), options.target, why));
    };
    switch (requestStep_) {
        case 0: {
            if (now - firstSpawnAt_ < kRequestAfter) return;
            // Held: the scoreboard shows while the key is down.
            Input::state().KeyDown(board);
            requestStep_ = 1;
            stepSince_ = now;
            return;
        }
        case 1: {
            std::string row;
            // Bot rows are passed over, so a bot that bears the target's nickname is not taken for
            // the player.
            for (gx_PlayerScoreboardUI* r : FindObjectsOfType<gx_PlayerScoreboardUI>())
                if (!r->isBot() && r->cachePlayer.NickName() == options.target)
                    row = driver.PathOf(r->gameObject());
            if (!row.empty() && driver.Tap(row)) {
                Debug::Log(
                    Format("{0} holds the scoreboard key and taps the row of {1}", Me(), options.target));
                requestStep_ = 2;
                // The clock starts again here. A row tapped after 4 s still leaves the button its
                // full 5 s.
                stepSince_ = now;
            } else if (now - stepSince_ >= kControlTimeout) {
                giveUp(row.empty() ? "the scoreboard shows no row of that player" : driver.error());
            }
            return;
        }
        // This is step 2, as step 3 has returned at the top.
        default: {
            const std::string button = driver.FindButton("RequestVotation");
            if (!button.empty() && driver.Tap(button)) {
                Debug::Log(Format("{0} taps {1} on {2}", Me(), driver.TextOf(button), options.target));
                // Let go only after the tap, since the scoreboard shows only while the key is
                // held.
                Input::state().KeyUp(board);
                requestStep_ = 3;
            } else if (now - stepSince_ >= kControlTimeout) {
                giveUp(button.empty() ? "the HUD has no vote button" : driver.error());
            }
            return;
        }
    }
}

void SocialScript::Vote() {
    if (voted_) return;
    const gx_KickVotation* vote = gx_KickVotation::Instance();
    const gx_KickVotationUI* ui = vote != nullptr ? vote->UI.get() : nullptr;
    // The key hint is the window's invitation to vote.
    if (ui == nullptr || !vote->IsOpen || !Shown(ui->KeyInfoUI)) return;
    // The next Play sends the key up, so the press lasts from one call to the next. The voted mark
    // is not cleared again, which limits this player to one vote.
    Input::state().KeyDown(vote->YesKey);
    voteKeyDown_ = true;
    voted_ = true;
    std::string key(KeyCodeName(vote->YesKey));
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Debug::Log(Format("{0} votes yes on {1} ({2})", Me(), options.target, key));
}

void SocialScript::WatchHud() {
    if (const gx_UIReferences* hud = gx_UIReferences::Instance(); hud != nullptr && !warned_) {
        const Text* warning = hud->AFKText.get();
        if (warning != nullptr && warning->gameObject().activeInHierarchy() && !warning->text.empty()) {
            // Logged once only; later changes of the warning's text pass in silence.
            warned_ = true;
            Debug::Log(Format("{0} sees the idle warning: {1}", Me(), warning->text));
        }
    }
    const gx_KickVotation* vote = gx_KickVotation::Instance();
    const gx_KickVotationUI* ui = vote != nullptr ? vote->UI.get() : nullptr;
    const Text* voting = ui != nullptr ? ui->VotingText.get() : nullptr;
    // Comparing with the text logged last gives one line for each change, however many frames the
    // window stays up.
    if (voting == nullptr || !Shown(ui->Window) || voting->text == votingShown_) return;
    votingShown_ = voting->text;
    const Text* title = ui->TitleText.get();
    Debug::Log(Format("{0} sees the vote window: {1}{2}", Me(),
                      vote->IsOpen && title != nullptr ? title->text + ", " : std::string(), votingShown_));
}

bool SocialScript::Removed() {
    if (removed_) return true;
    // A kick is read from the stored preferences and an idle removal from the network game. Either
    // mark is enough, and a missing "Kick" value reads as 0.
    const bool kicked = PlayerPrefs::GetInt(PropertiesKeys::KickKey, 0) == 1;
    const gx_NetworkGame* game = gx_NetworkGame::Instance();
    const bool idleMark = game != nullptr && game->hasAFKKick;
    if (!kicked && !idleMark) return false;
    removed_ = true;
    // Unscaled time, so the wait for the lobby's notice does not depend on the game's time scale.
    removedAt_ = Time::unscaledTime();
    if (kicked) Debug::Log(Format("{0} was kicked from the match: \"Kick\" = 1", Me()));
    if (idleMark) Debug::Log(Format("{0} left the match by the idle check, with the idle mark", Me()));
    // Player 0 may be taken out while it holds this key, and RequestKick no longer runs to release
    // it.
    Input::state().KeyUp(ScoreboardKey());
    return true;
}

bool SocialScript::ReadLobbyNotice() {
    if (noticeRead_) return true;
    // While there is no lobby yet the call falls through to the timeout check and is tried again.
    if (const gx_Lobby* lobby = gx_Lobby::Instance()) {
        for (const Ref<GameObject>* panel :
             {&lobby->KickMessageUI, &lobby->AFKKickMessageUI, &lobby->PingKickMessageUI}) {
            if (!Shown(*panel)) continue;
            const Text* text = panel->get()->GetComponentInChildren<Text>();
            Debug::Log(
                Format("{0} sees the lobby notice: {1}", Me(), text != nullptr ? text->text : std::string()));
            // Makes later calls return at once, so the notice is logged a single time.
            noticeRead_ = true;
            return true;
        }
    }
    if (Time::unscaledTime() - removedAt_ < kNoticeTimeout) return false;
    Debug::LogWarning(Format("{0} is back in the lobby, which shows no notice of why", Me()));
    noticeRead_ = true;
    return true;
}

std::string SocialScript::MissedRemoval() const {
    // Only the player who was to be removed answers. --idle goes first when both are given: with
    // --idle 2 and --vote-kick 1, player 2 reports and player 1 does not.
    if (removed_ || options.index != (options.idle >= 0 ? options.idle : options.voteKick)) return {};
    if (idle()) {
        const gx_GameData* data = gx_GameData::Instance();
        return Format(
            "--idle {0}: the round ended before the idle check sent {1} to the lobby; it needs {2} s without "
            "input in one life (a death starts the count again), so give a longer --round-time",
            options.idle, Me(), data != nullptr ? data->AFKTimeLimit : 0.0f);
    }
    return Format("--vote-kick {0}: the round ended and {1} was still in the match", options.voteKick, Me());
}

}  // namespace kora
