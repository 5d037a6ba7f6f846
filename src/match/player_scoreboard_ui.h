#pragma once
// One row of the scoreboard: a player's (found again by actor number) or a bot's (by name) kills, deaths
// and score, and the master's kick button for another player.
#include <optional>
#include <string>

#include "core/match_types.h"
#include "match/bot_statistics.h"
#include "platform/engine/component.h"
#include "platform/net/player.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_UIReferences;

class gx_PlayerScoreboardUI : public Component {
  public:
    Ref<Text> NameText;
    Ref<Text> KillsText;
    Ref<Text> DeathsText;
    Ref<Text> ScoreText;
    Ref<GameObject> KickButton;
    Ref<Image> BackgroundImage;
    net::Player cachePlayer;  // none for a bot row
    std::optional<BotsStats> Bot;
    Ref<gx_UIReferences> UIReference;
    Team InitTeam = Team::None;

    // The key a row is named by: the nickname followed by the actor number, or the bot's name.
    static std::string RowKey(const net::Player& player);

    void Init(net::Player player, gx_UIReferences* uir, const BotsStats* bot);
    void InitBot();
    // False when the row went away (the player changed team).
    bool Refresh();
    void Kick();
    void OnClick();
    void Destroy();
    int GetScore() const;
    Team GetTeam() const { return InitTeam; }
    bool isBot() const { return Bot.has_value(); }

  private:
    void WriteFigures();
};

}  // namespace kora
