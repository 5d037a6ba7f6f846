/*
 * Brings the room's options into the match, mirrors the team scores and ends the round when the
 * kill limit is reached. Awake resets the scores and counters, reads the options and then fills
 * the mirrors; later property updates keep them current and lead to CheckScore. In a free-for-all
 * the ranking comes from the room menu's sorted player list, with bots checked separately through
 * their roster. IsTie and GetWinnerName read the same state to decide the result.
 */
#include "match/room_settings.h"

#include <vector>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "lobby/player_settings.h"
#include "match/bot_roster.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/player_ui_bank.h"
#include "match/room_menu.h"
#include "match/round_time.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"
#include "platform/media/quality_settings.h"
#include "platform/net/network_client.h"
#include "platform/ui/rich_text.h"

namespace kora {

KORA_COMPONENT(gx_RoomSettings) {
    d.Field("MaxKills", &gx_RoomSettings::MaxKills);
}

gx_RoomSettings* gx_RoomSettings::Instance() {
    return FindMatchInstance<gx_RoomSettings>();
}

void gx_RoomSettings::Awake() {
    if (!isRoomReady()) return;
    gx_ManagedBehaviour::Awake();
    ready_ = true;
    RoomMenu = GetComponent<gx_RoomMenu>();
    TimeManager = GetComponent<gx_RoundTime>();
    UIReferences = gx_UIReferences::Instance();
    // The order matters: the counters are reset first, then the options set up the mode and the
    // HUD bars, and the scores are mirrored last.
    ResetRoom();
    GetRoomInfo();
    // A joiner of a running match mirrors both scores now: later changes carry only the key that changed.
    MirrorTeamScores(net::NetworkClient::Get().RoomProperties());
}

void gx_RoomSettings::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_NetworkCallbacks::RoomPropertiesUpdate().Add(
        this, [this](const net::ValueTable& changed) { OnRoomPropertiesUpdate(changed); });
    gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(
        this,
        [this](const net::Player&, const net::ValueTable& changed) { OnPlayerPropertiesUpdate(changed); });
}

void gx_RoomSettings::OnPlayerPropertiesUpdate(const net::ValueTable& changed) {
    // A free-for-all kill changes only the killer's table: without this check a player reaching the kill
    // limit would not end the round.
    if (m_GameMode == GameMode::FFA && changed.count(std::string(PropertiesKeys::KillsKey))) CheckScore();
}

void gx_RoomSettings::OnDisable() {
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_RoomSettings::ResetRoom() {
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return;
    // The scores belong to the room, so one client writes them; someone joining a running match as
    // an ordinary client leaves them alone. The player table below is each client's own and is
    // reset by everyone.
    if (client.IsMasterClient())
        client.SetRoomProperties(
            {{std::string(PropertiesKeys::Team1Score), 0}, {std::string(PropertiesKeys::Team2Score), 0}});
    gx_GameData* data = gx_GameData::Instance();
    client.LocalPlayer().SetCustomProperties(
        {{std::string(PropertiesKeys::TeamKey), std::string("None")},
         {std::string(PropertiesKeys::KillsKey), 0},
         {std::string(PropertiesKeys::DeathsKey), 0},
         {std::string(PropertiesKeys::ScoreKey), 0},
         {std::string(PropertiesKeys::UserRole), data ? data->RolePrefix() : ""}});
}

void gx_RoomSettings::GetRoomInfo() {
    // Read first, because the match state, the score bars and later CheckScore and IsTie all
    // branch on it.
    m_GameMode = GetGameMode();
    gx_GameManager* manager = gx_GameManager::Instance();
    if (manager != nullptr) {
        // Team deathmatch and free-for-all go straight to the starting state, while capture the
        // flag is told to wait with a count of 2. Other modes leave the state as it is.
        if (m_GameMode == GameMode::TDM || m_GameMode == GameMode::FFA)
            manager->SetGameState(MatchState::Starting);
        else if (m_GameMode == GameMode::CTF)
            manager->WaitForPlayers(2);
    }
    if (gx_UIReferences* hud = UIReferences.get())
        if (gx_PlayerUIBank* bank = hud->PlayerUI()) {
            const bool twoTeams = m_GameMode == GameMode::TDM || m_GameMode == GameMode::CTF;
            const bool ffa = m_GameMode == GameMode::FFA;
            if (GameObject* bar = bank->TwoTeamsScoreboard.get()) bar->SetActive(twoTeams);
            if (GameObject* bar = bank->FFAScoreboard.get()) bar->SetActive(ffa);
            // The label is only ever hidden here, for modes that have neither score bar; in the
            // others its state is left untouched.
            if (GameObject* label = bank->MaxKillsUI.get(); label != nullptr && !twoTeams && !ffa)
                label->SetActive(false);
        }
    const net::ValueTable& props = net::NetworkClient::Get().RoomProperties();
    if (gx_RoundTime* clock = TimeManager.get()) clock->m_RoundStyle = RoomRoundStyle(props);
    if (gx_RoomMenu* menu = RoomMenu.get())
        menu->AutoTeamSelection = PropertyValues::Bool(props, PropertiesKeys::TeamSelectionKey, false);
    // The current MaxKills serves as the default, so the value set on the component survives when
    // the room carries no limit.
    MaxKills = PropertyValues::Int(props, PropertiesKeys::RoomMaxKills, MaxKills);
    // The stored quality, volume and filtering, checked as the lobby checks them.
    PlayerSettings::ApplyMatchStart();
}

RoundStyle gx_RoomSettings::RoomRoundStyle(const net::ValueTable& props) {
    const int value =
        PropertyValues::Int(props, PropertiesKeys::RoomRoundKey, static_cast<int>(RoundStyle::OneMacht));
    // NameOf doubles as the range check: a number with no name is not one of the styles, and
    // passing it on would give the clock a style it has no case for.
    if (!NameOf(static_cast<RoundStyle>(value)).empty()) return static_cast<RoundStyle>(value);
    Debug::LogWarning(Format("Room property \"{0}\" = {1} is no round style: a single match is played",
                             PropertiesKeys::RoomRoundKey, value));
    return RoundStyle::OneMacht;
}

void gx_RoomSettings::OnUpdate() {
    if (!ready_ || m_GameMode != GameMode::FFA) return;
    gx_UIReferences* hud = UIReferences.get();
    gx_RoomMenu* menu = RoomMenu.get();
    if (hud == nullptr || menu == nullptr) return;
    // starShown_ is needed besides the name: shownStar_ starts empty, so an empty PlayerStar would
    // otherwise look as if it were already on the label.
    if (starShown_ && shownStar_ == menu->PlayerStar) return;
    if (Text* label = hud->FFAScoreText.get()) {
        // Player names are free text, so they are escaped to keep markup in a name from being read
        // as formatting.
        label->text = Format(gx_GameTexts::PlayerStart, RichText::Escape(menu->PlayerStar));
        // Recorded only once a label exists, so a missing label is tried again on the next update.
        shownStar_ = menu->PlayerStar;
        starShown_ = true;
    }
}

void gx_RoomSettings::OnRoomPropertiesUpdate(const net::ValueTable& changed) {
    // The mirrors must be updated first, because CheckScore compares them and not the table that
    // just arrived.
    MirrorTeamScores(changed);
    CheckScore();
}

void gx_RoomSettings::MirrorTeamScores(const net::ValueTable& props) {
    // A missing key means unchanged, not zero. With mirrors at 4 and 3, an update carrying just a
    // first score of 5 leaves 5 and 3, and both labels are written from the mirrors.
    if (props.count(std::string(PropertiesKeys::Team1Score)))
        Team_1_Score = PlayerProperties::GetRoomScore(props, Team::Delta);
    if (props.count(std::string(PropertiesKeys::Team2Score)))
        Team_2_Score = PlayerProperties::GetRoomScore(props, Team::Recon);
    if (gx_UIReferences* hud = UIReferences.get()) {
        if (Text* t = hud->Team1ScoreText.get()) t->text = std::to_string(Team_1_Score);
        if (Text* t = hud->Team2ScoreText.get()) t->text = std::to_string(Team_2_Score);
    }
}

void gx_RoomSettings::CheckScore() {
    // A limit below 1 means no limit, so the round is then not ended from here; a limit of 0 would
    // otherwise be met at 0 kills.
    if (MaxKills < 1) return;
    gx_RoundTime* clock = TimeManager.get();
    if (clock == nullptr) return;
    if (m_GameMode == GameMode::FFA) {
        gx_RoomMenu* menu = RoomMenu.get();
        // Sorted at once instead of waiting for the menu's next update, so that the kill that
        // triggered this check is already counted in the ranking.
        if (menu != nullptr) menu->SortPlayersByKills();
        const net::Player top = menu != nullptr ? menu->GetPlayerStar() : net::Player();
        // Without a menu top is a default player, which the validity test rejects. The comparison
        // is >= so that a count that jumps past the limit still ends the round.
        if (top.IsValid() && PlayerProperties::GetKills(top) >= MaxKills) {
            clock->FinishRound("kill limit");
            return;
        }
        if (LeadingBotAtLimit()) clock->FinishRound("kill limit");
        return;
    }
    // Only captures raise a flag match's team scores.
    const char* reason = m_GameMode == GameMode::CTF ? "captures" : "kill limit";
    if (Team_1_Score >= MaxKills) clock->FinishRound(reason);
    if (Team_2_Score >= MaxKills) clock->FinishRound(reason);
}

// Empty in three cases: no limit, no roster or leading bot, or a leader still below the limit.
// With a limit of 20, a bot at 19 gives nothing and one at 20 gives its name.
std::optional<std::string> gx_RoomSettings::LeadingBotAtLimit() const {
    if (MaxKills < 1) return std::nullopt;
    const BotRoster* bots = BotRoster::Find();
    const auto leader = bots != nullptr ? bots->LeadingBot() : std::nullopt;
    if (!leader || leader->Kills < MaxKills) return std::nullopt;
    return leader->Name;
}

bool gx_RoomSettings::IsTie() {
    if (m_GameMode != GameMode::FFA) return Team_1_Score == Team_2_Score;
    gx_RoomMenu* menu = RoomMenu.get();
    if (menu == nullptr) return false;
    // Refreshes the order before comparing neighbours, and leaves PlayerStar current for
    // GetWinnerName, which relies on that.
    menu->SortPlayersByKills();
    const std::vector<net::Player>& sorted = menu->FFAPlayerSort;
    // Comparing the first two is enough because the list is in descending order: 7, 7, 3 is a tie
    // and 7, 5, 5 is not. A player alone in the room cannot tie. Bots are not part of this list.
    return sorted.size() >= 2 &&
           PlayerProperties::GetKills(sorted[0]) == PlayerProperties::GetKills(sorted[1]);
}

// The order of the tests decides the result: a bot at the limit, then a tie, then the leading
// player or team. The tie test must precede the last step, which assumes that someone leads.
std::string gx_RoomSettings::GetWinnerName() {
    // A bot at the kill limit ended a free-for-all: it wins whatever the players' standings.
    if (m_GameMode == GameMode::FFA)
        if (const auto bot = LeadingBotAtLimit()) return *bot;
    // Nobody wins a tie, a free-for-all that ends 0-0 included (the leader was then just the first player).
    if (IsTie()) return std::string(gx_GameTexts::NoOneWonName);
    if (m_GameMode == GameMode::FFA) {
        gx_RoomMenu* menu = RoomMenu.get();
        return menu != nullptr ? menu->PlayerStar : std::string();
    }
    gx_GameData* data = gx_GameData::Instance();
    // Equal scores were ruled out by IsTie, so failing this test means the second team is ahead.
    // The literal names stand in when there is no game data.
    if (Team_1_Score > Team_2_Score) return data != nullptr ? data->Team1Name : "Delta";
    return data != nullptr ? data->Team2Name : "Recon";
}

}  // namespace kora
