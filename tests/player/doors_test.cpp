// The doors of the damage calls: who may send "SyncDamage", "PickUpHealth" and "RpcSyncHealth", and what a
// joiner learns from them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/event_handler.h"
#include "player_cluster.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

void Send(PlayerCluster& c, int from, int victim, float damage, const std::string& killer, int cause = 0) {
    const int view = c.ViewOf(victim);
    c.With(from, [&] {
        c.client(from).FindView(view)->RPC("SyncDamage", net::RpcTarget::AllBufferedViaServer, damage, killer,
                                           cause, Vector3(), false, 0, c.client(from).LocalPlayer());
    });
}

TEST(DamageDoors, ForgedAndMalformedDamageIsRefusedEverywhere) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    struct Case {
        const char* what;
        int from;
        float damage;
        const char* killer;
        int cause;
    };
    const Case cases[] = {
        {"names another attacker", 2, 50, "player0", 0},
        {"claims a bot without being the master", 2, 50, "Bot7", 1},
        {"not a number", 0, NAN, "player0", 0},
        {"infinite", 0, INFINITY, "player0", 0},
        {"negative heals", 0, -40, "player0", 0},
        {"no such cause", 0, 10, "player0", 2},
    };
    for (const Case& k : cases) {
        Send(c, k.from, 1, k.damage, k.killer, k.cause);
        c.Step(10);
        EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100, 100})) << k.what;
    }
    EXPECT_GE(c.LogCount(1, "SyncDamage from actor"), 6u);
    // The same call from the attacker it names, from the victim itself and from the master for a bot go in.
    Send(c, 0, 1, 10, "player0");
    Send(c, 1, 1, 10, "");
    Send(c, 0, 1, 10, "Bot7", 1);
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{70, 70, 70}));
}

TEST(DamageDoors, OnlyTheOwnerSetsItsHealth) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const int view = c.ViewOf(1);
    c.Hit(0, 1, 49);
    c.Step(10);
    ASSERT_EQ(c.HealthEverywhere(1), (std::vector<float>{50, 50}));
    c.With(0, [&] { c.client(0).FindView(view)->RPC("PickUpHealth", net::RpcTarget::Others, 100.0f); });
    c.With(0, [&] { c.client(0).FindView(view)->RPC("RpcSyncHealth", c.client(1).LocalPlayer(), 100.0f); });
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{50, 50}));
    EXPECT_EQ(c.LogCount(1, "PickUpHealth from actor"), 1u);
    EXPECT_EQ(c.LogCount(1, "RpcSyncHealth from actor"), 1u);
    // Not a number, even from the owner.
    c.With(1, [&] { c.client(1).FindView(view)->RPC("PickUpHealth", net::RpcTarget::Others, NAN); });
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{50, 50}));
    // The owner's pick-up reaches the others, clamped to the maximum.
    c.With(1, [] { gx_EventHandler::PickUpEvent(80); });
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100}));
}

TEST(Regeneration, StartsAfterItsDelayAndEndsAtTheMaximumEverywhere) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.Hit(0, 1, 29);
    c.StepUntil([&] { return c.Health(1, 1)->health < 100; });
    const double hitAt = c.now();
    ASSERT_TRUE(c.StepUntil([&] { return c.Health(1, 1)->health > 70.0f; }, 400));
    EXPECT_NEAR(c.now() - hitAt, 4.0 / 1.15, 0.1) << "StartRegenerateIn / 1.15";
    // 30 points at 3 per second; the others follow every two seconds at most and end exactly at the top.
    ASSERT_TRUE(c.StepUntil([&] { return c.Health(1, 1)->health >= 100; }, 800));
    c.Step(20);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100, 100}));
    c.StepSeconds(3);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100, 100})) << "never above the maximum";
}

TEST(LateJoiner, SeesCurrentHealthAndWhatIsLeftOfProtection) {
    PlayerCluster c({kDelta, kRecon, kDelta, kRecon});
    ASSERT_TRUE(c.Play(3));
    // Player 1 is hurt, player 2 dies and respawns, player 0 has just respawned when the fourth client comes.
    c.Health(1, 1)->HealthRegeneration = false;  // holds the hurt health still
    c.Hit(0, 1, 39);
    c.Hit(1, 2, 200);
    c.Step(20);
    ASSERT_EQ(c.Kills(1), 1);
    c.StepSeconds(6);
    ASSERT_TRUE(c.HasPlayer(2));
    c.StepSeconds(3.5f);
    c.With(0, [&] { c.gm(0).SpawnPlayer(Team::Delta); });
    c.StepSeconds(1.0f);
    RoomSetup setup;
    ASSERT_TRUE(c.Enter(3, setup));
    c.LoadMap(3);
    c.Step(30);
    EXPECT_EQ(c.Health(3, 1)->health, 60) << "from the owner's RpcSyncHealth, not a replay of the hits";
    EXPECT_EQ(c.Health(3, 2)->health, 100);
    EXPECT_FALSE(c.Health(3, 2)->dead);
    gx_PlayerDamageManager* fresh = c.Health(3, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isProtectionEnable());
    EXPECT_LE(fresh->protecTime, 2) << "only what is left, not a fresh three seconds";
    c.StepSeconds(1.5f);
    EXPECT_FALSE(fresh->isProtectionEnable());
    EXPECT_FALSE(c.Health(0, 0)->isProtectionEnable()) << "ends together with the owner's copy";
    EXPECT_EQ(c.Kills(3), 0);
    EXPECT_EQ(c.Deaths(3), 0);
    EXPECT_EQ(c.Kills(1), 1) << "the kill is not credited again";
    EXPECT_EQ(c.RoomScore(3, "Team2Score"), 1);
}

}  // namespace
}  // namespace kora::test
