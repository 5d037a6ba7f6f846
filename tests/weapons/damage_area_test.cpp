// Harmful areas: map hazards hurt every second while a player is inside; a thrown fire credits its thrower.
#include <gtest/gtest.h>

#include "player_cluster.h"
#include "weapons/damage_area.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

void MoveTo(PlayerCluster& c, int i, Vector3 at) {
    c.With(i, [&] { c.gm(i).OurPlayer->transform().SetPosition(at); });
}

TEST(DamageArea, TheMapsFireHurtsEverySecondUntilThePlayerLeaves) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.Health(1, 1)->HealthRegeneration = false;
    const Vector3 fire = c.With(1, [] { return GameObject::Find("FireArea")->transform().position(); });
    MoveTo(c, 1, fire);
    c.StepSeconds(0.2f);
    EXPECT_EQ(c.Health(1, 1)->health, 95) << "at once on entering";
    c.StepSeconds(2.0f);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{85, 85})) << "then every second";
    EXPECT_EQ(c.Health(0, 1)->m_LastShot, "");
    MoveTo(c, 1, fire + Vector3(6, 0, 0));
    c.StepSeconds(3.0f);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{85, 85})) << "nothing after leaving";
}

TEST(DamageArea, AThrownFireCreditsTheThrowerWithTheThrownWeapon) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    // The fire grenade of player 0 burst at player 1: each client has its copy of the burning area, and
    // player 1's own copy hurts player 1.
    const Vector3 at = c.Health(1, 1)->transform().position();
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            auto* area = Instantiate("BurningArea", at, Quaternion::identity)->GetComponent<gx_DamageArea>();
            area->Damage = 40;
            area->SetInfo("player0", i != 0);
            area->WeaponID = 13;
        });
    c.StepSeconds(2.5f);
    EXPECT_EQ(c.Deaths(1), 1);
    EXPECT_EQ(c.Kills(0), 1);
    ASSERT_FALSE(c.Feed(0).Lines.empty());
    EXPECT_EQ(c.Feed(0).Lines.back(), "player0 Killed [Fire Grenade] player1");
    EXPECT_EQ(c.Feed(0).GunIDs.back(), 13);
}

}  // namespace
}  // namespace kora::test
