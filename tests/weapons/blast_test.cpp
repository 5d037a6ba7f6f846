// Radial damage of blasts: the fall-off, who is spared, and which copy deals it.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "player_cluster.h"
#include "weapons/blast.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

TEST(Blast, DamageFallsOffInWholePointsToNothingAtTheRadius) {
    MatchCluster c(1);
    gx_Blast* blast =
        c.With(0, [] { return Runtime::Get().CreateGameObject("Blast")->AddComponent<gx_Blast>(); });
    struct Case {
        float distance;
        int damage;
    };
    for (const Case k : {Case{0, 50}, Case{25, 25}, Case{24.9f, 25}, Case{49, 1}, Case{50, 0}, Case{80, 0}})
        EXPECT_EQ(blast->DamageAt(k.distance), k.damage) << k.distance;
}

// Client i sets off a 50/50 blast at client j's player (a copy when not its own).
void Blast(PlayerCluster& c, int i, int j, bool isNetwork = false) {
    Vector3 at = c.Health(i, j)->transform().position();
    c.With(i, [&] {
        GameObject* go = Instantiate("Explosion", at, Quaternion::identity);
        auto* blast = go->GetComponent<gx_Blast>();
        blast->explosionDamage = 50;
        blast->explosionRadius = 50;
        blast->isNetwork = isNetwork;
        blast->WeaponID = 12;
    });
}

float Expected(PlayerCluster& c, int at, int j) {
    const float d =
        Vector3::Distance(c.Health(0, at)->transform().position(), c.Health(0, j)->transform().position());
    return 100.0f - static_cast<float>(std::clamp(static_cast<int>(50 * (50 - d) / 50), 0, 50));
}

TEST(Blast, SparesTeammatesAndTheThrowerUnlessSelfDamageAndSkipsTheDead) {
    PlayerCluster c({kDelta, kRecon, kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    // Player 3 is dead (no object) when the grenade goes off.
    c.Hit(0, 3, 300);
    c.Step(20);
    ASSERT_FALSE(c.HasPlayer(3));
    const float enemy = Expected(c, 1, 1);
    c.With(0, [] { gx_GameData::Instance()->SelfGrenadeDamage = false; });
    Blast(c, 0, 1);
    c.Step(20);
    EXPECT_EQ(enemy, 50.0f);
    EXPECT_EQ(c.HealthEverywhere(1)[1], 50.0f) << "the enemy at the centre";
    EXPECT_EQ(c.HealthEverywhere(0)[0], 100.0f) << "the thrower, without self damage";
    EXPECT_EQ(c.HealthEverywhere(2)[2], 100.0f) << "a teammate";
    EXPECT_EQ(c.LogCount(0, "is not found"), 0u) << "a dead player is skipped quietly";
    // With self damage, a blast at the thrower's own feet hurts him; another client's copy deals nothing.
    c.With(0, [] { gx_GameData::Instance()->SelfGrenadeDamage = true; });
    Blast(c, 0, 0);
    Blast(c, 1, 2, true);
    c.Step(20);
    EXPECT_EQ(c.HealthEverywhere(0), (std::vector<float>{50, 50, 50, 50}));
    EXPECT_EQ(c.HealthEverywhere(2)[2], 100.0f);
    EXPECT_EQ(c.HealthEverywhere(1)[1], Expected(c, 0, 1) - 50.0f);
}

TEST(Blast, ABotsBlastIsDealtOnceByTheMasterAgainstTheBotsEnemies) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    // The bot's grenade goes off on every client; it belongs to team Delta.
    for (int i = 0; i < 3; ++i) {
        const Vector3 at = c.Health(i, 1)->transform().position();
        c.With(i, [&] {
            auto* blast = Instantiate("Explosion", at, Quaternion::identity)->GetComponent<gx_Blast>();
            blast->explosionDamage = 50;
            blast->explosionRadius = 50;
            blast->AISetUp(0, Team::Delta, "Bot7");
        });
    }
    c.Step(20);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{50, 50, 50})) << "once, not once per client";
    EXPECT_EQ(c.HealthEverywhere(0), (std::vector<float>{100, 100, 100})) << "the bot's teammate";
    EXPECT_EQ(c.Health(1, 1)->m_LastShot, "Bot7");
}

}  // namespace
}  // namespace kora::test
