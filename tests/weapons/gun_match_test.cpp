// Guns over the match cluster: the soldiers' own guns, fired through the touch controls, hurt a remote
// player on every client and name the weapon in the kill.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "player/player_settings.h"
#include "player_cluster.h"
#include "touch_driver.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

TEST(GunMatch, HeldFireOnARemoteHeadHurtsItEverywhereAndTheKillNamesTheWeapon) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    // Client 0 stands 10 m in front of its copy of player 1, its camera level with the head (the spawn faces
    // +z, which the look keeps). Only the shooter's own object moves; nothing else is touched.
    gx_BodyPart* head = c.Part(0, 1, "Head");
    ASSERT_NE(head, nullptr);
    gx_Gun* gun = c.With(0, [&]() -> gx_Gun* {
        GameObject* me = c.gm(0).OurPlayer.get();
        auto* settings = me->GetComponent<gx_PlayerSettings>();
        const Vector3 target = head->transform().position();
        const float eye =
            settings->PlayerCamera.get()->transform().position().y - me->transform().position().y;
        me->transform().SetPosition(Vector3(target.x, target.y - eye, target.z - 10));
        auto* manager = me->GetComponentInChildren<gx_GunManager>(true);
        return manager != nullptr ? manager->GetCurrentWeapon() : nullptr;
    });
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GunID, 0) << "the Assault loadout's primary";
    c.Step(5);
    TouchDriver touch(c.runtime(0));
    RectTransform* fire = c.With(0, [] {
        for (RectTransform* r : FindObjectsOfType<RectTransform>())
            if (r->gameObject().name() == "Fire") return r;
        return static_cast<RectTransform*>(nullptr);
    });
    ASSERT_NE(fire, nullptr);
    c.With(0, [&] { touch.Press(2, *fire); });
    c.Step(3);
    const int shotsAfterOne = gun->Shots;
    EXPECT_GE(shotsAfterOne, 1);
    c.Step(10);
    const std::vector<float> health = c.HealthEverywhere(1);
    EXPECT_LT(health[0], 100);
    EXPECT_EQ(health[0], health[1]);
    EXPECT_EQ(health[1], health[2]);
    c.StepSeconds(2);
    c.With(0, [&] { touch.Up(2); });
    c.Step(5);
    EXPECT_EQ(c.Deaths(1), 1);
    EXPECT_EQ(c.Kills(0), 1);
    // The killer's feed names the weapon (the feed is not networked yet).
    ASSERT_FALSE(c.Feed(0).Lines.empty());
    EXPECT_NE(c.Feed(0).Lines.back().find("[Kestrel AR]"), std::string::npos)
        << testing::PrintToString(c.Feed(0).Lines);
}

}  // namespace
}  // namespace kora::test
