/*
 * Fills and maintains one scoreboard row for a player or a bot. Init decides which: a bot's record
 * is copied into Bot, otherwise the player is kept in cachePlayer, and the other methods branch on
 * whether Bot is set. Refresh rewrites the texts, or removes the row after a team change and
 * returns false, after which the caller must stop using it. Clicks go to the HUD's pop-up, and a
 * kick goes out as a network event.
 */
#include "match/player_scoreboard_ui.h"

#include "core/game_data.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_PlayerScoreboardUI) {
    d.Field("NameText", &gx_PlayerScoreboardUI::NameText);
    d.Field("KillsText", &gx_PlayerScoreboardUI::KillsText);
    d.Field("DeathsText", &gx_PlayerScoreboardUI::DeathsText);
    d.Field("ScoreText", &gx_PlayerScoreboardUI::ScoreText);
    d.Field("KickButton", &gx_PlayerScoreboardUI::KickButton);
}
KORA_UI_METHOD(gx_PlayerScoreboardUI, Kick);
KORA_UI_METHOD(gx_PlayerScoreboardUI, OnClick);

namespace {

void SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

// The nickname is the player's own input: escaped so markup in it reads literally; the role tag is ours.
std::string DisplayName(const net::Player& player) {
    const std::string nick = RichText::Escape(player.NickName());
    auto role = PropertyValues::String(player.CustomProperties(), PropertiesKeys::UserRole);
    // Without a role the nickname stands alone; with the role "Admin" the text is "<b>Admin</b> "
    // followed by the nickname.
    if (!role || role->empty()) return nick;
    return "<b>" + *role + "</b> " + nick;
}

}  // namespace

std::string gx_PlayerScoreboardUI::RowKey(const net::Player& player) {
    // The actor number keeps players with equal nicknames apart: "Max" as actor 7 becomes "Max7".
    return player.NickName() + std::to_string(player.ActorNumber());
}

void gx_PlayerScoreboardUI::Init(net::Player player, gx_UIReferences* uir, const BotsStats* bot) {
    UIReference = uir;
    BackgroundImage = GetComponent<Image>();
    // A bot record takes precedence: the player argument is then ignored and cachePlayer is not
    // set.
    if (bot != nullptr) {
        Bot = *bot;
        InitBot();
        return;
    }
    // Clears an earlier bot, since a leftover record would make the other methods treat this
    // player as one.
    Bot.reset();
    cachePlayer = player;
    gameObject().SetName(RowKey(player));
    if (player.IsLocal())
        if (Image* background = BackgroundImage.get()) background->color.a = 0.35f;
    // Remembered as the team this row was made for; Refresh compares the current team with it.
    InitTeam = PlayerProperties::GetPlayerTeam(player);
    WriteFigures();
}

void gx_PlayerScoreboardUI::WriteFigures() {
    SetText(NameText, DisplayName(cachePlayer));
    SetText(KillsText, std::to_string(PlayerProperties::GetKills(cachePlayer)));
    SetText(DeathsText, std::to_string(PlayerProperties::GetDeaths(cachePlayer)));
    SetText(ScoreText, std::to_string(PlayerProperties::GetPlayerScore(cachePlayer)));
    const net::NetworkClient& client = net::NetworkClient::Get();
    const gx_GameData* data = gx_GameData::Instance();
    // Worked out again on each refresh, so the button follows a change of master. It stays hidden
    // on the master's own row and when the game data is missing or forbids kicking.
    const bool kick =
        client.IsMasterClient() && !cachePlayer.IsLocal() && data != nullptr && data->MasterCanKickPlayers;
    if (GameObject* button = KickButton.get()) button->SetActive(kick);
}

void gx_PlayerScoreboardUI::InitBot() {
    if (!Bot) return;
    gameObject().SetName(Bot->Name);
    SetText(NameText, RichText::Escape(Bot->Name));
    SetText(KillsText, std::to_string(Bot->Kills));
    SetText(DeathsText, std::to_string(Bot->Deaths));
    SetText(ScoreText, std::to_string(Bot->Score));
    // Taken over on each refresh, so a bot's team change keeps the row, unlike a player's.
    InitTeam = Bot->Team;
    if (GameObject* button = KickButton.get()) button->SetActive(false);
}

bool gx_PlayerScoreboardUI::Refresh() {
    if (Bot) {
        InitBot();
        return true;
    }
    if (PlayerProperties::GetPlayerTeam(cachePlayer) != InitTeam) {
        // The next refresh makes a new row under the other team's panel.
        Destroy();
        return false;
    }
    WriteFigures();
    return true;
}

void gx_PlayerScoreboardUI::Kick() {
    net::NetworkClient& client = net::NetworkClient::Get();
    // Checked again on the click, because the master may have changed since the button was last
    // updated.
    if (!client.IsMasterClient() || Bot || !cachePlayer.IsValid()) return;
    net::RaiseEventOptions options;
    // Addressed to the kicked player alone; the event carries no data.
    options.targetActors = {cachePlayer.ActorNumber()};
    client.RaiseEvent(PropertiesKeys::KickPlayerEvent, net::Value(), options);
}

void gx_PlayerScoreboardUI::OnClick() {
    if (Bot || !cachePlayer.IsValid() || cachePlayer.IsLocal()) return;
    if (gx_UIReferences* hud = UIReference.get()) hud->OpenScoreboardPopUp(true, cachePlayer);
}

void gx_PlayerScoreboardUI::Destroy() {
    // The HUD drops its entry before the object goes, so it does not keep a destroyed row.
    if (gx_UIReferences* hud = UIReference.get()) hud->ForgetRow(*this);
    // The qualifier is needed: inside this class a plain Destroy names the member function.
    kora::Destroy(&gameObject());
}

int gx_PlayerScoreboardUI::GetScore() const {
    if (Bot) return Bot->Score;
    return PlayerProperties::GetPlayerScore(cachePlayer);
}

}  // namespace kora
