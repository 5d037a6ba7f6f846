/*
 * Turns the records of a match into text: one outcome line, then a line for each record in the
 * order given, then a line for each bot. The outcome and the bots come from the first record
 * alone, and an empty list gives no lines.
 */
#include "match_summary.h"

#include <cmath>

#include "core/game_texts.h"
#include "match/game_finish.h"
#include "platform/engine/string_format.h"

namespace kora {

std::vector<std::string> MatchSummary::Lines(const std::string& mode, const std::vector<MatchResult>& results,
                                             const std::string& team1Name, const std::string& team2Name) {
    std::vector<std::string> lines;
    if (results.empty()) return lines;
    // The first player's screen speaks for the match: every client decides the outcome from the same
    // room and player properties.
    const MatchResult& first = results.front();
    // The game's own no-winner text counts as a tie too, or it would be printed as the name of a
    // winner.
    const bool tie = first.winner.empty() || first.winner == gx_GameTexts::NoOneWonName;
    std::string outcome = tie ? "no winner (tie)" : first.winner + " won";
    // The scores stand between the names: Red with 3 and Blue with 5 give ", Red 3 : 5 Blue".
    if (mode != "FFA")
        outcome += Format(", {0} {1} : {2} {3}", team1Name, first.team1Score, first.team2Score, team2Name);
    lines.push_back("Match over: " + outcome);
    for (const MatchResult& r : results) {
        // The distance is rounded to whole metres, so 12.5 prints as 13.
        lines.push_back(Format(
            "  {0} ({1}): kills {2}, deaths {3}, score {4}, time {5}, total {6}, coins {7}, walked {8} m",
            r.player, r.team, r.kills, r.deaths, r.score, gx_GameFinish::TimePlayedClock(r.timePlayed),
            r.total, r.coins, static_cast<int>(std::lround(r.walked))));
    }
    for (const MatchResult::BotRow& b : first.bots)
        lines.push_back(Format("  bot {0} ({1}): kills {2}, deaths {3}, score {4}", b.name, b.team, b.kills,
                               b.deaths, b.score));
    return lines;
}

}  // namespace kora
