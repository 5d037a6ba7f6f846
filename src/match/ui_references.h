#pragma once
// The match scene's HUD: the labels and panels the match flow drives (clock, team scores, waiting label,
// final panel with its countdown, crosshair, black overlay). Headless it is plain data tests read.
#include <functional>
#include <string>

#include "core/match_types.h"
#include "core/network_helper.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace kora {

class gx_UIReferences : public gx_NetworkHelper {
  public:
    static gx_UIReferences* Instance();

    Ref<Text> TimeText;
    Ref<Text> Team1ScoreText;
    Ref<Text> Team2ScoreText;
    Ref<Text> FFAScoreText;
    Ref<Text> WaitingPlayersText;
    Ref<GameObject> FinalUI;
    Ref<Text> FinalUIText;
    Ref<Text> FinalWinnerText;
    Ref<Text> FinalCountText;
    Ref<GameObject> Crosshair;
    Ref<CanvasGroup> FinalFadeAlpha;  // the black overlay
    Ref<Text> SpawnProtectionText;
    Ref<GameObject> KillCamPanel;
    Ref<Text> RespawnCountText;
    Ref<GameObject> JumpLadder;  // shown while the local player climbs a ladder
    bool inTeam = false;

    void SetWaitingPlayersText(const std::string& text, bool show);
    void SetFinalText(RoundStyle style, const std::string& winner);
    void SetCountDown(int count);
    // New round: hide the final panel and offer the team choice again.
    void ResetRound();
    void ShowCrosshair(bool show);
    void FinalFade(bool fadein, bool goToLobby, float delay);
    // Spawn protection's remaining seconds; the label shows while count > 0.
    void OnSpawnCount(int count);
    // The kill-camera panel (killer and weapon) with the respawn countdown, or hidden.
    void OnKillCam(bool active, const std::string& killer, int gunID);
    // A short notice at the left of the screen (ammunition taken and the like). First version: logged and
    // kept as the last notice until the notifier list exists.
    void AddLeftNotifier(const std::string& text);
    std::string LastLeftNotice;
    // The weapon pick-up prompt. First version: the prompt's text is kept (and logged when it changes) until
    // the prompt panel exists. `gun` is remembered; the prompt's button runs `take` of the last one shown.
    void SetPickUp(bool show, int id, Component* gun, bool equiped, std::function<void()> take = {});
    void OnPickUpClicked();
    std::string PickUpText;  // upper-cased prompt text, empty while hidden
    Ref<Component> CacheGunPickUp;

  private:
    std::function<void()> pickUpAction_;
    Sequence RespawnCountdown();
    SequenceHandle respawn_{};
    Sequence Fade(bool fadein, bool goToLobby, float delay);
    SequenceHandle fade_{};
};

}  // namespace kora
