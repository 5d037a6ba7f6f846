// The HUD's set-up and its menu: panels, team join, class, suicide, leaving, spectator mode and the ping
// limit. Labels and notices are in ui_references_labels.cpp, the scoreboard in ui_references_scoreboard.cpp.
#include "match/ui_references.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_game.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/player_scoreboard_ui.h"
#include "match/player_ui_bank.h"
#include "match/room_menu.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

// The strings identify the fields to the registry separately from the C++ members, so renaming a
// member does not change its key. Running state such as State, inTeam and ChangeTeamTimes is not
// registered.
KORA_COMPONENT(gx_UIReferences) {
    d.Field("TimeText", &gx_UIReferences::TimeText);
    d.Field("Team1ScoreText", &gx_UIReferences::Team1ScoreText);
    d.Field("Team2ScoreText", &gx_UIReferences::Team2ScoreText);
    d.Field("FFAScoreText", &gx_UIReferences::FFAScoreText);
    d.Field("WaitingPlayersText", &gx_UIReferences::WaitingPlayersText);
    d.Field("FinalUI", &gx_UIReferences::FinalUI);
    d.Field("FinalUIText", &gx_UIReferences::FinalUIText);
    d.Field("FinalWinnerText", &gx_UIReferences::FinalWinnerText);
    d.Field("FinalCountText", &gx_UIReferences::FinalCountText);
    d.Field("Crosshair", &gx_UIReferences::Crosshair);
    d.Field("FinalFadeAlpha", &gx_UIReferences::FinalFadeAlpha);
    d.Field("SpawnProtectionText", &gx_UIReferences::SpawnProtectionText);
    d.Field("KillCamPanel", &gx_UIReferences::KillCamPanel);
    d.Field("RespawnCountText", &gx_UIReferences::RespawnCountText);
    d.Field("JumpLadder", &gx_UIReferences::JumpLadder);
    d.Field("Team1Panel", &gx_UIReferences::Team1Panel);
    d.Field("Team2Panel", &gx_UIReferences::Team2Panel);
    d.Field("TeamFFAPanel", &gx_UIReferences::TeamFFAPanel);
    d.Field("PlayerScoreboardTemplate", &gx_UIReferences::PlayerScoreboardTemplate);
    d.Field("Team1UI", &gx_UIReferences::Team1UI);
    d.Field("Team2UI", &gx_UIReferences::Team2UI);
    d.Field("TDMScoreboardsRoot", &gx_UIReferences::TDMScoreboardsRoot);
    d.Field("FFAScoreboardRoot", &gx_UIReferences::FFAScoreboardRoot);
    d.Field("ScoreboardUI", &gx_UIReferences::ScoreboardUI);
    d.Field("JoinBusttons", &gx_UIReferences::JoinBusttons);
    d.Field("OptionsUI", &gx_UIReferences::OptionsUI);
    d.Field("LeftNotifierPanel", &gx_UIReferences::LeftNotifierPanel);
    d.Field("LeftNotifierTemplate", &gx_UIReferences::LeftNotifierTemplate);
    d.Field("ScoreBoardPopUp", &gx_UIReferences::ScoreBoardPopUp);
    d.Field("FFAJoinButton", &gx_UIReferences::FFAJoinButton);
    d.Field("TDMJoinButton", &gx_UIReferences::TDMJoinButton);
    d.Field("BottonMenu", &gx_UIReferences::BottonMenu);
    d.Field("TopMenu", &gx_UIReferences::TopMenu);
    d.Field("ClassButtonUI", &gx_UIReferences::ClassButtonUI);
    d.Field("SuicideButton", &gx_UIReferences::SuicideButton);
    d.Field("AutoTeamUI", &gx_UIReferences::AutoTeamUI);
    d.Field("SpectatorUI", &gx_UIReferences::SpectatorUI);
    d.Field("SpectatorButton", &gx_UIReferences::SpectatorButton);
    d.Field("BlackScreen", &gx_UIReferences::BlackScreen);
    d.Field("PingUI", &gx_UIReferences::PingUI);
    d.Field("FrameRateUI", &gx_UIReferences::FrameRateUI);
    d.Field("LeaveComfirmUI", &gx_UIReferences::LeaveComfirmUI);
    d.Field("ButtonsClassPlay", &gx_UIReferences::ButtonsClassPlay);
    d.Field("ChangeTeamButton", &gx_UIReferences::ChangeTeamButton);
    d.Field("ChatInputField", &gx_UIReferences::ChatInputField);
    d.Field("ClassButtons", &gx_UIReferences::ClassButtons);
    d.Field("RoomNameText", &gx_UIReferences::RoomNameText);
    d.Field("GameModeText", &gx_UIReferences::GameModeText);
    d.Field("MaxPlayerText", &gx_UIReferences::MaxPlayerText);
    d.Field("MaxKillsText", &gx_UIReferences::MaxKillsText);
    d.Field("AFKText", &gx_UIReferences::AFKText);
    d.Field("Team1NameText", &gx_UIReferences::Team1NameText);
    d.Field("Team2NameText", &gx_UIReferences::Team2NameText);
    d.Field("SpectatorsCountText", &gx_UIReferences::SpectatorsCountText);
    d.Field("QualityDropdown", &gx_UIReferences::QualityDropdown);
    d.Field("AnisoDropdown", &gx_UIReferences::AnisoDropdown);
    d.Field("VolumeSlider", &gx_UIReferences::VolumeSlider);
    d.Field("SensitivitySlider", &gx_UIReferences::SensitivitySlider);
    d.Field("SensitivityAimSlider", &gx_UIReferences::SensitivityAimSlider);
    d.Field("FovSlider", &gx_UIReferences::FovSlider);
    d.Field("IMVToggle", &gx_UIReferences::IMVToggle);
    d.Field("IMHToggle", &gx_UIReferences::IMHToggle);
    d.Field("FrameRateToggle", &gx_UIReferences::FrameRateToggle);
    d.Field("MotionBlurToogle", &gx_UIReferences::MotionBlurToogle);
    d.Field("MuteVoiceToggle", &gx_UIReferences::MuteVoiceToggle);
    d.Field("PushToTalkToggle", &gx_UIReferences::PushToTalkToggle);
}
// These handlers are registered by method name for the UI. AutoTeam, ShowMenu and ShowScoreboard
// are not among them and are reached from code.
KORA_UI_METHOD(gx_UIReferences, Resume);
KORA_UI_METHOD(gx_UIReferences, ActiveOptions);
KORA_UI_METHOD(gx_UIReferences, ActiveScoreboard);
KORA_UI_METHOD(gx_UIReferences, JoinTeam);
KORA_UI_METHOD(gx_UIReferences, ActiveChangeTeam);
KORA_UI_METHOD(gx_UIReferences, ChangeClass);
KORA_UI_METHOD(gx_UIReferences, Suicide);
KORA_UI_METHOD(gx_UIReferences, LeftRoom);
KORA_UI_METHOD(gx_UIReferences, CancelLeave);
KORA_UI_METHOD(gx_UIReferences, SpectatorMode);
KORA_UI_METHOD(gx_UIReferences, OnPickUpClicked);

namespace {

// An empty reference is skipped silently, so callers can pass optional panels without checking
// them first.
void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

void SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

// Entries that are empty or carry no Graphic are passed over, and the rest still get the colour.
void Tint(const std::vector<Ref<GameObject>>& objects, Color colour) {
    for (const Ref<GameObject>& object : objects)
        if (GameObject* go = object.get())
            if (Graphic* graphic = go->GetComponent<Graphic>()) graphic->color = colour;
}

}  // namespace

gx_UIReferences* gx_UIReferences::Instance() {
    return FindMatchInstance<gx_UIReferences>();
}

// Looked up on first use and again whenever the cached reference has become empty. The result can
// still be null, so callers test it.
gx_PlayerUIBank* gx_UIReferences::PlayerUI() {
    if (gx_PlayerUIBank* bank = playerUI_.get()) return bank;
    playerUI_ = gameObject().GetComponentInChildren<gx_PlayerUIBank>(true);
    return playerUI_.get();
}

// Repeats the lookup if the menu was not available in Awake or OnEnable; callers must still handle
// null.
gx_RoomMenu* gx_UIReferences::Menu() {
    if (RoomMenu.get() == nullptr) RoomMenu = gx_RoomMenu::Instance();
    return RoomMenu.get();
}

// --- lifecycle ------------------------------------------------------------------------------------------

void gx_UIReferences::Awake() {
    // If the room is not ready, ready_ stays false and OnEnable returns at once, so no timer,
    // subscription or callback target is set up.
    if (!isRoomReady()) return;
    ready_ = true;
    net::NetworkClient::Get().AddCallbackTarget(this);
    // Remembers the registration so that the OnEnable following Awake does not add this object a
    // second time.
    registered_ = true;
    RoomMenu = gx_RoomMenu::Instance();
    GameManager = gx_GameManager::Instance();
    // Reads MaxRoomPing, which OnEnable needs to decide whether the ping check runs at all.
    GetRoomInfo();
}

void gx_UIReferences::OnEnable() {
    if (!ready_) return;
    // True only when re-enabled after OnDisable has taken the callback target away; the first
    // enable finds it registered by Awake.
    if (!registered_) {
        net::NetworkClient::Get().AddCallbackTarget(this);
        registered_ = true;
    }
    RoomMenu = gx_RoomMenu::Instance();
    if (!GameManager) GameManager = gx_GameManager::Instance();
    StartScoreboardTimer(1.0f);
    SetUpUI();
    // OnDisable leaves this timer in place, so it is cancelled here before being scheduled again;
    // otherwise re-enabling could run two checks side by side. A limit below 1 means no ping
    // check.
    CancelInvoke("CheckPing");
    if (MaxRoomPing >= 1) InvokeRepeating("CheckPing", 5.0f, 5.0f, [this] { CheckPing(); });
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { Show(KillCamPanel, false); });
    gx_EventHandler::OnPickUp().Add(this,
                                    [this](int amount) { AddLeftNotifier(Format("+{0} Health", amount)); });
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] {
        if (gx_PlayerUIBank* bank = PlayerUI()) Show(bank->PickUpUI, false);
        Show(JumpLadder, false);
    });
    // At round end the scoreboard comes up, and both sequences are stopped before the overlay is
    // made transparent, so neither keeps running over the final view.
    gx_EventHandler::OnRoundEnd().Add(this, [this] {
        Show(ScoreboardUI, true);
        StopSequence(fade_);
        StopSequence(respawn_);
        if (CanvasGroup* overlay = FinalFadeAlpha.get()) overlay->alpha = 0;
    });
}

void gx_UIReferences::OnDisable() {
    CancelInvoke("UpdateScoreboard");
    // Drops the four subscriptions made in OnEnable. Their lambdas capture this object, so they
    // must not outlive its enabled state, and leaving them would double the handlers on the next
    // enable.
    gx_EventHandler::RemoveOwner(this);
    // The flag is false when Awake stopped early, and then there is no registration to remove.
    if (registered_) {
        net::NetworkClient::Get().RemoveCallbackTarget(this);
        registered_ = false;
    }
}

void gx_UIReferences::GetRoomInfo() {
    net::NetworkClient& client = net::NetworkClient::Get();
    const GameMode mode = GetGameMode();
    SetText(RoomNameText, ToUpperInvariant(client.RoomName()));
    SetText(GameModeText, ToUpperInvariant(PlayerProperties::GetName(mode)));
    const int maxPlayers = client.RoomMaxPlayers();
    // With 8 places, FFA shows "1 VS 7" and a team mode "4 VS 4". The halves use integer division,
    // so 9 places also read "4 VS 4".
    SetText(MaxPlayerText, mode == GameMode::FFA ? Format("1 VS {0}", maxPlayers - 1)
                                                 : Format("{0} VS {1}", maxPlayers / 2, maxPlayers / 2));
    // The current limit serves as the fallback when the room does not define one.
    MaxRoomPing = PropertyValues::Int(client.RoomProperties(), PropertiesKeys::MaxPing, MaxRoomPing);
    if (const gx_GameData* data = gx_GameData::Instance()) {
        Tint(Team1UI, data->Team1Color);
        Tint(Team2UI, data->Team2Color);
    }
}

// Runs on each enable, not just the first, so it picks panels from inTeam and isPlaying instead of
// assuming a player who has just entered.
void gx_UIReferences::SetUpUI() {
    FinalFade(false, true, 1.0f);
    Show(ScoreboardUI, true);
    for (const Ref<GameObject>* hidden :
         {&OptionsUI, &SpectatorUI, &BlackScreen, &ChangeTeamButton, &ChatInputField, &ScoreBoardPopUp})
        Show(*hidden, false);
    if (gx_PlayerUIBank* bank = PlayerUI()) Show(bank->SpeakerIcon, false);
    const bool ffa = GetGameMode() == GameMode::FFA;
    // A player already in a team keeps the present scoreboard layout and is not offered the join
    // buttons again. Otherwise the mode decides which join buttons are hidden and which scoreboard
    // root is used.
    if (!inTeam) {
        if (ffa) {
            for (const Ref<GameObject>& button : TDMJoinButton)
                Show(button, false);
            Show(TDMScoreboardsRoot, false);
            Show(FFAScoreboardRoot, true);
        } else {
            Show(FFAJoinButton, false);
            Show(TDMScoreboardsRoot, true);
            Show(FFAScoreboardRoot, false);
        }
        Show(JoinBusttons, true);
    }
    gx_RoomMenu* menu = Menu();
    // A playing user gets the suicide button in place of the class buttons. Without a room menu
    // the player counts as not playing, and only in that case are the settings loaded.
    if (menu != nullptr && menu->isPlaying) {
        Show(SuicideButton, true);
        Show(ClassButtonUI, false);
    } else {
        Show(TopMenu, false);
        Show(SuicideButton, false);
        Show(ClassButtonUI, true);
        LoadSettings();
    }
    const gx_GameData* data = gx_GameData::Instance();
    // Missing game data is treated like disabled voice chat: both voice toggles are hidden.
    if (data == nullptr || !data->UseVoiceChat) {
        if (Toggle* t = MuteVoiceToggle.get()) t->gameObject().SetActive(false);
        if (Toggle* t = PushToTalkToggle.get()) t->gameObject().SetActive(false);
    }
    if (data != nullptr) {
        SetText(Team1NameText, ToUpperInvariant(data->Team1Name));
        SetText(Team2NameText, ToUpperInvariant(data->Team2Name));
    }
    // The kill limit comes from the room properties, so the label is left alone without a
    // connection; a room lacking the key shows "0 KILLS".
    if (isConnected())
        SetText(MaxKillsText,
                Format("{0} KILLS", PropertyValues::Int(net::NetworkClient::Get().RoomProperties(),
                                                        PropertiesKeys::RoomMaxKills, 0)));
}

// --- menu states ----------------------------------------------------------------------------------------

void gx_UIReferences::StartScoreboardTimer(float first) {
    // Cancelling first makes a repeated call restart the timer instead of adding a second one. The
    // first refresh comes after the given delay, later ones a second apart.
    CancelInvoke("UpdateScoreboard");
    InvokeRepeating("UpdateScoreboard", first, 1.0f, [this] { UpdateScoreboard(); });
}

// The comparison includes the limit because a first join that has spawned the player is counted as
// well. With a limit of 1, that join brings the count to 1 and a change is still offered; the
// change makes it 2 and the offer ends. Missing game data means no offer.
bool gx_UIReferences::CanOfferChangeTeam() {
    const gx_GameData* data = gx_GameData::Instance();
    return data != nullptr && data->CanChangeTeam && GetGameMode() != GameMode::FFA &&
           ChangeTeamTimes <= data->MaxChangeTeamTimes;
}

void gx_UIReferences::ShowMenu(bool active) {
    Show(ScoreboardUI, active);
    Show(BottonMenu, active);
    Show(TopMenu, active);
    // The join buttons are closed in both directions; opening the menu does not bring them back,
    // which is left to ActiveChangeTeam and SpectatorMode.
    Show(JoinBusttons, false);
    gx_RoomMenu* menu = Menu();
    // A missing room menu counts as no automatic team selection, so the other conditions alone
    // decide.
    if (CanOfferChangeTeam() && (menu == nullptr || !menu->AutoTeamSelection)) Show(ChangeTeamButton, true);
    if (active) {
        Show(SuicideButton, menu != nullptr && menu->isPlaying);
        // Refreshes at once because the timer's first tick is a second away, and the board would
        // show old rows until then.
        UpdateScoreboard();
        StartScoreboardTimer(1.0f);
    } else {
        // Options and the score pop-up can be open on top of the menu, so closing it has to hide
        // them separately.
        Show(OptionsUI, false);
        Show(ScoreBoardPopUp, false);
        CancelInvoke("UpdateScoreboard");
    }
    State = active ? RoomMenuState::Full : RoomMenuState::Hidde;
}

// Shows the scoreboard alone, without the top and bottom bars of the full menu. The refresh timer
// runs only while it is shown, and the first refresh comes after one second.
void gx_UIReferences::ShowScoreboard(bool active) {
    Show(ScoreboardUI, active);
    State = active ? RoomMenuState::Scoreboard : RoomMenuState::Hidde;
    if (active)
        StartScoreboardTimer(1.0f);
    else
        CancelInvoke("UpdateScoreboard");
}

void gx_UIReferences::Resume() {
    Cursor::SetVisible(false);
    Cursor::SetLockState(CursorLockMode::None);
    // Also stops the scoreboard timer and closes the options, so Resume only has to add the cursor
    // and the crosshair.
    ShowMenu(false);
    State = RoomMenuState::Hidde;
    ShowCrosshair(true);
    Show(ScoreBoardPopUp, false);
}

// Swaps panels within the open menu. Unlike ShowMenu it leaves the bars and the scoreboard timer
// alone, so the rows keep updating until ActiveScoreboard returns to them.
void gx_UIReferences::ActiveOptions() {
    Show(ScoreboardUI, false);
    Show(OptionsUI, true);
    State = RoomMenuState::Options;
    Show(ScoreBoardPopUp, false);
}

void gx_UIReferences::ActiveScoreboard() {
    Show(ScoreboardUI, true);
    Show(OptionsUI, false);
    State = RoomMenuState::Scoreboard;
}

// --- team join and change -------------------------------------------------------------------------------

void gx_UIReferences::JoinTeam(int id) {
    // The join itself goes first, because the Joined test further down depends on what it has
    // done.
    if (gx_RoomMenu* menu = Menu()) menu->JoinTeam(id);
    for (const Ref<GameObject>* hidden : {&JoinBusttons, &ScoreboardUI, &BottonMenu, &ClassButtonUI,
                                          &AutoTeamUI, &SpectatorUI, &SpectatorButton})
        Show(*hidden, false);
    State = RoomMenuState::Hidde;
    // From here on SetUpUI no longer brings up the join buttons when the HUD is enabled again.
    inTeam = true;
    if (gx_RoomMenu* menu = Menu()) menu->SpectatorMode = false;
    Show(TopMenu, false);
    CancelInvoke("UpdateScoreboard");
    // The first spawn sets Joined, so the first join counts too.
    if (gx_GameManager::Shared().Joined) ++ChangeTeamTimes;
    // Checked after the count has been raised, so this join is included. If the limit is passed,
    // nothing is shown and the button stays hidden as ActiveChangeTeam left it.
    if (CanOfferChangeTeam()) Show(ChangeTeamButton, true);
}

// True only opens the automatic team panel. False closes it and leaves the HUD in the joined
// state, much as JoinTeam does, but without asking the room menu to join and without counting a
// team change.
void gx_UIReferences::AutoTeam(bool show) {
    Show(AutoTeamUI, show);
    if (show) return;
    for (const Ref<GameObject>* hidden :
         {&JoinBusttons, &ScoreboardUI, &BottonMenu, &ClassButtonUI, &SpectatorUI, &SpectatorButton})
        Show(*hidden, false);
    State = RoomMenuState::Hidde;
    inTeam = true;
    CancelInvoke("UpdateScoreboard");
}

// A change is offered outside FFA only, so the FFA button and scoreboard are hidden before the
// shared join panel opens. The change button goes away until JoinTeam decides whether to offer it
// again.
void gx_UIReferences::ActiveChangeTeam() {
    Show(FFAJoinButton, false);
    Show(FFAScoreboardRoot, false);
    Show(JoinBusttons, true);
    Show(ChangeTeamButton, false);
    Show(TopMenu, true);
}

// --- class, suicide, leaving, spectator -----------------------------------------------------------------

void gx_UIReferences::ChangeClass(int m_class) {
    gx_RoomMenu* menu = Menu();
    if (menu == nullptr) return;
    // The buttons are ordered for the player (Assault, Engineer, Recon, Support); the class values differ.
    static constexpr PlayerClass kByButton[] = {PlayerClass::Assault, PlayerClass::Engineer,
                                                PlayerClass::Recon, PlayerClass::Support};
    // Button 2 selects Recon through the table, not through the enum's own value. An index outside
    // 0 to 3 keeps the current class, which is still saved and marked below.
    if (m_class >= 0 && m_class < 4) menu->PlayerClass = kByButton[m_class];
    PlayerProperties::SavePlayerClass(menu->PlayerClass);
    OnChangeClass(menu->PlayerClass);
    menu->ChangeClass();
}

void gx_UIReferences::OnChangeClass(PlayerClass c) {
    // The buttons are first made clickable again, which releases the one chosen before; then the
    // button of the current class is disabled to mark it.
    for (const Ref<Button>& button : ClassButtons)
        if (Button* b = button.get()) b->interactable = true;
    // Indexed by class value, unlike the button numbers in ChangeClass, so ClassButtons must
    // follow the order of the enum. A value beyond the list marks nothing.
    const size_t marked = static_cast<size_t>(c);
    if (marked < ClassButtons.size())
        if (Button* b = ClassButtons[marked].get()) b->interactable = false;
}

// The menu is closed and the cursor shown even if no room menu is found to carry out the request.
void gx_UIReferences::Suicide() {
    if (gx_RoomMenu* menu = Menu()) menu->Suicide();
    Cursor::SetVisible(true);
    Cursor::SetLockState(CursorLockMode::None);
    ShowMenu(false);
}

void gx_UIReferences::LeftRoom(bool quit) {
    // Leaving takes two calls: false only opens the confirmation, with the cursor visible to
    // answer it, and true leaves the room. CancelLeave closes the question without leaving.
    if (!quit) {
        Cursor::SetVisible(true);
        Cursor::SetLockState(CursorLockMode::None);
        Show(LeaveComfirmUI, true);
        return;
    }
    // Covers the view before the leave request is sent, so the HUD is not seen while the room is
    // being left.
    Show(BlackScreen, true);
    Show(LeaveComfirmUI, false);
    net::NetworkClient::Get().LeaveRoom();
}

void gx_UIReferences::CancelLeave() {
    Cursor::SetVisible(false);
    Cursor::SetLockState(CursorLockMode::None);
    Show(LeaveComfirmUI, false);
}

// The spectator panel and the join panels exclude each other: leaving spectator mode brings back
// the join buttons, scoreboard, bottom menu and class buttons.
void gx_UIReferences::SpectatorMode(bool active) {
    if (gx_RoomMenu* menu = Menu()) menu->OnSpectator(active);
    Show(SpectatorUI, active);
    for (const Ref<GameObject>* shown : {&JoinBusttons, &ScoreboardUI, &BottonMenu, &ClassButtonUI})
        Show(*shown, !active);
}

// --- ping limit -----------------------------------------------------------------------------------------

void gx_UIReferences::CheckPing() {
    const int ping = net::NetworkClient::Get().GetPing();
    // The limit itself counts as too high: with a limit of 200, a ping of 199 clears the warning
    // and 200 raises it. A good reading also cancels a pending kick.
    if (ping < MaxRoomPing) {
        Show(PingUI, false);
        if (startKickingByPing) {
            CancelInvoke("StartPingKick");
            startKickingByPing = false;
        }
        return;
    }
    Show(PingUI, true);
    // A kick is already pending; scheduling another on each bad check would add further calls.
    if (startKickingByPing) return;
    // Checks come every 5 seconds, so about two more fall within these 11, and one reading below
    // the limit is enough to cancel the kick.
    Invoke("StartPingKick", 11.0f, [this] { StartPingKick(); });
    startKickingByPing = true;
}

void gx_UIReferences::StartPingKick() {
    // The network game is told of the ping kick before the room is left, while the client has not
    // yet asked to leave. If there is no such object, the client leaves all the same.
    if (gx_NetworkGame* game = gx_NetworkGame::Instance()) game->OnPingKick();
    Debug::Log(Format("Ping of {0} ms at or above the room's limit of {1} ms: leaving the room",
                      net::NetworkClient::Get().GetPing(), MaxRoomPing));
    net::NetworkClient::Get().LeaveRoom();
}

}  // namespace kora
