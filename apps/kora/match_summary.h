#pragma once
// The end of a match in lines a player reads: who won (a team, a player, or nobody on a tie), the team scores
// in team modes, and each player's kills, deaths, score and coins, all as the result screens showed them.
#include <string>
#include <vector>

#include "match_job.h"

namespace kora {

class MatchSummary {
  public:
    // `results` in player order; empty when no result screen opened.
    static std::vector<std::string> Lines(const std::string& mode, const std::vector<MatchResult>& results,
                                          const std::string& team1Name, const std::string& team2Name);
};

}  // namespace kora
