#pragma once
// The room's options as the match reads them at scene start, the local mirror of the team scores, the
// kill-limit check and the winner's name.
#include <optional>
#include <string>

#include "core/managed_behaviour.h"

namespace kora {

class gx_RoomMenu;
class gx_RoundTime;
class gx_UIReferences;

class gx_RoomSettings : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_RoomSettings)
    static gx_RoomSettings* Instance();

    int Team_1_Score = 0;
    int Team_2_Score = 0;
    int MaxKills = 0;
    GameMode m_GameMode = GameMode::FFA;
    Ref<gx_RoomMenu> RoomMenu;
    Ref<gx_RoundTime> TimeManager;
    Ref<gx_UIReferences> UIReferences;

    // The master zeroes the team scores; every client resets its own team and counters.
    void ResetRoom();
    void GetRoomInfo();
    void CheckScore();
    // Nobody leads: equal team scores, or in a free-for-all equal kills of the first two players.
    bool IsTie();
    // The winning team or player; the UI text for no one on a tie.
    std::string GetWinnerName();
    // The leading bot's name when its kills reach the kill limit.
    std::optional<std::string> LeadingBotAtLimit() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void OnRoomPropertiesUpdate(const net::ValueTable& changed);
    // The room's "GamePerRounds" as a round style; a value outside the styles plays a single match.
    static RoundStyle RoomRoundStyle(const net::ValueTable& props);
    // Copies the team scores `props` carries into the mirrors and shows both.
    void MirrorTeamScores(const net::ValueTable& props);
    void OnPlayerPropertiesUpdate(const net::ValueTable& changed);
    bool ready_ = false;
    std::string shownStar_;  // the leader on the label, rewritten only when it changes
    bool starShown_ = false;
};

}  // namespace kora
