// The match flow where players come late, wait without a team, tie, or take over as master.
#include <gtest/gtest.h>

#include "core/properties_keys.h"
#include "match_cluster.h"

namespace kora::test {
namespace {

std::string Label(const Ref<Text>& t) {
    return t ? t->text : "<no label>";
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

}  // namespace
}  // namespace kora::test
