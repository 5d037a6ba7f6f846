// The match flow where players come late, wait without a team, tie, or take over as master.
#include <gtest/gtest.h>

#include "core/properties_keys.h"
#include "match_cluster.h"

namespace kora::test {
namespace {

std::string Label(const Ref<Text>& t) {
    return t ? t->text : "<no label>";
}

void SetTeamScores(MatchCluster& c, int writer, int delta, int recon) {
    c.With(writer, [&] {
        c.client(writer).SetRoomProperties({{std::string(PropertiesKeys::Team1Score), delta},
                                            {std::string(PropertiesKeys::Team2Score), recon}});
    });
}

void SetKills(MatchCluster& c, int i, int kills) {
    c.With(i, [&] {
        c.client(i).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::KillsKey), kills}});
    });
}

// A player still in the menu when a waiting match starts plays on the same clock: its round ends by time and
// a single match shows it the result screen.
TEST(WaitingGate, PlayerWithoutATeamWhenTheGateOpensGetsTheRoundClock) {
    RoomSetup setup;
    setup.mode = "CTF";
    setup.timeRoom = 12;
    MatchCluster c(3);
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.StepSeconds(3.5f);
    ASSERT_TRUE(c.clock(0).Initialized);
    EXPECT_TRUE(c.clock(2).Initialized);
    EXPECT_FLOAT_EQ(c.clock(2).m_Reference, c.clock(0).m_Reference);
    EXPECT_FALSE(c.gm(2).OurPlayer);  // nothing is spawned for a player without a team
    EXPECT_EQ(Label(c.hud(2).WaitingPlayersText), "");

    ASSERT_TRUE(c.StepUntil([&] { return c.clock(2).isFinish; }, 1000));
    gx_GameFinish* screen = c.Get<gx_GameFinish>(2);
    EXPECT_TRUE(c.StepUntil([&] { return screen->Content->activeSelf(); }, 700));
}

// A joiner reads both team scores at scene start: its labels, winner and win bonus match everyone's.
TEST(RoomSettings, LateJoinerMirrorsBothTeamScoresOfTheRoom) {
    RoomSetup setup;
    setup.maxKills = 4;
    MatchCluster c(3);
    ASSERT_TRUE(c.StartAll(setup, 2));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    SetTeamScores(c, 0, 3, 2);
    c.Step(10);

    ASSERT_TRUE(c.Enter(2, setup));
    c.LoadMap(2);
    c.Step(10);
    EXPECT_EQ(c.settings(2).Team_1_Score, 3);
    EXPECT_EQ(c.settings(2).Team_2_Score, 2);
    EXPECT_EQ(Label(c.hud(2).Team1ScoreText), "3");
    EXPECT_EQ(Label(c.hud(2).Team2ScoreText), "2");
    c.JoinTeam(2, 1);
    c.Step(5);

    c.With(1, [&] { c.client(1).SetRoomProperties({{std::string(PropertiesKeys::Team2Score), 3}}); });
    c.Step(10);
    EXPECT_EQ(c.With(2, [&] { return c.settings(2).GetWinnerName(); }), "No One");
    c.With(0, [&] { c.client(0).SetRoomProperties({{std::string(PropertiesKeys::Team1Score), 4}}); });
    c.Step(10);
    ASSERT_TRUE(c.clock(2).isFinish);
    EXPECT_EQ(Label(c.hud(2).FinalWinnerText), "DELTA WON THIS ROUND!");
    EXPECT_EQ(c.Get<gx_GameFinish>(2)->figures.winScore, 100);
}

// The master stalls at the round turn and drops out before it publishes the new round's reference: the
// follower, now master, starts the new round itself and ends it after one round length.
TEST(RoundEnd, FollowerThatBecomesMasterAtTheRoundTurnRunsTheNewRoundToItsEnd) {
    RoomSetup setup;
    setup.timeRoom = 40;
    setup.style = RoundStyle::Rounds;
    MatchCluster c(2, 0.02f, 0.05);
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish && c.clock(1).isFinish; }, 2500));
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).m_countdown == 1; }, 600));
    c.Freeze(0, true);
    ASSERT_TRUE(c.StepUntil([&] { return !c.clock(1).isFinish; }, 200));
    c.With(0, [&] { c.client(0).Disconnect(); });
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).IsMasterClient(); }, 500));
    const double turned = c.now();

    c.StepSeconds(5.0f);
    EXPECT_FALSE(c.clock(1).isFinish);
    EXPECT_GT(c.clock(1).CurrentTime, 30.0f);
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(1).isFinish; }, 2200));
    EXPECT_NEAR(c.now() - turned, 40.0, 1.0);
}

// A player that has not written "Kills" yet (still loading the map) counts 0: the leader is the player with
// the most kills and reaching the limit ends the round.
TEST(RoomSettings, FreeForAllLeaderCountsAMissingKillsValueAsZero) {
    RoomSetup setup;
    setup.mode = "FFA";
    setup.maxKills = 2;
    MatchCluster c(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.Enter(i, setup));
    c.LoadMap(0);
    c.Step(5);
    c.LoadMap(2);
    c.Step(5);
    c.JoinTeam(0, 0);
    c.JoinTeam(2, 0);
    SetKills(c, 2, 1);
    c.Step(10);
    EXPECT_EQ(c.menu(0).PlayerStar, "player2");
    SetKills(c, 2, 2);
    c.Step(10);
    for (int i : {0, 2}) {
        EXPECT_TRUE(c.clock(i).isFinish) << i;
        EXPECT_EQ(Label(c.hud(i).FinalWinnerText), "PLAYER2 WON THIS ROUND!") << i;
    }
}

// Nobody wins a tie: no win bonus, and the final panel and the result screen say so.
TEST(RoundEnd, TieHasNoWinner) {
    const struct {
        const char* mode;
        int delta, recon, kills0, kills1;
    } cases[] = {{"FFA", 0, 0, 0, 0}, {"FFA", 0, 0, 1, 1}, {"TDM", 2, 2, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << " kills " << k.kills0 << "-" << k.kills1);
        RoomSetup setup;
        setup.mode = k.mode;
        setup.timeRoom = 10;
        MatchCluster c(2);
        ASSERT_TRUE(c.StartAll(setup));
        const bool ffa = std::string(k.mode) == "FFA";
        c.JoinTeam(0, ffa ? 0 : 1);
        c.JoinTeam(1, ffa ? 0 : 2);
        c.Step(5);
        SetTeamScores(c, 0, k.delta, k.recon);
        SetKills(c, 0, k.kills0);
        SetKills(c, 1, k.kills1);
        ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish && c.clock(1).isFinish; }, 1000));
        for (int i = 0; i < 2; ++i) {
            gx_GameFinish* screen = c.Get<gx_GameFinish>(i);
            EXPECT_EQ(Label(c.hud(i).FinalWinnerText), "NO ONE WON THIS ROUND!") << i;
            EXPECT_EQ(screen->figures.winScore, 0) << i;
            EXPECT_EQ(Label(screen->WinScoreText), screen->DrawText) << i;
            EXPECT_FALSE(screen->DrawText.empty());
        }
    }
}

TEST(GameManager, TeamWithoutSpawnPointsKeepsTheOverviewCameraAndSaysWhy) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    gx_GameManager& gm = c.gm(0);
    gm.ReconSpawnPoint.clear();
    c.JoinTeam(0, 2);
    c.Step(3);
    EXPECT_FALSE(gm.OurPlayer);
    EXPECT_TRUE(gm.m_RoomCamera->gameObject().activeSelf());
    EXPECT_EQ(c.LogCount(0, "No spawn point for team Recon"), 1u);
    EXPECT_FALSE(c.With(0, [] { return gx_GameManager::Shared().Joined; }));
    c.JoinTeam(0, 1);  // the other team still spawns
    c.Step(3);
    EXPECT_TRUE(gm.OurPlayer);
    EXPECT_FALSE(gm.m_RoomCamera->gameObject().activeSelf());
}

TEST(RoomSettings, RoundStyleFromTheRoomIsRangeChecked) {
    const struct {
        int value;
        RoundStyle style;
        bool warned;
    } cases[] = {{0, RoundStyle::Rounds, false},
                 {1, RoundStyle::OneMacht, false},
                 {2, RoundStyle::OneMacht, true},
                 {-1, RoundStyle::OneMacht, true}};
    for (const auto& k : cases) {
        RoomSetup setup;
        setup.style = static_cast<RoundStyle>(k.value);
        MatchCluster c(1);
        ASSERT_TRUE(c.StartAll(setup));
        EXPECT_EQ(c.clock(0).m_RoundStyle, k.style) << k.value;
        EXPECT_EQ(c.LogCount(0, "\"GamePerRounds\"") > 0, k.warned) << k.value;
    }
}

}  // namespace
}  // namespace kora::test
