#pragma once
// The match scene's HUD: the in-match menu's panels and their state, the scoreboard, the settings panel, and
// the labels and notices the match flow, the damage handling and the weapons drive. Headless it is plain
// data tests read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/match_types.h"
#include "core/network_helper.h"
#include "core/player_class.h"
#include "lobby/player_settings.h"
#include "platform/engine/field_codec.h"
#include "platform/net/callbacks.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace kora {

class gx_PlayerScoreboardUI;
struct BotsStats;
class gx_PlayerUIBank;
class gx_RoomMenu;
class gx_GameManager;

enum class RoomMenuState { Scoreboard = 0, Options = 1, Full = 2, Hidde = 3, Init = 4 };

class gx_UIReferences : public gx_NetworkHelper, public net::IInRoomCallbacks {
  public:
    static gx_UIReferences* Instance();

    // Labels the match flow writes (the clock and score labels also sit in the in-play bank).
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

    // The menu's panels.
    Ref<GameObject> Team1Panel;  // row parents
    Ref<GameObject> Team2Panel;
    Ref<GameObject> TeamFFAPanel;
    TemplateRef PlayerScoreboardTemplate;
    std::vector<Ref<GameObject>> Team1UI;  // graphics tinted with the team colours
    std::vector<Ref<GameObject>> Team2UI;
    Ref<GameObject> TDMScoreboardsRoot;
    Ref<GameObject> FFAScoreboardRoot;
    Ref<GameObject> ScoreboardUI;
    Ref<GameObject> JoinBusttons;
    Ref<GameObject> OptionsUI;
    Ref<GameObject> LeftNotifierPanel;
    TemplateRef LeftNotifierTemplate;
    Ref<GameObject> ScoreBoardPopUp;
    Ref<GameObject> FFAJoinButton;
    std::vector<Ref<GameObject>> TDMJoinButton;
    Ref<GameObject> BottonMenu;
    Ref<GameObject> TopMenu;
    Ref<GameObject> ClassButtonUI;  // the class buttons before the spawn
    Ref<GameObject> SuicideButton;
    Ref<GameObject> AutoTeamUI;
    Ref<GameObject> SpectatorUI;
    Ref<GameObject> SpectatorButton;
    Ref<GameObject> BlackScreen;
    Ref<GameObject> PingUI;
    Ref<GameObject> FrameRateUI;
    Ref<GameObject> LeaveComfirmUI;
    Ref<GameObject> ButtonsClassPlay;  // the class buttons during play
    Ref<GameObject> ChangeTeamButton;
    Ref<GameObject> ChatInputField;
    std::vector<Ref<Button>> ClassButtons;  // indexed by the class value
    Ref<Text> RoomNameText;
    Ref<Text> GameModeText;
    Ref<Text> MaxPlayerText;
    Ref<Text> MaxKillsText;
    Ref<Text> AFKText;
    Ref<Text> Team1NameText;
    Ref<Text> Team2NameText;
    Ref<Text> SpectatorsCountText;

    // The settings panel: each change applies and is stored at once.
    Ref<Dropdown> QualityDropdown;
    Ref<Dropdown> AnisoDropdown;
    Ref<Slider> VolumeSlider;
    Ref<Slider> SensitivitySlider;
    Ref<Slider> SensitivityAimSlider;
    Ref<Slider> FovSlider;
    Ref<Toggle> IMVToggle;
    Ref<Toggle> IMHToggle;
    Ref<Toggle> FrameRateToggle;
    Ref<Toggle> MotionBlurToogle;
    Ref<Toggle> MuteVoiceToggle;
    Ref<Toggle> PushToTalkToggle;
    EffectSwitches Effects;  // stored switch by switch

    RoomMenuState State = RoomMenuState::Init;
    std::vector<Ref<gx_PlayerScoreboardUI>> cachePlayerScoreboard;  // in creation order
    bool inTeam = false;
    int MaxRoomPing = 2000;  // milliseconds; the room's "MaxPing" at creation
    bool startKickingByPing = false;
    int ChangeTeamTimes = 0;
    bool botsScoreInstance = false;
    Ref<Component> CacheGunPickUp;
    net::Player PlayerPopUp;
    std::string LastLeftNotice;  // the latest left notice as given (shown upper-cased)

    bool isMenuActive() const { return State != RoomMenuState::Hidde; }
    bool isOnlyMenuActive() const { return State == RoomMenuState::Options; }
    bool isScoreboardActive() const { return State == RoomMenuState::Scoreboard; }
    // The in-play HUD bank among the HUD's children, found on first use.
    gx_PlayerUIBank* PlayerUI();

    void SetUpUI();
    void GetRoomInfo();
    void ShowMenu(bool active);
    void ShowScoreboard(bool active);
    void Resume();
    void ActiveOptions();
    void ActiveScoreboard();
    void JoinTeam(int id);
    void AutoTeam(bool show);
    void ActiveChangeTeam();
    void ChangeClass(int m_class);
    void OnChangeClass(PlayerClass c);
    void Suicide();
    void LeftRoom(bool quit);
    void CancelLeave();
    void SpectatorMode(bool active);
    void UpdateScoreboard();
    void RemoveUIBot(const std::string& name);
    void OpenScoreboardPopUp(bool active, net::Player player);
    // Removes the row from the row list (it destroys itself).
    void ForgetRow(const gx_PlayerScoreboardUI& row);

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
    // A notice at the left of the screen, upper-cased, gone after 7 s.
    void AddLeftNotifier(const std::string& text);
    // The weapon pick-up prompt. `gun` is remembered; the prompt's button runs `take` of the last one shown.
    void SetPickUp(bool show, int id, Component* gun, bool equiped, std::function<void()> take = {});
    void OnPickUpClicked();
    std::string PickUpText;  // upper-cased prompt text, empty while hidden
    void SetAFKCount(float seconds);
    void LoadSettings();
    void OnChangeQuality(int id);
    void OnChangeAniso(int id);
    void OnVolumeChannge(float v);
    void OnSensitivityChannge(float v);
    void OnAimSensitivityChannge(float v);
    void OnGunFovChannge(float v);
    void SetFrameActive(bool act);
    void SetMotionBlur(bool v);
    void SetMuteVoiceChat(bool b);
    void SetPushToTalk(bool b);
    void OnCrhAb(bool ab);
    void SSAO(bool ab);
    void OnAntialiasing(bool ab);
    void OnBloom(bool ab);
    void SendEffects();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPlayerLeftRoom(net::Player otherPlayer) override;
    void OnRoomPropertiesUpdate(const net::ValueTable& changed) override;
    void OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& changed) override;

  private:
    void StartScoreboardTimer(float first);
    void SortScoreboard();
    void SortPanel(std::vector<gx_PlayerScoreboardUI*>& rows);
    gx_PlayerScoreboardUI* FindRow(int actorNumber);
    gx_PlayerScoreboardUI* FindBotRow(const std::string& name);
    gx_PlayerScoreboardUI* MakeRow(Transform* parent);
    void RemoveLeftBots(const std::vector<std::shared_ptr<BotsStats>>& table);
    bool CanOfferChangeTeam();
    // The room menu, searched again until found: the match object may wake after the HUD.
    gx_RoomMenu* Menu();
    void CheckPing();
    void StartPingKick();
    Ref<gx_RoomMenu> RoomMenu;
    Ref<gx_GameManager> GameManager;
    Ref<gx_PlayerUIBank> playerUI_;
    bool ready_ = false;
    bool registered_ = false;
    std::function<void()> pickUpAction_;
    Sequence RespawnCountdown();
    SequenceHandle respawn_{};
    Sequence Fade(bool fadein, bool goToLobby, float delay);
    SequenceHandle fade_{};
};

}  // namespace kora
