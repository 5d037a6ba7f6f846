// Guns over the match cluster: the soldiers' own guns, fired through the touch controls, hurt a remote
// player on every client and name the weapon in the kill.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "player/player_settings.h"
#include "player_cluster.h"
#include "support/touch_driver.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/weapon_mobile_switcher.h"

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

// The touch switcher's buttons, tapped as a finger would, cycle the slots and preview the weapon they lead
// to.
TEST(GunMatch, TheTouchSwitcherCyclesSlotsAndPreviewsTheWeapon) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(1.2f);
    TouchDriver touch(c.runtime(0));
    auto rect = [&](const char* name) {
        return c.With(0, [&] {
            for (RectTransform* r : FindObjectsOfType<RectTransform>())
                if (r->gameObject().name() == name) return r;
            return static_cast<RectTransform*>(nullptr);
        });
    };
    gx_WeaponMobileSwitcher* switcher = c.With(0, [] { return FindObjectOfType<gx_WeaponMobileSwitcher>(); });
    ASSERT_NE(switcher, nullptr);
    ASSERT_NE(switcher->GunManager.get(), nullptr) << "taken at the local spawn";
    EXPECT_EQ(switcher->PreviewImage.get()->sprite, "Icons/Guns/KestrelAR")
        << "the drawn weapon, shown 1 s after";
    auto tap = [&](const char* name) {
        RectTransform* r = rect(name);
        ASSERT_NE(r, nullptr) << name;
        c.With(0, [&] { touch.Press(3, *r); });
        c.Step();
        c.With(0, [&] { touch.Up(3); });
        c.Step();
    };
    struct Case {
        const char* button;
        int slot;
        const char* icon;
    };
    for (const Case k :
         {Case{"NextWeapon", 1, "Icons/Guns/Pike9"}, Case{"PreviousWeapon", 0, "Icons/Guns/KestrelAR"},
          Case{"PreviousWeapon", 3, "Icons/Guns/CombatKnife"}}) {
        tap(k.button);
        EXPECT_EQ(switcher->GunManager.get()->m_Current, k.slot) << k.button;
        EXPECT_EQ(switcher->PreviewImage.get()->sprite, k.icon) << k.button;
    }
    c.StepSeconds(1.2f);
    EXPECT_EQ(switcher->GunManager.get()->GetCurrentGunID(), 14) << "the last switch started decides";
}

}  // namespace
}  // namespace kora::test
