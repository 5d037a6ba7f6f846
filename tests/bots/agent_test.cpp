// The bot agent's steps on Harbor, one bot placed by hand with scripted targets (no other bots).
#include <gtest/gtest.h>

#include "bots/ai_cover_point.h"
#include "bots/ai_covert_point_manager.h"
#include "bots_fixture.h"
#include "platform/nav/nav_mesh_agent.h"

namespace kora::test {
namespace {

const Vector3 kBotAt(-16, 0, -4);

struct AgentFixture {
    MatchCluster c{1};
    gx_AIShooterAgent* bot = nullptr;

    explicit AgentFixture(const std::string& mode = "TDM", Vector3 at = kBotAt) {
        RoomSetup setup;
        setup.mode = mode;
        EXPECT_TRUE(c.StartAll(setup));
        bot = PlaceBot(c, 0, Team::Delta, at);
        c.Step(2);
        bot->DebugStates = true;
        bot->delta = 0.02f;
        bot->time = 100;
    }
    template <class F>
    auto Do(F&& fn) {
        return c.With(0, fn);
    }
    void TargetAt(float distance) {
        bot->Target =
            Ref<Transform>(PlaceMarker(c, 0, bot->transform().position() + Vector3(distance, 0, 0)));
    }
    int lastTrail() const { return bot->DebugPath.empty() ? 0 : bot->DebugPath.back(); }
};

TEST(BotAgent, TheTargetsDistanceAndTheBotsHealthChooseTheStep) {
    struct Case {
        float distance;
        int health;
        AIAgentState state;
        bool targetKept;
    };
    const Case cases[] = {
        {10, 100, AIAgentState::Following, true},  // at FollowRange: close in
        {20, 51, AIAgentState::Looking, true},     // in sight, healthy: look
        {20, 50, AIAgentState::Covering, true},    // in sight, hurt: the nearest cover
        {25, 50, AIAgentState::Following,
         true},  // at LookRange the override keeps the (absent) point: follow
        {50, 100, AIAgentState::Patroling, false},  // at LosseRange: lost
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.distance) + " m, health " + std::to_string(k.health));
        AgentFixture f;
        f.bot->AIHealth->Health = k.health;
        f.bot->CoverTime = f.bot->time - 1;  // a recent cover: 17 s of it makes the bot give up and follow
        f.TargetAt(k.distance);
        f.Do([&] { f.bot->TargetControl(); });
        EXPECT_EQ(f.bot->AgentState, k.state);
        EXPECT_EQ(f.bot->Target.get() != nullptr, k.targetKept);
    }
}

TEST(BotAgent, LookingEndsAfterFiveSecondsOfFrameTime) {
    AgentFixture f;
    f.TargetAt(20);
    f.bot->delta = 0.5f;
    int calls = 0;
    f.Do([&] {
        while (f.bot->AgentState != AIAgentState::Following && calls < 100) {
            f.bot->Look();
            ++calls;
        }
    });
    EXPECT_EQ(calls, 11);  // ten half seconds of looking, then the switch
    EXPECT_EQ(f.bot->lookTime, 0.0f);
}

TEST(BotAgent, FourCoverSwitchesEndInAnAllOutAttack) {
    AgentFixture f;
    f.TargetAt(20);
    f.bot->AIHealth->Health = 40;
    f.Do([&] { ASSERT_TRUE(f.bot->Cover(false, false)); });
    int switches = 0;
    f.Do([&] {
        while (!f.bot->AllOrNothing && switches < 10) {
            f.bot->SwitchCover();
            ++switches;
        }
    });
    EXPECT_EQ(switches, 5);  // four counted switches, then the attack
    EXPECT_EQ(f.bot->SwitchCoverTimes, 0);
    EXPECT_EQ(f.bot->AgentState, AIAgentState::Following);
    // From now on a hurt bot in sight of its target follows it instead of taking cover.
    f.Do([&] { f.bot->OnTargetInSight(false); });
    EXPECT_EQ(f.bot->AgentState, AIAgentState::Following);
    EXPECT_EQ(f.lastTrail(), 11);
}

TEST(BotAgent, CrouchingAlwaysGivesSpeedTwo) {
    AgentFixture f;
    const float standing = f.bot->defaultSpeed;
    f.Do([&] { f.bot->SetCrouch(true); });
    EXPECT_EQ(f.bot->Speed(), 2.0f);
    f.Do([&] { f.bot->SetSpeed(7); });
    EXPECT_EQ(f.bot->Speed(), 2.0f);
    f.Do([&] { f.bot->SetCrouch(false); });
    EXPECT_EQ(f.bot->Speed(), standing);
}

TEST(BotAgent, APatrolKeepsItsPointSevenSecondsPastTheDrawnDelay) {
    AgentFixture f;
    f.Do([&] { f.bot->RandomPatrol(false); });
    const Vector3 first = f.bot->finalPosition;
    const float chosen = f.bot->lastPathTime;
    EXPECT_GE(chosen - f.bot->time, 0.0f);
    EXPECT_LE(chosen - f.bot->time, 4.0f);
    ASSERT_TRUE(f.bot->Agent()->hasPath());
    f.bot->time = chosen + 7;
    f.Do([&] { f.bot->RandomPatrol(false); });
    EXPECT_EQ(f.lastTrail(), 17);
    EXPECT_EQ(f.bot->finalPosition, first);
    f.bot->time = chosen + 7.05f;
    f.Do([&] { f.bot->RandomPatrol(false); });
    EXPECT_EQ(f.lastTrail(), 22);
}

TEST(BotAgent, WithoutATargetAFreeForAllBotPatrolsAroundItselfAndATeamBotAroundTheMiddle) {
    const Vector3 corner(-17, 0, -17);
    for (const char* mode : {"FFA", "TDM"}) {
        SCOPED_TRACE(mode);
        AgentFixture f(mode, corner);
        float toBot = 0, toMiddle = 0;
        for (int i = 0; i < 20; ++i) {
            f.bot->time += 20;
            f.Do([&] { f.bot->RandomPatrol(false); });
            toBot += Vector3::Distance(f.bot->finalPosition, f.bot->transform().position());
            toMiddle += Vector3::Distance(f.bot->finalPosition, Vector3());
        }
        if (std::string(mode) == "FFA") {
            EXPECT_LT(toBot, toMiddle);
        } else {
            EXPECT_GT(toBot, toMiddle);
        }
    }
}

TEST(BotAgent, TheRoundsEndStopsTheBotWhereItIs) {
    AgentFixture f;
    f.TargetAt(10);
    f.c.Step(3);
    ASSERT_FALSE(f.bot->Agent()->isStopped());
    f.c.clock(0).isFinish = true;
    f.c.Step(1);
    EXPECT_TRUE(f.bot->Agent()->isStopped());
}

TEST(BotAgent, AnEmptyCoverRegistryLeavesTheBotWhereItIs) {
    AgentFixture f;
    f.Do([] { gx_AICovertPointManager::AllCovers().clear(); });
    f.Do([&] {
        EXPECT_FALSE(f.bot->Cover(false, false));  // no target: the forced search finds nothing
        for (int i = 0; i < 40; ++i) {
            f.bot->time += 20;
            f.bot->RandomPatrol(false);  // one draw in ten picks a cover point
        }
    });
    EXPECT_EQ(f.bot->CoverPoint.get(), nullptr);
}

}  // namespace
}  // namespace kora::test
