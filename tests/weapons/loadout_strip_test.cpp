// The HUD's weapon strip over a match: the class's slots show their icons, a switch slides the backing to
// the drawn slot and the strip fades away again.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "platform/media/input.h"
#include "player_cluster.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/weapon_loadout_ui.h"

namespace kora::test {
namespace {

TEST(LoadoutStrip, ShowsTheSlotsAndFollowsASwitch) {
    PlayerCluster c({1, 2});
    ASSERT_TRUE(c.Play());
    gx_WeaponLoadoutUI* strip = c.Get<gx_WeaponLoadoutUI>(0);
    ASSERT_NE(strip, nullptr);
    gx_GunManager* guns =
        c.With(0, [&] { return c.gm(0).OurPlayer->GetComponentInChildren<gx_GunManager>(true); });
    ASSERT_NE(guns, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        gx_Gun* gun = guns->PlayerEquip[static_cast<size_t>(i)].get();
        EXPECT_EQ(strip->SlotsGroups[static_cast<size_t>(i)]->gameObject().activeSelf(), gun != nullptr);
        if (gun != nullptr) {
            EXPECT_EQ(strip->IconsImg[static_cast<size_t>(i)]->sprite,
                      c.With(0, [&] { return gx_GameData::Instance()->GetWeapon(gun->GunID).GunIcon; }));
        }
    }
    ASSERT_NE(guns->PlayerEquip[1].get(), nullptr);
    EXPECT_FALSE(strip->Alpha->gameObject().activeSelf());

    c.With(0, [] { Input::state().KeyDown(KeyCode::Alpha2); });
    c.Step();
    c.With(0, [] { Input::state().KeyUp(KeyCode::Alpha2); });
    c.StepSeconds(0.6f);
    EXPECT_EQ(strip->current, 1);
    EXPECT_TRUE(strip->Alpha->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(strip->Alpha->alpha, 1.0f);
    EXPECT_EQ(strip->BackRect->anchoredPosition.x, strip->SlotsGroups[1]->anchoredPosition.x);
    c.StepSeconds(3.0f);  // shown for 2.5 s, then a quarter second of fading
    EXPECT_FALSE(strip->Alpha->gameObject().activeSelf());
}

}  // namespace
}  // namespace kora::test
