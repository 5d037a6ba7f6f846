#pragma once
// The result screen of a single-match room: the local player's figures, score bonuses and earned coins.
#include <string>

#include "core/network_helper.h"
#include "platform/ui/text.h"

namespace kora {

class gx_GameFinish : public gx_NetworkHelper {
  public:
    static gx_GameFinish* Instance();

    Ref<Text> PlayerNameText, KillsText, DeathsText, ScoreText, KDRText, TimePlayedText, WinScoreText,
        HeadshotsText, TotalScoreText, CoinsText;
    Ref<GameObject> Content;
    // Shown in place of the win bonus when nobody won (a tie).
    std::string DrawText = "Draw: no one won the match";

    // The figures of the last CollectData.
    struct Figures {
        int kills = 0, deaths = 0, score = 0, headshots = 0, kdr = 0, timePlayed = 0, timeScore = 0,
            headshotScore = 0, winScore = 0, total = 0, coins = 0;
    };
    Figures figures;

    static int Kdr(int kills, int deaths);
    static int Coins(int total, int coinScoreValue);
    static std::string TimePlayedClock(int seconds);

    void CollectData();
    void Show();
    void AutoLeave();
    void GoToLobby();

    void Awake() override;
};

}  // namespace kora
