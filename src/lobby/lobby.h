#pragma once
// The lobby scene's one component: catalogue load, nickname, connection and region, room options, room
// creation, auto-match, the room list, password and ping checks before joining, the move into the match
// scene, and the settings window's working copy. Every control of the scene reaches it through calls
// authored in content (the screen objects below are scene references).

#include <string>
#include <vector>

#include "core/match_types.h"
#include "lobby/lobby_types.h"
#include "lobby/player_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/net/callbacks.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace kora {

class AudioSource;
class gx_RoomInfo;
struct GameModesEnabled;

class gx_Lobby : public Component,
                 public net::IConnectionCallbacks,
                 public net::ILobbyCallbacks,
                 public net::IMatchmakingCallbacks {
  public:
    static gx_Lobby* Instance();

    // Options.
    int MainMenuWindow = 2;
    std::string RoomNamePrefix = "OmbrexaRoom {0}";
    std::string PlayerNamePrefix = "Guest {0}";
    SeverRegionCode DefaultServer = SeverRegionCode::usw;
    bool ShowNetworkStatistics = false;
    std::vector<int> maxPlayers = {6, 2, 4, 8};
    std::vector<int> RoomTime = {600, 300, 900, 1200};
    std::vector<int> RoomKills = {50, 100, 150, 200};
    std::vector<int> MaxPing = {100, 200, 500, 1000};
    std::vector<GameModesEnabled> GameModes;
    float MaxBackgroundVolume = 0.3f;
    std::string BackgroundSound;
    TemplateRef RoomInfoTemplate;
    TemplateRef NetworkGameTemplate;

    // Selection state.
    int players = 0;
    int r_Time = 0;
    int CurrentMaxKills = 0;
    int CurrentMaxPing = 0;
    int CurrentGameMode = 0;
    int CurrentScene = 0;
    bool GamePerRounds = false;
    bool AutoTeamSelection = false;
    bool FriendlyFire = false;

    // Connection state.
    std::string playerName;
    std::string hostName;
    std::string CachePlayerName;
    int PendingRegion = -1;
    bool FirstConnectionMade = false;
    bool AppQuit = false;
    bool isSeekingMatch = false;
    bool serverchangeRequested = false;
    Ref<gx_RoomInfo> checkingRoom;
    std::vector<Ref<GameObject>> CacheRoomList;

    // Windows and screens.
    std::vector<Ref<GameObject>> MenusUI;
    std::vector<Ref<GameObject>> OptionsWindows;
    std::vector<Ref<GameObject>> AddonsButtons;
    std::vector<Ref<Button>> ClassButtons;
    Ref<CanvasGroup> CanvasAlpha;  // the lobby's root fade
    Ref<CanvasGroup> BlackScreen;
    Ref<CanvasGroup> LoadingScreen;
    Ref<Text> LoadingText;
    Ref<GameObject> FadeImage;
    Ref<GameObject> NetworkStatisticsUI;
    Ref<InputField> PlayerNameField;
    Ref<InputField> StaffPasswordField;
    Ref<InputField> RoomNameField;
    Ref<InputField> RoomPasswordField;  // the password of a room to create
    Ref<InputField> JoinPasswordField;  // the password typed for a listed room
    Ref<Text> PlayerNameText;
    Ref<Text> CoinsText;
    Ref<Text> MaxPlayerText;
    Ref<Text> RoundTimeText;
    Ref<Text> MaxKillsText;
    Ref<Text> MaxPingText;
    Ref<Text> GameModeText;
    Ref<Text> MapNameText;
    Ref<Image> MapPreviewImage;
    Ref<GameObject> WithBotsUI;
    Ref<Toggle> WithBotsToggle;
    Ref<Dropdown> ServerDropdown;
    Ref<GameObject> RoomListPanel;
    Ref<Text> NoRoomText;
    Ref<GameObject> PasswordUI;
    Ref<Text> PasswordLogText;
    Ref<GameObject> KickMessageUI;
    Ref<GameObject> PingKickMessageUI;
    Ref<GameObject> AFKKickMessageUI;
    Ref<GameObject> MaxPingMessageUI;
    Ref<GameObject> SeekingMatchUI;
    Ref<GameObject> DisconnectCauseUI;
    Ref<Text> DisconnectCauseText;

    // Settings: the working copy (written to the store only by Save) and its controls.
    int m_currentQuality = 3;
    int m_stropic = 2;
    float m_volume = 1.0f;
    float BackgroundVolume = 0.3f;
    float m_sensitive = 5.0f;
    float AimSensitivity = 2.0f;
    int m_WeaponFov = 60;
    bool FrameRate = false;
    bool imh = false;
    bool imv = false;
    bool MuteVoice = false;
    bool PushToTalk = false;
    Ref<AudioSource> BackSource;
    Ref<Slider> VolumeSlider;
    Ref<Slider> BackgroundVolumeSlider;
    Ref<Slider> SensitivitySlider;
    Ref<Slider> AimSensitivitySlider;
    Ref<Slider> WeaponFOVSlider;
    Ref<Dropdown> QualityDropdown;
    Ref<Dropdown> AnisoDropdown;
    Ref<Toggle> MuteVoiceToggle;
    Ref<Toggle> PushToTalkToogle;
    Ref<Toggle> InvertMouseXToogle;
    Ref<Toggle> InvertMouseYToogle;
    Ref<Toggle> FrameRateToggle;

    // Bound to the controls.
    void EnterName();
    void EnterPassword();
    void ClosePassField();
    void AutoMatch();
    void CreateRoom();
    void OnEnterPassworld();
    void ChangeWindow(int id);
    void ChangeWindow(int id, int id2);
    void ChangeOptionsWindow(int id);
    void OnChangeClass(int c);
    void ChangeServerCloud(int index);
    void ChangeMaxPlayer(bool next);
    void ChangeRoundTime(bool next);
    void ChangeMaxKills(bool next);
    void ChangeMaxPing(bool next);
    void ChangeGameMode(bool next);
    void ChangeMap(bool next);
    void ChangeAutoTeamSelection(bool b);
    void ChangeFriendlyFire(bool b);
    void ChangeGamePerRound(bool b);
    void ChangeRoomName(std::string name);
    void QuitGame(bool quit);
    void CloseKickMessage();
    // The room-password panel's close button.
    void ClosePasswordPanel();
    void LoadLocalLevel(std::string scene);
    void Disconect();
    void UpdateCoinsText();
    void ChangeBDRounds(bool) {}
    void ShowLevelList() {}
    void ShowBuyCoins();
    // Settings window.
    void OnChangeQuality(int id);
    void OnChangeAniso(int id);
    void ChangeVolume(float v);
    void OnBackgroundVolume(float v);
    void ChangeSensitivity(float s);
    void ChangeAimSensitivity(float s);
    void ChangeWeaponFov(float s);
    void OnChangeFrameRate(bool b);
    void OnChangeIMV(bool b);
    void OnChangeIMH(bool b);
    void OnChangeMuteVoice(bool b);
    void OnChangePushToTalk(bool b);
    void Save();
    void ResetSettings();

    // Called by a room-list entry.
    void CheckRoomPassword(gx_RoomInfo& room);
    void ShowMaxPingMessage();
    void ShowFade();
    // Joins a listed room by name, with the join secret when it has a password.
    void JoinListedRoom(const std::string& name, const std::string& secret);
    // After a match: back to the main menu (connecting or joining the lobby as needed).
    void GoToMainMenu();
    void ConnectToService();
    void SetRegionDropdown();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;

    // Service callbacks.
    void OnConnected() override;
    void OnConnectedToMaster() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override;
    void OnCreateRoomFailed(net::ReturnCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(net::ReturnCode code, const std::string& message) override;
    void OnJoinRandomFailed(net::ReturnCode code, const std::string& message) override;

  private:
    Sequence OpeningSequence();
    Sequence ShowLoadingScreen(bool autoHide, float showTime);
    Sequence AutoMatchSequence();
    Sequence MoveToMatch();
    Sequence FadeLobby(float target);
    Sequence MusicFade(bool up);
    void OnCatalogueReady();
    void BuildGameModes();
    void ProposeName();
    void AcceptName(std::string name);
    void SetUpSelectors();
    void LoadSettings();
    void SetUpUI();
    void CreateRoomNamed(const std::string& name, const net::RoomOptions& options);
    void RoomFailed(std::string_view what, net::ReturnCode code);
    void ShowLoading(bool autoHide);
    void StartLobbyFade(float target);
    void ApplyStartupPanels();
    void ConnectChat();
    static void Show(const Ref<GameObject>& go, bool show);

    bool registered_ = false;
    bool joinRequested_ = false;  // the lobby asked for the room it is entering
    bool catalogueReady_ = false;
    std::string shownNick_;  // the nick name on the top bar, as given
    SequenceHandle loading_{};
    SequenceHandle lobbyFade_{};
    SequenceHandle music_{};
};

}  // namespace kora
