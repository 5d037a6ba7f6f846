// The kill-streak notifier of one client: the ladder it climbs, when a streak ends, which notice shows.
#include <gtest/gtest.h>

#include "hud/kill_notifier.h"
#include "hud/kill_notifier_data.h"
#include "hud_view.h"

namespace kora::test {
namespace {

// Drives the kill-streak notifier of one client by calling NewKill directly, without a real death,
// and reads the title, the streak index and the waiting notices. Kill steps one frame each time,
// so the title read afterwards already reflects it. Streak is an index into the ladder, with -1
// for no streak. Tests that need other rules or another ladder put a changed copy of the data in
// the manager, and those that reuse the manager set Streak back to -1 first.
struct Notifier : ::testing::Test {
    MatchCluster c{1};

    void SetUp() override {
        RoomSetup setup;
        ASSERT_TRUE(c.StartAll(setup));
        c.JoinTeam(0, 1);
        c.Step(5);
        ASSERT_NE(manager().Notifier.get(), nullptr);
    }
    gx_KillNotifierManager& manager() { return *c.Get<gx_KillNotifierManager>(0); }
    void Kill(bool headShot = false) {
        c.With(0, [&] { manager().NewKill(headShot); });
        c.Step(1);
    }
    // The title on screen.
    std::string Shown() { return manager().Notifier->KillText->text; }
    // A ladder of n steps named S0, S1, ... without icons.
    void UseLadder(int n, int heatShotID = 8) {
        // Edits a copy, so the ladder loaded from the content stays as it was; the manager uses
        // the new one from the assignment at the end.
        auto data = std::make_shared<gx_KillNotifierData>(*manager().data);
        data->KillsStreaks.clear();
        for (int i = 0; i < n; ++i) {
            gx_KillInfo step;
            step.KillName = "S" + std::to_string(i);
            data->KillsStreaks.push_back(step);
        }
        // The default of 8 lies outside any ladder shorter than nine steps, which is how a test
        // gets one without a head-shot entry.
        data->HeatShotID = heatShotID;
        manager().data = data;
    }
};

TEST_F(Notifier, ContentLadderHasNineStepsWithTheHeadShotLast) {
    const gx_KillNotifierData& data = *manager().data;
    ASSERT_EQ(data.KillsStreaks.size(), 9u);
    EXPECT_EQ(data.HeatShotID, 8);
    EXPECT_EQ(data.KillsStreaks[8].m_Type, KillType::HeatShot);
    for (const gx_KillInfo& step : data.KillsStreaks)
        EXPECT_FALSE(step.KillLogo.empty()) << step.KillName;
}

TEST_F(Notifier, QuickKillsClimbAndTheStreakEndsAfterSevenQuietTicks) {
    const auto& ladder = manager().data->KillsStreaks;
    Kill();
    EXPECT_EQ(Shown(), ladder[0].KillName);
    c.StepSeconds(0.2f);
    Kill();
    EXPECT_EQ(Shown(), ladder[1].KillName) << "the new notice replaces the old one at once, no pause";
    // The replaced notice has left the list; only the one on screen remains.
    EXPECT_EQ(manager().Kills.size(), 1u);
    // A kill 5 s in restarts the expiry: the streak lives until 7 ticks after it.
    c.StepSeconds(4.8f);
    Kill();
    EXPECT_EQ(manager().Streak, 2);
    // Now 11.4 s after the first kill, so without the restart the streak would be over. Ticks are
    // a second apart, and the checks at 6.4 and 7.4 s lie on either side of the seventh.
    c.StepSeconds(6.4f);
    EXPECT_EQ(manager().Streak, 2) << "six ticks after the last kill";
    c.StepSeconds(1.0f);
    EXPECT_EQ(manager().Streak, -1);
    Kill();
    EXPECT_EQ(Shown(), ladder[0].KillName);
}

TEST_F(Notifier, WithoutOverrideTheNextNoticeWaitsForTheShowTimeAndThePause) {
    auto data = std::make_shared<gx_KillNotifierData>(*manager().data);
    data->OverrideOnNewStreak = false;
    manager().data = data;
    Kill();
    Kill();
    EXPECT_EQ(Shown(), data->KillsStreaks[0].KillName);
    // The notice on screen counts as well as the one waiting. By 3.5 s the first has left the list
    // but its text stays through the pause, and by 4.2 s the second has replaced it.
    EXPECT_EQ(manager().Kills.size(), 2u);
    c.StepSeconds(3.5f);  // the first is closed, the pause runs
    EXPECT_EQ(manager().Kills.size(), 1u);
    EXPECT_EQ(Shown(), data->KillsStreaks[0].KillName);
    c.StepSeconds(0.7f);
    EXPECT_EQ(Shown(), data->KillsStreaks[1].KillName);
}

TEST_F(Notifier, StreakStopsBelowTheLastStepOfAnyLadder) {
    struct Case {
        // The highest index reached is steps - 2, as the last step is kept out of the climb: 9
        // steps stop at 7, 3 stop at 1. Ladders of one step or none stay at 0.
        int steps, kills, streak;
    } cases[] = {{9, 12, 7}, {8, 12, 6}, {3, 5, 1}, {2, 4, 0}, {1, 3, 0}, {0, 2, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        UseLadder(k.steps);
        // The same manager serves all cases, so the streak of the previous one has to be cleared.
        manager().Streak = -1;
        for (int i = 0; i < k.kills; ++i)
            Kill();
        EXPECT_EQ(manager().Streak, k.streak);
        if (k.steps > 0) {
            EXPECT_EQ(Shown(), "S" + std::to_string(k.streak));
        }
    }
    // UseLadder sets no icons, so showing S0 reports the empty one.
    EXPECT_GE(c.LogCount(0, "Kill streak icon is empty for: S0"), 1u);
}

TEST_F(Notifier, HeadShotShowsItsEntryAndStillAdvances) {
    const auto& ladder = manager().data->KillsStreaks;
    Kill(true);
    EXPECT_EQ(Shown(), ladder[8].KillName);
    EXPECT_EQ(manager().Streak, 0);
    Kill(true);
    EXPECT_EQ(manager().Streak, 1);
    // The two head shots showed step 8 but moved the streak to 1, so the next plain kill shows
    // step 2.
    Kill(false);
    EXPECT_EQ(Shown(), ladder[2].KillName);
    // A ladder without a head-shot entry shows the streak's own step.
    UseLadder(4);
    manager().Streak = -1;
    Kill(true);
    EXPECT_EQ(Shown(), "S0");
    Kill(true);
    EXPECT_EQ(Shown(), "S1");
}

}  // namespace
}  // namespace kora::test
