// The in-room scoreboard lists the bot manager's table: a row per bot under its team, on the master and on
// a follower alike, with the table's figures; a bot whose seat a player takes loses its row.
#include <gtest/gtest.h>

#include <map>

#include "bots_fixture.h"
#include "match/player_scoreboard_ui.h"
#include "match/ui_references.h"
#include "platform/engine/engine.h"

namespace kora::test {
namespace {

// The bot rows shown on client i: name -> {team, "kills deaths score"}.
std::map<std::string, std::pair<Team, std::string>> BotRows(MatchCluster& c, int i) {
    std::map<std::string, std::pair<Team, std::string>> rows;
    c.With(i, [&] {
        gx_UIReferences& hud = c.hud(i);
        for (const Ref<GameObject>* panel : {&hud.Team1Panel, &hud.Team2Panel}) {
            if (panel->get() == nullptr) continue;
            const Team team = panel == &hud.Team1Panel ? Team::Delta : Team::Recon;
            for (Transform* child : (*panel)->transform().children()) {
                if (child->gameObject().destroyRequested()) continue;
                auto* row = child->gameObject().GetComponent<gx_PlayerScoreboardUI>();
                if (row == nullptr || !row->isBot()) continue;
                rows[row->NameText->text] = {
                    team, row->KillsText->text + " " + row->DeathsText->text + " " + row->ScoreText->text};
            }
        }
    });
    return rows;
}

// The rows the table asks for, from client i's copy of it.
std::map<std::string, std::pair<Team, std::string>> TableRows(MatchCluster& c, int i) {
    std::map<std::string, std::pair<Team, std::string>> rows;
    for (const auto& r : Manager(c, i).BotsStatistics)
        rows[r->Name] = {r->Team, std::to_string(r->Kills) + " " + std::to_string(r->Deaths) + " " +
                                      std::to_string(r->Score)};
    return rows;
}

TEST(BotScoreboard, ATwoPlayerRoomListsEveryBotOnEveryClient) {
    MatchCluster c(2);
    RoomSetup setup;
    setup.withBots = true;
    setup.timeRoom = 30;
    ASSERT_TRUE(c.StartAll(setup));
    c.StepSeconds(2);
    const auto before = TableRows(c, 0);
    ASSERT_EQ(before.size(), 8u) << "eight seats, no player in a team yet";
    for (int i : {0, 1})
        EXPECT_EQ(BotRows(c, i), before) << "client " << i;

    // Each player takes a bot's seat in its team: those bots leave the table and their rows go.
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.StepSeconds(3);
    const auto seated = TableRows(c, 0);
    EXPECT_EQ(seated.size(), 6u);
    for (int i : {0, 1})
        EXPECT_EQ(BotRows(c, i), seated) << "client " << i;

    // The figures follow the table as the bots fight the round out.
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish; }, 3000));
    c.StepSeconds(2);
    const auto end = TableRows(c, 0);
    int fought = 0;
    for (const auto& [name, row] : end)
        fought += row.second != "0 0 0";
    EXPECT_GT(fought, 0);
    for (int i : {0, 1})
        EXPECT_EQ(BotRows(c, i), end) << "client " << i;
}

}  // namespace
}  // namespace kora::test
