/*
 * Runs the lobby from start-up to the move into a match. Start launches the opening sequence,
 * which waits for the catalogue and then has ProposeName ask for a name or, after a match, go on
 * to the main menu. AcceptName connects, and the service's callbacks carry on: master server,
 * lobby, main menu. Room options are kept as indices into the designer arrays until CreateRoom
 * reads them. Creating, auto-matching and joining from the list set joinRequested_, and
 * OnJoinedRoom then loads the room's map. A region change goes through a disconnect, with
 * PendingRegion holding the choice meanwhile.
 */
#include "lobby/lobby.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_game.h"
#include "core/password_digest.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "lobby/room_info.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/audio_source.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_Lobby) {
    d.Field("MainMenuWindow", &gx_Lobby::MainMenuWindow);
    d.Field("RoomNamePrefix", &gx_Lobby::RoomNamePrefix);
    d.Field("PlayerNamePrefix", &gx_Lobby::PlayerNamePrefix);
    d.Field("DefaultServer", &gx_Lobby::DefaultServer);
    d.Field("ShowNetworkStatistics", &gx_Lobby::ShowNetworkStatistics);
    d.Field("maxPlayers", &gx_Lobby::maxPlayers);
    d.Field("RoomTime", &gx_Lobby::RoomTime);
    d.Field("RoomKills", &gx_Lobby::RoomKills);
    d.Field("MaxPing", &gx_Lobby::MaxPing);
    d.Field("MaxBackgroundVolume", &gx_Lobby::MaxBackgroundVolume);
    d.Field("BackgroundSound", &gx_Lobby::BackgroundSound);
    d.Field("RoomInfoTemplate", &gx_Lobby::RoomInfoTemplate);
    d.Field("NetworkGameTemplate", &gx_Lobby::NetworkGameTemplate);
    d.Field("MenusUI", &gx_Lobby::MenusUI);
    d.Field("OptionsWindows", &gx_Lobby::OptionsWindows);
    d.Field("AddonsButtons", &gx_Lobby::AddonsButtons);
    d.Field("ClassButtons", &gx_Lobby::ClassButtons);
    d.Field("CanvasAlpha", &gx_Lobby::CanvasAlpha);
    d.Field("BlackScreen", &gx_Lobby::BlackScreen);
    d.Field("LoadingScreen", &gx_Lobby::LoadingScreen);
    d.Field("LoadingText", &gx_Lobby::LoadingText);
    d.Field("FadeImage", &gx_Lobby::FadeImage);
    d.Field("NetworkStatisticsUI", &gx_Lobby::NetworkStatisticsUI);
    d.Field("PlayerNameField", &gx_Lobby::PlayerNameField);
    d.Field("StaffPasswordField", &gx_Lobby::StaffPasswordField);
    d.Field("RoomNameField", &gx_Lobby::RoomNameField);
    d.Field("RoomPasswordField", &gx_Lobby::RoomPasswordField);
    d.Field("JoinPasswordField", &gx_Lobby::JoinPasswordField);
    d.Field("PlayerNameText", &gx_Lobby::PlayerNameText);
    d.Field("CoinsText", &gx_Lobby::CoinsText);
    d.Field("MaxPlayerText", &gx_Lobby::MaxPlayerText);
    d.Field("RoundTimeText", &gx_Lobby::RoundTimeText);
    d.Field("MaxKillsText", &gx_Lobby::MaxKillsText);
    d.Field("MaxPingText", &gx_Lobby::MaxPingText);
    d.Field("GameModeText", &gx_Lobby::GameModeText);
    d.Field("MapNameText", &gx_Lobby::MapNameText);
    d.Field("MapPreviewImage", &gx_Lobby::MapPreviewImage);
    d.Field("WithBotsUI", &gx_Lobby::WithBotsUI);
    d.Field("WithBotsToggle", &gx_Lobby::WithBotsToggle);
    d.Field("ServerDropdown", &gx_Lobby::ServerDropdown);
    d.Field("RoomListPanel", &gx_Lobby::RoomListPanel);
    d.Field("NoRoomText", &gx_Lobby::NoRoomText);
    d.Field("PasswordUI", &gx_Lobby::PasswordUI);
    d.Field("PasswordLogText", &gx_Lobby::PasswordLogText);
    d.Field("KickMessageUI", &gx_Lobby::KickMessageUI);
    d.Field("PingKickMessageUI", &gx_Lobby::PingKickMessageUI);
    d.Field("AFKKickMessageUI", &gx_Lobby::AFKKickMessageUI);
    d.Field("MaxPingMessageUI", &gx_Lobby::MaxPingMessageUI);
    d.Field("SeekingMatchUI", &gx_Lobby::SeekingMatchUI);
    d.Field("DisconnectCauseUI", &gx_Lobby::DisconnectCauseUI);
    d.Field("DisconnectCauseText", &gx_Lobby::DisconnectCauseText);
    d.Field("BackSource", &gx_Lobby::BackSource);
    d.Field("VolumeSlider", &gx_Lobby::VolumeSlider);
    d.Field("BackgroundVolumeSlider", &gx_Lobby::BackgroundVolumeSlider);
    d.Field("SensitivitySlider", &gx_Lobby::SensitivitySlider);
    d.Field("AimSensitivitySlider", &gx_Lobby::AimSensitivitySlider);
    d.Field("WeaponFOVSlider", &gx_Lobby::WeaponFOVSlider);
    d.Field("QualityDropdown", &gx_Lobby::QualityDropdown);
    d.Field("AnisoDropdown", &gx_Lobby::AnisoDropdown);
    d.Field("MuteVoiceToggle", &gx_Lobby::MuteVoiceToggle);
    d.Field("PushToTalkToogle", &gx_Lobby::PushToTalkToogle);
    d.Field("InvertMouseXToogle", &gx_Lobby::InvertMouseXToogle);
    d.Field("InvertMouseYToogle", &gx_Lobby::InvertMouseYToogle);
    d.Field("FrameRateToggle", &gx_Lobby::FrameRateToggle);
}

KORA_UI_METHOD(gx_Lobby, EnterName);
KORA_UI_METHOD(gx_Lobby, EnterPassword);
KORA_UI_METHOD(gx_Lobby, ClosePassField);
KORA_UI_METHOD(gx_Lobby, AutoMatch);
KORA_UI_METHOD(gx_Lobby, CreateRoom);
KORA_UI_METHOD(gx_Lobby, OnEnterPassworld);
// ChangeWindow has two overloads, so the cast picks the one-argument form; the bare member pointer
// would be ambiguous. The constant exists for the registration that its initializer performs.
[[maybe_unused]] static const bool kLobbyChangeWindow = detail::RegisterUiMethod<gx_Lobby>(
    "ChangeWindow", static_cast<void (gx_Lobby::*)(int)>(&gx_Lobby::ChangeWindow));
KORA_UI_METHOD(gx_Lobby, ChangeOptionsWindow);
KORA_UI_METHOD(gx_Lobby, OnChangeClass);
KORA_UI_METHOD(gx_Lobby, ChangeServerCloud);
KORA_UI_METHOD(gx_Lobby, ChangeMaxPlayer);
KORA_UI_METHOD(gx_Lobby, ChangeRoundTime);
KORA_UI_METHOD(gx_Lobby, ChangeMaxKills);
KORA_UI_METHOD(gx_Lobby, ChangeMaxPing);
KORA_UI_METHOD(gx_Lobby, ChangeGameMode);
KORA_UI_METHOD(gx_Lobby, ChangeMap);
KORA_UI_METHOD(gx_Lobby, ChangeAutoTeamSelection);
KORA_UI_METHOD(gx_Lobby, ChangeFriendlyFire);
KORA_UI_METHOD(gx_Lobby, ChangeGamePerRound);
KORA_UI_METHOD(gx_Lobby, ChangeRoomName);
KORA_UI_METHOD(gx_Lobby, QuitGame);
KORA_UI_METHOD(gx_Lobby, CloseKickMessage);
KORA_UI_METHOD(gx_Lobby, ClosePasswordPanel);
KORA_UI_METHOD(gx_Lobby, GoToMainMenu);
KORA_UI_METHOD(gx_Lobby, LoadLocalLevel);
KORA_UI_METHOD(gx_Lobby, Disconect);
KORA_UI_METHOD(gx_Lobby, UpdateCoinsText);
KORA_UI_METHOD(gx_Lobby, ChangeBDRounds);
KORA_UI_METHOD(gx_Lobby, ShowLevelList);
KORA_UI_METHOD(gx_Lobby, ShowBuyCoins);
KORA_UI_METHOD(gx_Lobby, OnChangeQuality);
KORA_UI_METHOD(gx_Lobby, OnChangeAniso);
KORA_UI_METHOD(gx_Lobby, ChangeVolume);
KORA_UI_METHOD(gx_Lobby, OnBackgroundVolume);
KORA_UI_METHOD(gx_Lobby, ChangeSensitivity);
KORA_UI_METHOD(gx_Lobby, ChangeAimSensitivity);
KORA_UI_METHOD(gx_Lobby, ChangeWeaponFov);
KORA_UI_METHOD(gx_Lobby, OnChangeFrameRate);
KORA_UI_METHOD(gx_Lobby, OnChangeIMV);
KORA_UI_METHOD(gx_Lobby, OnChangeIMH);
KORA_UI_METHOD(gx_Lobby, OnChangeMuteVoice);
KORA_UI_METHOD(gx_Lobby, OnChangePushToTalk);
KORA_UI_METHOD(gx_Lobby, Save);
KORA_UI_METHOD(gx_Lobby, ResetSettings);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Held as a service of the runtime instead of a static variable, so each runtime has its own
// cached lobby.
struct LobbySlot {
    Ref<gx_Lobby> instance;
};

void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get()) t->text = std::move(value);
}

// Entry `i` of a designer array, or `fallback` when the array is empty or the index outside it.
int At(const std::vector<int>& values, int i, int fallback) {
    if (i < 0 || i >= static_cast<int>(values.size())) return fallback;
    return values[static_cast<size_t>(i)];
}

// Next or previous index with wrap-around; an index already outside the array is left alone.
int Step(int index, int count, bool next) {
    if (count <= 0 || index < 0 || index >= count) return index;
    if (next) return index + 1 >= count ? 0 : index + 1;
    return index - 1 < 0 ? count - 1 : index - 1;
}

// The first `n` characters of a UTF-8 text (fewer when it is shorter).
std::string FirstCharacters(const std::string& text, int n) {
    size_t i = 0;
    for (int c = 0; c < n && i < text.size(); ++c) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
        // byte. For the bytes C3 A9 61 and n = 1, i goes from 1 to 2 and the two-byte character is
        // returned whole.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

// Positions in MenusUI, which the designer array has to keep: the name entry, the window
// ChangeWindow leaves as it is, the region change and the staff password.
constexpr int kNameWindow = 0;
constexpr int kKeptWindow = 1;
constexpr int kRegionWindow = 3;
constexpr int kStaffWindow = 9;

}  // namespace

// Looks the lobby up once and answers from the slot until that object is gone or due for
// destruction, as when the scene changes; then the scene is searched again. The result is null
// outside a runtime or in a scene without a lobby, so callers must check it.
gx_Lobby* gx_Lobby::Instance() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    auto& slot = runtime->Service<LobbySlot>();
    if (gx_Lobby* cached = slot.instance.get(); cached != nullptr && !cached->destroyRequested())
        return cached;
    slot.instance = Ref<gx_Lobby>(FindObjectOfType<gx_Lobby>());
    return slot.instance.get();
}

void gx_Lobby::Awake() {
    // The room-name field shows the proposed name; a player may type another.
    hostName = Format(RoomNamePrefix, Random::Range(10, 999));
    if (InputField* field = RoomNameField.get()) field->SetTextWithoutNotify(hostName);
}

// Registration follows the enabled state, and registered_ keeps it to one entry, so a repeated
// enable cannot add this lobby as a callback target twice. OnDisable undoes it, so a disabled
// lobby gets no callbacks.
void gx_Lobby::OnEnable() {
    if (!registered_) {
        Client().AddCallbackTarget(this);
        registered_ = true;
    }
}

void gx_Lobby::Start() {
    Cursor::SetLockState(CursorLockMode::None);
    StartSequence(OpeningSequence());
    // The helper outlives scene changes, so on a return from a match it already exists; the search
    // for its instance name, which ends in (Clone), prevents a second one.
    if (!NetworkGameTemplate.empty() && GameObject::Find(NetworkGameTemplate.name + "(Clone)") == nullptr) {
        if (GameObject* helper = Instantiate(NetworkGameTemplate, Vector3(), Quaternion::identity))
            runtime().DontDestroyOnLoad(helper);
    }
    if (!BackgroundSound.empty()) {
        AudioSource* source = BackSource.get();
        if (source == nullptr) source = gameObject().GetComponent<AudioSource>();
        if (source == nullptr) source = gameObject().AddComponent<AudioSource>();
        source->clip = BackgroundSound;
        source->volume = 0;
        source->playOnAwake = false;
        source->loop = true;
        BackSource = Ref<AudioSource>(source);
    }
    for (const Ref<GameObject>& window : MenusUI)
        Show(window, false);
    // With the catalogue already in memory, the controls are set up at once instead of after the
    // opening sequence's wait.
    if (gx_GameData::isDataCached()) OnCatalogueReady();
    if (!BackgroundSound.empty()) music_ = StartSequence(MusicFade(true));
    Show(FadeImage, false);
    Show(NetworkStatisticsUI, ShowNetworkStatistics);
    ApplyStartupPanels();
}

void gx_Lobby::OnDisable() {
    if (registered_) {
        Client().RemoveCallbackTarget(this);
        registered_ = false;
    }
}

void gx_Lobby::FixedUpdate() {
    if (!catalogueReady_ || !Client().IsConnected()) return;
    // Rewritten only when the nick name changed, so the physics step builds no string.
    const std::string& nick = Client().NickName();
    if (nick == shownNick_) return;
    shownNick_ = nick;
    SetText(PlayerNameText, RichText::Escape(nick));
}

void gx_Lobby::OnApplicationQuit() {
    // Set before disconnecting: OnDisconnected tests AppQuit first, and with a region change still
    // pending it would otherwise connect again while the application closes.
    AppQuit = true;
    gx_GameData::Unload();
    Disconect();
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

Sequence gx_Lobby::OpeningSequence() {
    if (CanvasGroup* black = BlackScreen.get()) {
        black->alpha = 1;
        black->gameObject().SetActive(true);
    }
    SetText(LoadingText, std::string(gx_GameTexts::LoadingLocalContent));
    Show(LoadingScreen ? Ref<GameObject>(&LoadingScreen.get()->gameObject()) : Ref<GameObject>(), true);
    if (!catalogueReady_) {
        if (!gx_GameData::isDataCached()) co_await gx_GameData::AsyncLoadData();
        co_await WaitForEndOfFrame();
        // Start may have done the set-up during the wait; the flag is tested again so that it runs
        // once.
        if (!catalogueReady_) OnCatalogueReady();
    }
    // After the catalogue is in, the black cover holds for 0.5 seconds and fades over 1, then the
    // loading screen holds for 2 and fades over 0.5: the name is asked about 4 seconds later.
    float timer = 1.0f;
    co_await WaitForSeconds(0.5f);
    while (timer > 0) {
        timer -= Time::deltaTime();
        if (CanvasGroup* black = BlackScreen.get()) black->alpha = std::clamp(timer, 0.0f, 1.0f);
        co_await NextFrame();
    }
    if (CanvasGroup* black = BlackScreen.get()) black->gameObject().SetActive(false);
    co_await ShowLoadingScreen(true, 2.0f);
    ProposeName();
}

// Without a catalogue, catalogueReady_ stays false and nothing is set up. The modes are gathered
// before SetUpSelectors, which shows the name of the one at CurrentGameMode.
void gx_Lobby::OnCatalogueReady() {
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return;
    catalogueReady_ = true;
    // Without the lock the host's own rate stands: a rate of 0 would make the executables' clock run at one
    // frame a second.
    if (data->Lock60FPS) Application::SetTargetFrameRate(60);
    BuildGameModes();
    LoadSettings();
    SetUpUI();
    SetUpSelectors();
    SetRegionDropdown();
}

// GameModes holds the enabled modes alone, so CurrentGameMode counts among those: with A, B and C
// in the catalogue and B disabled, index 1 is C. Clearing first keeps a repeated call from
// doubling the list.
void gx_Lobby::BuildGameModes() {
    GameModes.clear();
    if (gx_GameData* data = gx_GameData::Instance())
        for (const GameModesEnabled& m : data->m_GameModesAvailables)
            if (m.isEnabled) GameModes.push_back(m);
}

void gx_Lobby::ApplyStartupPanels() {
    // The kick mark comes through PlayerPrefs, where the value 1 outlives the match scene. It is
    // set back to 0 below so that the message appears once.
    if (PlayerPrefs::GetInt(PropertiesKeys::KickKey, 0) == 1) Show(KickMessageUI, true);
    // The helper's marks are told once: a mark left set would tell it again after every later match.
    if (gx_NetworkGame* game = gx_NetworkGame::Instance()) {
        if (game->hasPingKick) Show(PingKickMessageUI, true);
        if (game->hasAFKKick) Show(AFKKickMessageUI, true);
        game->hasPingKick = game->hasAFKKick = false;
    }
    PlayerPrefs::SetInt(PropertiesKeys::KickKey, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Nickname

void gx_Lobby::ProposeName() {
    gx_GameData* data = gx_GameData::Instance();
    net::NetworkClient& client = Client();
    if (!client.NickName().empty()) {
        // Back from a match: keep the name and go on to the main menu.
        playerName = client.NickName();
        if (data != nullptr) data->VirtualCoins.LoadCoins(playerName);
        UpdateCoinsText();
        GoToMainMenu();
        return;
    }
    std::string name;
    if (data != nullptr && data->RememberPlayerName && PlayerPrefs::HasKey(PropertiesKeys::PlayerName))
        name = PlayerPrefs::GetString(PropertiesKeys::PlayerName);
    // PlayerNamePrefix is a format text that takes the random number. It serves when remembering
    // is off, nothing is stored or the stored name is empty.
    if (name.empty()) name = Format(PlayerNamePrefix, Random::Range(1, 9999));
    if (InputField* field = PlayerNameField.get()) field->SetTextWithoutNotify(name);
    // The proposal already counts as the client's nick name, while playerName and the stored name
    // wait for AcceptName.
    client.SetNickName(name);
    ChangeWindow(kNameWindow);
}

// The catalogue's check decides the path: 2 refuses the name and empties the field, 1 asks for the
// staff password while CachePlayerName keeps the name, and other values pass it to AcceptName.
// Without a catalogue the name counts as unreserved.
void gx_Lobby::EnterName() {
    InputField* field = PlayerNameField.get();
    if (field == nullptr || field->text.empty()) return;
    gx_GameData* data = gx_GameData::Instance();
    const int check = data != nullptr ? data->CheckPlayerName(field->text) : 0;
    if (check == 2) {
        field->SetText("");
        return;
    }
    if (check == 1) {
        CachePlayerName = field->text;
        ChangeWindow(kStaffWindow);
        return;
    }
    AcceptName(field->text);
}

// The password is tested for the name kept by EnterName, not for what the name field holds now.
// Success goes on to AcceptName just as an ordinary name does; failure empties the field and
// leaves the window open for another try.
void gx_Lobby::EnterPassword() {
    InputField* field = StaffPasswordField.get();
    if (field == nullptr || field->text.empty()) return;
    gx_GameData* data = gx_GameData::Instance();
    if (data != nullptr && data->CheckPasswordUse(CachePlayerName, field->text)) {
        field->SetTextWithoutNotify("");
        Show(MenusUI.size() > kStaffWindow ? MenusUI[kStaffWindow] : Ref<GameObject>(), false);
        AcceptName(CachePlayerName);
    } else {
        field->SetText("");
    }
}

void gx_Lobby::ClosePassField() {
    if (MenusUI.size() > kStaffWindow) Show(MenusUI[kStaffWindow], false);
}

void gx_Lobby::AcceptName(std::string name) {
    std::erase(name, '\n');
    if (name.empty()) {
        // Only line feeds: nothing would be left to show or tell players apart by.
        Debug::LogWarning("A nickname needs at least one character besides line feeds.");
        if (InputField* field = PlayerNameField.get()) field->SetText("");
        return;
    }
    playerName = name;
    PlayerPrefs::SetString(PropertiesKeys::PlayerName, name);
    StartLobbyFade(2.0f);
    // The nick name has to be set before connecting, since ConnectToService hands it over as the
    // user id.
    Client().SetNickName(name);
    ConnectToService();
    if (gx_GameData* data = gx_GameData::Instance()) data->VirtualCoins.LoadCoins(name);
    UpdateCoinsText();
}

void gx_Lobby::UpdateCoinsText() {
    if (gx_GameData* data = gx_GameData::Instance())
        SetText(CoinsText, std::to_string(data->VirtualCoins.UserCoins));
}

void gx_Lobby::ShowBuyCoins() {
    Debug::Log("Require shop addon.");
}

// ---------------------------------------------------------------------------------------------------------
// Connection and region

void gx_Lobby::ConnectToService() {
    net::NetworkClient& client = Client();
    // A live connection or an attempt under way is left as it is, so callers need not rule out
    // either one first.
    if (client.IsConnected() || client.State() == net::ClientState::Connecting) return;
    client.SetUserId(client.NickName());
    SetText(LoadingText, std::string(gx_GameTexts::ConnectingToGameServer));
    ShowLoading(false);
    // A region picked before the first connection was only remembered. FirstConnectionMade is set
    // here so that ChangeServerCloud takes its connecting branch; with the flag still false it
    // would merely store the index again.
    if (PendingRegion != -1) {
        FirstConnectionMade = true;
        ChangeServerCloud(PendingRegion);
        return;
    }
    net::NetworkSettings settings = client.settings();
    if (gx_GameData* data = gx_GameData::Instance()) settings.appVersion = data->GameVersion;
    const bool regional = !settings.regions.empty();
    client.SetSettings(std::move(settings));
    if (regional) {
        std::string token =
            PlayerPrefs::GetString(PropertiesKeys::PreferredRegion, RegionCodes::Token(DefaultServer));
        // A stored token that names no region is replaced by that of DefaultServer instead of
        // being sent to the service.
        if (!RegionCodes::FromToken(token)) {
            Debug::LogWarning("Stored region \"" + token + "\" is not a region; using " +
                              std::string(RegionCodes::Token(DefaultServer)));
            token = RegionCodes::Token(DefaultServer);
        }
        client.ConnectToRegion(token);
    } else {
        client.ConnectUsingSettings();
    }
}

void gx_Lobby::OnConnected() {
    FirstConnectionMade = true;
    const std::string region =
        PlayerPrefs::GetString(PropertiesKeys::PreferredRegion, RegionCodes::Token(DefaultServer));
    Debug::Log("Server connection established to: " + region);
}

void gx_Lobby::OnConnectedToMaster() {
    if (!Client().InRoom()) Client().JoinLobby();
}

void gx_Lobby::OnJoinedLobby() {
    Debug::Log("Player joined to the lobby: " + Client().NickName());
    StartLobbyFade(2.0f);
    ChangeWindow(MainMenuWindow, kKeptWindow);
    // Replaces the screen that ConnectToService put up without a time limit by one that hides
    // itself.
    ShowLoading(true);
}

// Only a client already in the lobby gets the menu here. Otherwise a connection or a lobby join is
// started, and OnJoinedLobby opens the menu when that is done.
void gx_Lobby::GoToMainMenu() {
    Show(DisconnectCauseUI, false);
    StartLobbyFade(1.2f);
    net::NetworkClient& client = Client();
    if (!client.IsConnected()) {
        ConnectToService();
    } else if (client.InRoom()) {
        return;  // someone else entered a room meanwhile; the map scene takes over
    } else if (!client.InLobby()) {
        client.JoinLobby();
    } else {
        ChangeWindow(MainMenuWindow, kKeptWindow);
    }
}

void gx_Lobby::SetRegionDropdown() {
    Dropdown* dropdown = ServerDropdown.get();
    if (dropdown == nullptr) return;
    const std::string stored =
        PlayerPrefs::GetString(PropertiesKeys::PreferredRegion, RegionCodes::Token(DefaultServer));
    // Set without notifying: showing the stored region must not count as a choice and start
    // ChangeServerCloud. An unknown token leaves the dropdown as it was.
    if (auto code = RegionCodes::FromToken(stored))
        dropdown->SetValueWithoutNotify(RegionCodes::ToDropdown(*code));
}

// Called for a new choice and again to complete it. While connected, it stores the index and
// disconnects; OnDisconnected then calls it again, and the second pass connects, saves the region
// token and clears PendingRegion. Picking 2 thus sets PendingRegion to 2, drops the connection,
// asks for region 2 and ends with PendingRegion at -1. Before any first connection the index is
// only stored, and ConnectToService uses it later.
void gx_Lobby::ChangeServerCloud(int index) {
    net::NetworkClient& client = Client();
    if (index < 0 || index >= RegionCodes::kDropdownCount) {
        Debug::LogWarning(
            Format("Region index {0} is not one of the {1} regions", index, RegionCodes::kDropdownCount));
        return;
    }
    if (client.IsConnected() && FirstConnectionMade) {
        serverchangeRequested = true;
        ChangeWindow(kRegionWindow);
        SetText(LoadingText, std::string(gx_GameTexts::ConnectingToGameServer));
        ShowLoading(false);
        if (MenusUI.size() > kKeptWindow) Show(MenusUI[kKeptWindow], false);
        PendingRegion = index;
        // The disconnect comes 0.2 seconds later; PendingRegion and serverchangeRequested are both
        // set by then, and OnDisconnected needs them to tell a region change from an ordinary
        // disconnect.
        Invoke("Disconect", 0.2f, [this] { Disconect(); });
        return;
    }
    if (client.settings().appId.empty()) {
        Debug::LogWarning("An application id is required in the service settings to change the region.");
        return;
    }
    if (FirstConnectionMade) {
        // Both marks are cleared before connecting, so a later disconnect is not taken for another
        // region change. index is a copy and still holds the choice.
        serverchangeRequested = false;
        PendingRegion = -1;
        const std::string token(RegionCodes::Token(RegionCodes::FromDropdown(index)));
        client.SetUserId(client.NickName());
        client.ConnectToRegion(token);
        PlayerPrefs::SetString(PropertiesKeys::PreferredRegion, token);
        return;
    }
    serverchangeRequested = true;
    PendingRegion = index;
}

void gx_Lobby::OnDisconnected(net::DisconnectCause cause) {
    // DisconnectByClientLogic is the client's own request: quitting, a region change or a plain
    // disconnect, none of which is shown to the player as an error. Other causes end in the panel
    // below, with the fade removed so that it does not cover the lobby.
    if (cause == net::DisconnectCause::DisconnectByClientLogic) {
        if (AppQuit) {
            Debug::Log("Disconnect from Server!");
        } else if (PendingRegion != -1 && serverchangeRequested) {
            Debug::Log("Changing server!");
            ChangeServerCloud(PendingRegion);
        } else if (PendingRegion != -1) {
            Debug::Log("Disconnect from Server.");
        } else {
            Debug::Log("Disconnect from cloud!");
        }
        return;
    }
    Show(FadeImage, false);
    Show(DisconnectCauseUI, true);
    SetText(DisconnectCauseText, Format(gx_GameTexts::DisconnectCause, net::DisconnectCauseName(cause)));
    Debug::LogWarning(std::string("Failed to connect to server, cause: ") + net::DisconnectCauseName(cause));
}

void gx_Lobby::Disconect() {
    // An attempt still under way is cut off too; otherwise it could complete after the lobby has
    // been left.
    if (Client().IsConnected() || Client().State() == net::ClientState::Connecting) Client().Disconnect();
}

void gx_Lobby::LoadLocalLevel(std::string scene) {
    Disconect();
    SceneManager::LoadSceneAsync(scene);
}

void gx_Lobby::QuitGame(bool quit) {
    if (quit) {
        Application::Quit();
        Debug::Log("Game Exit, this only work in standalone version");
        return;
    }
    StartLobbyFade(3.2f);
    ChangeWindow(2, kKeptWindow);
}

// ---------------------------------------------------------------------------------------------------------
// Room options

void gx_Lobby::SetUpSelectors() {
    gx_GameData* data = gx_GameData::Instance();
    // Every label is rewritten from the current indices, so the selectors' Change methods only
    // move an index and call this. An empty array shows 0.
    SetText(MaxPlayerText, Format("{0} {1}", At(maxPlayers, players, 0), gx_GameTexts::Players));
    // Times are in seconds and the division drops the rest: 600 shows 10 Minutes, 90 shows 1.
    SetText(RoundTimeText, std::to_string(At(RoomTime, r_Time, 0) / 60) + " Minutes");
    SetText(MaxKillsText, std::to_string(At(RoomKills, CurrentMaxKills, 0)) + " Kills");
    const int ping = At(MaxPing, CurrentMaxPing, 0);
    SetText(MaxPingText, ping == 0 ? std::string(gx_GameTexts::NoLimit) : Format("{0} ms", ping));
    if (CurrentGameMode >= 0 && CurrentGameMode < static_cast<int>(GameModes.size())) {
        const GameMode mode = GameModes[static_cast<size_t>(CurrentGameMode)].m_GameMode;
        SetText(GameModeText, PlayerProperties::GetName(mode));
        // CreateRoom applies the same test, so a toggle left on has no effect in a mode without
        // bots.
        Show(WithBotsUI, mode == GameMode::TDM || mode == GameMode::FFA);
    }
    if (data != nullptr && CurrentScene >= 0 && CurrentScene < static_cast<int>(data->AllScenes.size())) {
        const SceneInfo& scene = data->AllScenes[static_cast<size_t>(CurrentScene)];
        SetText(MapNameText, scene.ShowName);
        if (Image* preview = MapPreviewImage.get()) preview->sprite = scene.Preview;
    }
}

// players is an index into maxPlayers, not a number of players: with 2, 4 and 8 offered, index 1
// means 4, and next after 8 leads back to 2.
void gx_Lobby::ChangeMaxPlayer(bool next) {
    players = Step(players, static_cast<int>(maxPlayers.size()), next);
    SetUpSelectors();
}

void gx_Lobby::ChangeRoundTime(bool next) {
    r_Time = Step(r_Time, static_cast<int>(RoomTime.size()), next);
    SetUpSelectors();
}

void gx_Lobby::ChangeMaxKills(bool next) {
    CurrentMaxKills = Step(CurrentMaxKills, static_cast<int>(RoomKills.size()), next);
    SetUpSelectors();
}

void gx_Lobby::ChangeMaxPing(bool next) {
    const int count = static_cast<int>(MaxPing.size());
    if (count == 0) return;
    // Unlike Step, this also brings a negative index back: with 3 limits, -1 becomes 0 on next and
    // 2 on previous.
    if (next)
        CurrentMaxPing = CurrentMaxPing + 1 >= count || CurrentMaxPing < 0 ? 0 : CurrentMaxPing + 1;
    else
        CurrentMaxPing = CurrentMaxPing - 1 < 0 || CurrentMaxPing > count ? count - 1 : CurrentMaxPing - 1;
    SetUpSelectors();
}

void gx_Lobby::ChangeGameMode(bool next) {
    CurrentGameMode = Step(CurrentGameMode, static_cast<int>(GameModes.size()), next);
    if (AddonsButtons.size() > 3) Show(AddonsButtons[3], false);
    SetUpSelectors();
}

void gx_Lobby::ChangeMap(bool next) {
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return;
    CurrentScene = Step(CurrentScene, static_cast<int>(data->AllScenes.size()), next);
    SetUpSelectors();
}

void gx_Lobby::ChangeAutoTeamSelection(bool b) {
    AutoTeamSelection = b;
}

void gx_Lobby::ChangeFriendlyFire(bool b) {
    FriendlyFire = b;
}

void gx_Lobby::ChangeGamePerRound(bool b) {
    GamePerRounds = b;
}

void gx_Lobby::ChangeRoomName(std::string name) {
    hostName = std::move(name);
}

// ---------------------------------------------------------------------------------------------------------
// Creating, matching and joining

void gx_Lobby::CreateRoom() {
    gx_GameData* data = gx_GameData::Instance();
    // Both lists must hold something before an index is clamped: with an empty list the upper
    // bound would be -1, below the lower one.
    if (data == nullptr || data->AllScenes.empty() || GameModes.empty()) {
        Debug::LogError("The catalogue has no map or no enabled mode: no room can be created.");
        return;
    }
    Client().SetNickName(playerName.empty() ? Client().NickName() : playerName);
    const SceneInfo& scene = data->AllScenes[static_cast<size_t>(
        std::clamp(CurrentScene, 0, static_cast<int>(data->AllScenes.size()) - 1))];
    const GameMode mode =
        GameModes[static_cast<size_t>(std::clamp(CurrentGameMode, 0, static_cast<int>(GameModes.size()) - 1))]
            .m_GameMode;
    const std::string password = RoomPasswordField ? RoomPasswordField.get()->text : std::string();
    const bool withBots = WithBotsToggle && WithBotsToggle.get()->isOn;
    net::RoomOptions options;
    // Where a designer array is empty, the fixed values step in: 6 players, 600 seconds, 50 kills
    // and no ping limit.
    options.MaxPlayers = At(maxPlayers, players, 6);
    options.IsOpen = true;
    options.IsVisible = true;
    options.CleanupCacheOnLeave = true;
    options.PublishUserId = true;
    // The service checks the password too, so a join by name or at random cannot bypass the list's check.
    options.JoinSecret = password;
    // The room carries a digest made from the password, which OnEnterPassworld tests locally,
    // while JoinSecret above takes the typed text for the service. The index-based options are
    // resolved to real values here, so joining players need not share the creator's arrays.
    options.CustomRoomProperties = {
        {std::string(PropertiesKeys::TimeRoomKey), At(RoomTime, r_Time, 600)},
        {std::string(PropertiesKeys::GameModeKey), std::string(NameOf(mode))},
        {std::string(PropertiesKeys::SceneNameKey), scene.RealSceneName},
        {std::string(PropertiesKeys::RoomRoundKey),
         static_cast<int32_t>(GamePerRounds ? RoundStyle::Rounds : RoundStyle::OneMacht)},
        {std::string(PropertiesKeys::TeamSelectionKey), AutoTeamSelection},
        {std::string(PropertiesKeys::CustomSceneName), scene.ShowName},
        {std::string(PropertiesKeys::RoomMaxKills), At(RoomKills, CurrentMaxKills, 50)},
        {std::string(PropertiesKeys::RoomFriendlyFire), FriendlyFire},
        {std::string(PropertiesKeys::MaxPing), At(MaxPing, CurrentMaxPing, 0)},
        {std::string(PropertiesKeys::RoomPassworld), PasswordDigest::ForRoom(password)},
        {std::string(PropertiesKeys::WithBotsKey),
         withBots && (mode == GameMode::TDM || mode == GameMode::FFA)}};
    if (hostName.empty()) hostName = Format(RoomNamePrefix, Random::Range(10, 999));
    CreateRoomNamed(hostName, options);
}

// Both the player's own room and the one made for a random match are created here. Each key in
// LobbyKeys is published to the lobby and reserved for the master client, so adding a key there
// does both.
void gx_Lobby::CreateRoomNamed(const std::string& name, const net::RoomOptions& base) {
    net::RoomOptions options = base;
    for (std::string_view key : PropertiesKeys::LobbyKeys)
        options.CustomRoomPropertiesForLobby.emplace_back(key);
    // The match's settings and its round reference (the round clock's "RoomTime") are the master's to write;
    // team scores stay open to every player's compare-and-set.
    options.MasterClientKeys = options.CustomRoomPropertiesForLobby;
    options.MasterClientKeys.emplace_back("RoomTime");
    // Set before the request, so that OnJoinedRoom finds it whenever the answer comes.
    joinRequested_ = true;
    Client().CreateRoom(name, options);
    ShowFade();
    if (BackSource) music_ = StartSequence(MusicFade(false));
}

void gx_Lobby::AutoMatch() {
    if (isSeekingMatch) return;
    isSeekingMatch = true;
    StartSequence(AutoMatchSequence());
}

Sequence gx_Lobby::AutoMatchSequence() {
    Show(SeekingMatchUI, true);
    co_await WaitForSeconds(3.0f);
    // The answer arrives in OnJoinedRoom or, when no room fits, in OnJoinRandomFailed, which
    // creates one. isSeekingMatch is dropped as soon as the request is out, not when it is
    // answered.
    joinRequested_ = true;
    Client().JoinRandomRoom();
    isSeekingMatch = false;
    Show(SeekingMatchUI, false);
}

void gx_Lobby::OnJoinRandomFailed(net::ReturnCode, const std::string&) {
    Debug::Log("No games to join found on matchmaking, creating one.");
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr || data->AllScenes.empty() || GameModes.empty()) {
        RoomFailed("create", net::ReturnCode::InvalidRequest);
        return;
    }
    // A nick name starting with Ko and a draw of 417 give [PUBLIC] Ko417. Counting characters
    // rather than bytes keeps a multi-byte letter whole.
    const std::string name =
        Format("[PUBLIC] {0}{1}", FirstCharacters(Client().NickName(), 2), Random::Range(0, 9999));
    // The upper bound has to be exclusive, as the map and mode indices are used directly on lists
    // known to be filled. Player, time and kill indices go through At, since those arrays may be
    // empty.
    const int sceneIndex = Random::Range(0, static_cast<int>(data->AllScenes.size()));
    const int playerIndex = Random::Range(0, static_cast<int>(maxPlayers.size()));
    const int timeIndex = Random::Range(0, static_cast<int>(RoomTime.size()));
    const int killIndex = Random::Range(0, static_cast<int>(RoomKills.size()));
    const int modeIndex = Random::Range(0, static_cast<int>(GameModes.size()));
    const SceneInfo& scene = data->AllScenes[static_cast<size_t>(sceneIndex)];
    const GameMode mode = GameModes[static_cast<size_t>(modeIndex)].m_GameMode;
    net::RoomOptions options;
    options.MaxPlayers = At(maxPlayers, playerIndex, 6);
    options.IsOpen = true;
    options.IsVisible = true;
    options.CleanupCacheOnLeave = true;
    options.PublishUserId = false;
    // Unlike CreateRoom, a random match has no password, team selection or friendly fire and uses
    // the OneMacht style; bots are on wherever the mode allows them. The ping limit is not drawn
    // but taken from the current selection.
    options.CustomRoomProperties = {
        {std::string(PropertiesKeys::TimeRoomKey), At(RoomTime, timeIndex, 600)},
        {std::string(PropertiesKeys::GameModeKey), std::string(NameOf(mode))},
        {std::string(PropertiesKeys::SceneNameKey), scene.RealSceneName},
        {std::string(PropertiesKeys::RoomRoundKey), static_cast<int32_t>(RoundStyle::OneMacht)},
        {std::string(PropertiesKeys::TeamSelectionKey), false},
        {std::string(PropertiesKeys::CustomSceneName), scene.ShowName},
        {std::string(PropertiesKeys::RoomMaxKills), At(RoomKills, killIndex, 50)},
        {std::string(PropertiesKeys::RoomFriendlyFire), false},
        {std::string(PropertiesKeys::MaxPing), At(MaxPing, CurrentMaxPing, 0)},
        {std::string(PropertiesKeys::RoomPassworld), std::string()},
        {std::string(PropertiesKeys::WithBotsKey), mode == GameMode::TDM || mode == GameMode::FFA}};
    CreateRoomNamed(name, options);
}

void gx_Lobby::OnCreateRoomFailed(net::ReturnCode code, const std::string&) {
    RoomFailed("create", code);
}

void gx_Lobby::OnJoinRoomFailed(net::ReturnCode code, const std::string&) {
    RoomFailed("join", code);
}

// Failures to create, join or enter a room meet here. Dropping joinRequested_ keeps OnJoinedRoom
// from following a room that someone else's request enters later.
void gx_Lobby::RoomFailed(std::string_view what, net::ReturnCode code) {
    // The player is told and can try again instead of facing the fade with no word.
    joinRequested_ = false;
    Show(FadeImage, false);
    Debug::LogWarning(Format("Could not {0} the room, code: {1}", what, net::ReturnCodeName(code)));
    ChangeWindow(MainMenuWindow, kKeptWindow);
}

void gx_Lobby::ShowFade() {
    Show(FadeImage, true);
}

void gx_Lobby::ShowMaxPingMessage() {
    Show(MaxPingMessageUI, true);
}

void gx_Lobby::JoinListedRoom(const std::string& name, const std::string& secret) {
    joinRequested_ = true;
    Client().JoinRoom(name, secret);
}

void gx_Lobby::CheckRoomPassword(gx_RoomInfo& room) {
    // Kept as a reference rather than a pointer, since a list update destroys the entry while the
    // panel may still be open.
    checkingRoom = Ref<gx_RoomInfo>(&room);
    SetText(PasswordLogText, "");
    if (InputField* field = JoinPasswordField.get()) field->SetTextWithoutNotify("");
    Show(PasswordUI, true);
}

void gx_Lobby::OnEnterPassworld() {
    gx_RoomInfo* room = checkingRoom.get();
    if (room == nullptr) {
        Debug::Log("Checking room is not assigned more!");
        return;
    }
    const std::string typed = JoinPasswordField ? JoinPasswordField.get()->text : std::string();
    if (PasswordDigest::OpensRoom(room->password(), typed) && room->hasFreeSeat()) {
        // The limit itself is already too high: at 100, a ping of 99 enters and 100 does not. 0
        // switches the test off.
        const int limit = room->maxPing();
        if (limit == 0 || Client().GetPing() < limit) {
            ShowFade();
            JoinListedRoom(room->cacheInfo.Name, typed);
        }
        return;
    }
    SetText(PasswordLogText, "Wrong room password");
}

void gx_Lobby::OnRoomListUpdate(const std::vector<net::RoomInfo>&) {
    const std::vector<net::RoomInfo>& rooms = Client().RoomList();
    Debug::Log("We received a new room list, total rooms: " + std::to_string(rooms.size()));
    // The password panel keeps asking for the same room across list updates, which replace every entry.
    const gx_RoomInfo* checking = checkingRoom.get();
    // Copied as text because the entry that holds the name is destroyed below. If the room is
    // still listed, checkingRoom is pointed at its new row; if not, OnEnterPassworld finds no room
    // and stops.
    const std::string asked = checking != nullptr ? checking->cacheInfo.Name : std::string();
    for (const Ref<GameObject>& entry : CacheRoomList)
        if (GameObject* go = entry.get()) runtime().Destroy(go);
    CacheRoomList.clear();
    if (rooms.empty()) {
        SetText(NoRoomText, std::string(gx_GameTexts::NoRoomsCreated));
        return;
    }
    SetText(NoRoomText, "");
    GameObject* panel = RoomListPanel.get();
    if (panel == nullptr || RoomInfoTemplate.empty()) return;
    InstantiateOptions under;
    under.parent = &panel->transform();
    for (const net::RoomInfo& room : rooms) {
        GameObject* entry = Instantiate(RoomInfoTemplate.name, under);
        if (entry == nullptr) return;
        if (gx_RoomInfo* info = entry->GetComponent<gx_RoomInfo>()) {
            info->GetInfo(room);
            if (!asked.empty() && room.Name == asked) checkingRoom = Ref<gx_RoomInfo>(info);
        }
        CacheRoomList.emplace_back(entry);
    }
}

void gx_Lobby::OnJoinedRoom() {
    Debug::Log("We have joined a room.");
    // A room entered by someone else's request (a test or tool driving the client) moves on its own.
    if (!joinRequested_) return;
    joinRequested_ = false;
    StartSequence(MoveToMatch());
}

Sequence gx_Lobby::MoveToMatch() {
    while (!Client().InRoom())
        co_await NextFrame();
    const std::string level =
        PropertyValues::String(Client().RoomProperties(), PropertiesKeys::SceneNameKey).value_or("");
    // The map name comes from the room, which another build may have created, so it is looked up
    // before it is loaded.
    gx_GameData* data = gx_GameData::Instance();
    const bool known =
        data != nullptr && std::any_of(data->AllScenes.begin(), data->AllScenes.end(),
                                       [&](const SceneInfo& s) { return s.RealSceneName == level; });
    if (!known) {
        Debug::LogError("The room's map \"" + level +
                        "\" is not one of this build's maps; leaving the room.");
        // The room is given up as well; otherwise the player would stand in the main menu while
        // still a member of it.
        Client().LeaveRoom();
        RoomFailed("enter", net::ReturnCode::InvalidRequest);
        co_return;
    }
    // Paused before the load, so that messages for the match wait instead of reaching a scene that
    // has no objects for them yet.
    Client().SetMessageQueueRunning(false);
    co_await SceneManager::LoadSceneAsync(level);
}

// ---------------------------------------------------------------------------------------------------------
// Windows and fades

void gx_Lobby::ChangeWindow(int id) {
    // -1 matches no position, so one window alone is opened.
    ChangeWindow(id, -1);
}

// Shows the named windows and hides the rest, except that kKeptWindow stays as it was unless id is
// 8. ChangeWindow(3) shows 3, leaves 1 alone and hides 0, 2 and 4 upwards; ChangeWindow(8) hides 1
// too.
void gx_Lobby::ChangeWindow(int id, int id2) {
    StartLobbyFade(3.0f);
    for (int i = 0; i < static_cast<int>(MenusUI.size()); ++i) {
        const Ref<GameObject>& window = MenusUI[static_cast<size_t>(i)];
        if (i == id || i == id2)
            Show(window, true);
        else if (i != kKeptWindow || id == 8)
            Show(window, false);
    }
}

void gx_Lobby::ChangeOptionsWindow(int id) {
    for (int i = 0; i < static_cast<int>(OptionsWindows.size()); ++i)
        Show(OptionsWindows[static_cast<size_t>(i)], i == id);
}

void gx_Lobby::OnChangeClass(int c) {
    // Engineer is taken as the last class; a class added after it in the enum would be refused
    // until this bound moves.
    if (c < 0 || c > static_cast<int>(PlayerClass::Engineer)) {
        Debug::LogWarning(Format("There is no class {0}", c));
        return;
    }
    for (int i = 0; i < static_cast<int>(ClassButtons.size()); ++i)
        if (Button* b = ClassButtons[static_cast<size_t>(i)].get()) b->interactable = i != c;
    PlayerProperties::SavePlayerClass(static_cast<PlayerClass>(c));
}

void gx_Lobby::CloseKickMessage() {
    Show(KickMessageUI, false);
    Show(MaxPingMessageUI, false);
    Show(PingKickMessageUI, false);
    // The idle-kick panel has the same button; without this it could never be closed.
    Show(AFKKickMessageUI, false);
}

void gx_Lobby::ClosePasswordPanel() {
    Show(PasswordUI, false);
    // Forgotten here, so the next list update does not attach the panel's question to a new row.
    checkingRoom = Ref<gx_RoomInfo>();
}

void gx_Lobby::Show(const Ref<GameObject>& go, bool show) {
    if (GameObject* g = go.get(); g != nullptr && g->activeSelf() != show) g->SetActive(show);
}

void gx_Lobby::ShowLoading(bool autoHide) {
    // The earlier sequence has to stop first: its hiding step could otherwise take down a screen
    // that was put up after it. One started at 0 would hide at 2.5 seconds, even if a new
    // connection began at 2.
    if (loading_) StopSequence(loading_);
    loading_ = StartSequence(ShowLoadingScreen(autoHide, 2.0f));
}

Sequence gx_Lobby::ShowLoadingScreen(bool autoHide, float showTime) {
    CanvasGroup* screen = LoadingScreen.get();
    if (screen == nullptr) co_return;
    screen->alpha = 1;
    screen->gameObject().SetActive(true);
    // Without autoHide the screen stays until a later ShowLoading replaces this sequence.
    if (!autoHide) co_return;
    co_await WaitForSeconds(showTime);
    float timer = 1.0f;
    while (timer > 0) {
        // At twice the frame time the fade takes half a second. The reference is read anew after
        // each wait, as the screen may be destroyed in between.
        timer -= Time::deltaTime() * 2;
        if (CanvasGroup* s = LoadingScreen.get()) s->alpha = std::clamp(timer, 0.0f, 1.0f);
        co_await NextFrame();
    }
    if (CanvasGroup* s = LoadingScreen.get()) s->gameObject().SetActive(false);
}

void gx_Lobby::StartLobbyFade(float target) {
    if (!CanvasAlpha) return;
    if (lobbyFade_) StopSequence(lobbyFade_);
    lobbyFade_ = StartSequence(FadeLobby(target));
}

Sequence gx_Lobby::FadeLobby(float target) {
    if (CanvasGroup* group = CanvasAlpha.get()) group->alpha = 0;
    while (true) {
        CanvasGroup* group = CanvasAlpha.get();
        if (group == nullptr) co_return;
        // Alpha gains 2 per second, so 0 to 1 takes half a second; the targets passed in this code
        // are above 1, and the fade ends at 1 for each of them.
        group->alpha = std::min(1.0f, group->alpha + Time::deltaTime() * 2);
        // The alpha shows at most 1; the target only sets how long the fade runs.
        if (group->alpha >= std::min(1.0f, target)) co_return;
        co_await NextFrame();
    }
}

Sequence gx_Lobby::MusicFade(bool up) {
    while (true) {
        AudioSource* source = BackSource.get();
        if (source == nullptr) co_return;
        if (up) {
            if (!source->isPlaying()) source->Play();
            // Rising at 0.01 per second, a BackgroundVolume of 0.3 is reached after 30 seconds;
            // fading out at 0.5 per second takes 0.6. BackgroundVolume is read each frame, so a
            // change made meanwhile moves the goal.
            source->volume = std::min(BackgroundVolume, source->volume + 0.01f * Time::deltaTime());
            if (source->volume >= BackgroundVolume) co_return;
        } else {
            source->volume = std::max(0.0f, source->volume - 0.5f * Time::deltaTime());
            if (source->volume <= 0) co_return;
        }
        co_await NextFrame();
    }
}

}  // namespace kora
