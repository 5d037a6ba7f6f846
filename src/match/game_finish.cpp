/*
 * Works out the local player's end-of-match result, shows it and takes the player back to the
 * lobby. CollectData gathers kills, deaths, score, headshots and played time, derives bonuses,
 * total and coins, keeps them in figures, writes the labels and hands over the coins. Show neither
 * calculates nor refreshes the labels, so CollectData has to run before it for the panel to be up
 * to date. Show also starts a 60 second timer that ends in GoToLobby, the same exit the button
 * uses.
 */
#include "match/game_finish.h"

#include <cmath>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/player_properties.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/room_settings.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_GameFinish) {
    d.Field("PlayerNameText", &gx_GameFinish::PlayerNameText);
    d.Field("KillsText", &gx_GameFinish::KillsText);
    d.Field("DeathsText", &gx_GameFinish::DeathsText);
    d.Field("ScoreText", &gx_GameFinish::ScoreText);
    d.Field("KDRText", &gx_GameFinish::KDRText);
    d.Field("TimePlayedText", &gx_GameFinish::TimePlayedText);
    d.Field("WinScoreText", &gx_GameFinish::WinScoreText);
    d.Field("HeadshotsText", &gx_GameFinish::HeadshotsText);
    d.Field("TotalScoreText", &gx_GameFinish::TotalScoreText);
    d.Field("CoinsText", &gx_GameFinish::CoinsText);
    d.Field("Content", &gx_GameFinish::Content);
    d.Field("DrawText", &gx_GameFinish::DrawText);
}

KORA_UI_METHOD(gx_GameFinish, GoToLobby);

namespace {

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char can hold.
std::string Upper(std::string_view in) {
    std::string s(in);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Set(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

}  // namespace

gx_GameFinish* gx_GameFinish::Instance() {
    return FindMatchInstance<gx_GameFinish>();
}

void gx_GameFinish::Awake() {
    if (GameObject* content = Content.get()) content->SetActive(false);
}

// Integer ratio, so the fraction is dropped: 7 kills and 2 deaths give 3. Without kills the result
// is the negated death count (0 and 3 give -3), and without deaths it is the kill count, which
// also avoids dividing by zero.
int gx_GameFinish::Kdr(int kills, int deaths) {
    if (kills <= 0) return -deaths;
    return deaths >= 1 ? kills / deaths : kills;
}

// Whole coins only: a total of 2500 at 1000 points per coin gives 2. The check on coinScoreValue
// also keeps a zero setting from dividing by zero.
int gx_GameFinish::Coins(int total, int coinScoreValue) {
    if (total > 0 && coinScoreValue > 0 && total > coinScoreValue) return total / coinScoreValue;
    return 0;
}

// Minutes are not wrapped into hours: 125 gives 02:05 and 3725 gives 62:05.
std::string gx_GameFinish::TimePlayedClock(int seconds) {
    return Format("{0:00}:{1:00}", seconds / 60, seconds % 60);
}

void gx_GameFinish::CollectData() {
    gx_GameData* data = gx_GameData::Instance();
    gx_GameManager* manager = gx_GameManager::Instance();
    gx_RoomSettings* settings = gx_RoomSettings::Instance();
    // Without the game data there are no reward rates, so figures and labels keep their earlier
    // contents.
    if (data == nullptr) return;
    const net::Player local = net::NetworkClient::Get().LocalPlayer();
    Figures f;
    f.kills = PlayerProperties::GetKills(local);
    f.deaths = PlayerProperties::GetDeaths(local);
    f.score = PlayerProperties::GetPlayerScore(local);
    f.headshots = manager != nullptr ? manager->Headshots : 0;
    f.kdr = Kdr(f.kills, f.deaths);
    f.timePlayed = manager != nullptr ? static_cast<int>(std::lround(manager->PlayedTime())) : 0;
    f.timeScore = data->ScoreReward.ScorePerTimePlayed * f.timePlayed;
    f.headshotScore = data->ScoreReward.ScorePerHeadShot * f.headshots;
    const bool tie = settings != nullptr && settings->IsTie();
    if (settings != nullptr && !tie) {
        bool won = false;
        if (settings->m_GameMode == GameMode::FFA) {
            won = settings->GetWinnerName() == LocalName();
        } else {
            const Team team = manager != nullptr ? manager->LocalPlayerTeam : Team::None;
            // Team_1 is Delta's score and Team_2 is Recon's. A player on neither team gets no win
            // bonus.
            won = (settings->Team_1_Score > settings->Team_2_Score && team == Team::Delta) ||
                  (settings->Team_2_Score > settings->Team_1_Score && team == Team::Recon);
        }
        f.winScore = won ? data->ScoreReward.ScoreForWinMatch : 0;
    }
    // headshotScore is left out because f.score is taken to contain it already. With a score of
    // 500 and 3 headshots at 50, the score label shows 350, the headshot label +150, and the total
    // counts 500 once.
    f.total = f.timeScore + f.score + f.winScore;
    f.coins = Coins(f.total, data->VirtualCoins.CoinScoreValue);
    figures = f;

    Set(PlayerNameText, LocalName());
    Set(KillsText, Format("{0}: <b>{1}</b>", Upper(gx_GameTexts::Kills), f.kills));
    Set(DeathsText, Format("{0}: <b>{1}</b>", Upper(gx_GameTexts::Deaths), f.deaths));
    Set(ScoreText, Format("{0}: <b>{1}</b>", Upper(gx_GameTexts::Score), f.score - f.headshotScore));
    Set(WinScoreText, tie ? DrawText : Format(gx_GameTexts::WinMatch, f.winScore));
    Set(KDRText, Format("{0}\n<size=10>KDR</size>", f.kdr));
    Set(TimePlayedText, Format("{0} <b>{1}</b> +{2}", Upper(gx_GameTexts::TimePlayed),
                               TimePlayedClock(f.timePlayed), f.timeScore));
    Set(HeadshotsText,
        Format("{0} <b>{1}</b> +{2}", Upper(gx_GameTexts::HeadShot), f.headshots, f.headshotScore));
    Set(TotalScoreText, Format("{0}\n<size=9>{1}</size>", f.total, Upper(gx_GameTexts::TotalScore)));
    Set(CoinsText, Format("+{0}\n<size=9>COINS</size>", f.coins));
    // Runs on each call that earns coins, so CollectData is not a mere label refresh: calling it
    // again passes the coins on again.
    if (f.coins > 0) data->VirtualCoins.SetCoins(f.coins, LocalName());
}

void gx_GameFinish::Show() {
    // Advertising is not part of this build; the screen shows without it.
    if (GameObject* content = Content.get()) content->SetActive(true);
    Invoke("AutoLeave", 60.0f, [this] { AutoLeave(); });
}

void gx_GameFinish::AutoLeave() {
    GoToLobby();
}

void gx_GameFinish::GoToLobby() {
    // Drops the pending AutoLeave, so leaving by the button does not trigger a second exit when
    // the 60 seconds are up.
    CancelInvoke();
    if (isConnected()) {
        net::NetworkClient::Get().LeaveRoom();
    } else if (gx_GameData* data = gx_GameData::Instance()) {
        // With no connection there is no room to leave, so the menu scene is loaded directly.
        SceneManager::LoadScene(data->MainMenuScene);
    }
}

}  // namespace kora
