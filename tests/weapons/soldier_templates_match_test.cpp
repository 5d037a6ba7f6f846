// The soldier templates as shipped, over the match cluster: a stored customization of one client shows on
// the other client's third-person model of that player's weapon, and the touch kit button and the J key call
// drops that land on every client.
#include <gtest/gtest.h>

#include "platform/engine/prefs_store.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/ui/rect_transform.h"
#include "player/touch_helper.h"
#include "player_cluster.h"
#include "support/touch_driver.h"
#include "weapons/ammo_kit.h"
#include "weapons/customizer_weapon.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/throw_kits.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

// Client i's copy of client j's model `path` (from the player's root), or null.
gx_CustomizerWeapon* ModelOn(PlayerCluster& c, int i, int j, const std::string& path) {
    return c.With(i, [&]() -> gx_CustomizerWeapon* {
        net::NetView* view = c.client(i).FindView(c.ViewOf(j));
        Transform* t = view != nullptr ? view->transform().Find(path) : nullptr;
        return t != nullptr ? t->GetComponent<gx_CustomizerWeapon>() : nullptr;
    });
}

gx_ThrowKits* ThrowerOf(PlayerCluster& c, int i) {
    return c.gm(i).OurPlayer.get()->GetComponentInChildren<gx_ThrowKits>(true);
}

bool Shows(PlayerCluster& c, int i, const gx_CustomizerWeapon& model, const std::string& attachment) {
    return c.With(i, [&] {
        const Transform* t = model.transform().Find("Attachments/" + attachment);
        return t != nullptr && t->gameObject().activeInHierarchy();
    });
}

TEST(SoldierTemplatesMatch, AStoredCustomizationShowsOnTheOtherClientsThirdPersonModel) {
    PlayerCluster c({kDelta, kRecon});
    // Suppressor, red dot, no grip, extended magazine, camouflage 2; client 1 stores another choice.
    c.With(0, [] { PlayerPrefs::SetString("cmz.att.Kestrel AR", "1,1,0,1,2"); });
    c.With(1, [] { PlayerPrefs::SetString("cmz.att.Kestrel AR", "0,2,1,0,0"); });
    ASSERT_TRUE(c.Play());
    c.Step(10);

    gx_Gun* gun = c.With(0, [&] {
        return c.gm(0).OurPlayer.get()->GetComponentInChildren<gx_GunManager>(true)->GetCurrentWeapon();
    });
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GunID, 0) << "the Delta loadout starts on the Kestrel AR";
    auto* fp = c.With(0, [&] { return gun->GetComponent<gx_CustomizerWeapon>(); });
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(fp->isSync);
    EXPECT_TRUE(Shows(c, 0, *fp, "Magazine_Extended"));
    EXPECT_EQ(gun->bulletsPerClip, 30 + 10)
        << "the extended magazine adds its rounds to the first-person gun";

    gx_CustomizerWeapon* tpv = ModelOn(c, 1, 0, "Body/NetGunsRoot/TPV_KestrelAR");
    ASSERT_NE(tpv, nullptr);
    EXPECT_FALSE(tpv->isFPWeapon);
    EXPECT_EQ(tpv->AttachmentsIds, (CustomizationIds{1, 1, 0, 1, 2}));
    EXPECT_TRUE(Shows(c, 1, *tpv, "Suppressor_Suppressor"));
    EXPECT_TRUE(Shows(c, 1, *tpv, "Sight_RedDot"));
    EXPECT_TRUE(Shows(c, 1, *tpv, "Magazine_Extended"));
    EXPECT_FALSE(Shows(c, 1, *tpv, "Magazine_Standard"));
    EXPECT_FALSE(Shows(c, 1, *tpv, "Sight_Scope4x")) << "client 1's own choice never shows on player 0";

    // The choice stays for later activations of the remote model.
    c.With(1, [&] {
        tpv->gameObject().SetActive(false);
        tpv->gameObject().SetActive(true);
    });
    EXPECT_TRUE(Shows(c, 1, *tpv, "Suppressor_Suppressor"));
    // Client 0's copy of client 1's rifle shows client 1's choice, not client 0's.
    gx_CustomizerWeapon* other = ModelOn(c, 0, 1, "Body/NetGunsRoot/TPV_KestrelAR");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->AttachmentsIds, (CustomizationIds{1, 1, 0, 1, 2}));
}

TEST(SoldierTemplatesMatch, TheKitButtonAndTheJKeyCallDropsThatLandOnEveryClient) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.Step(5);
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            gx_ThrowKits* thrower = ThrowerOf(c, i);
            ASSERT_NE(thrower, nullptr);
            EXPECT_TRUE(thrower->isActiveAndEnabled());
            EXPECT_EQ(thrower->AmountOfKits, 3);
        });
    // The remote copies carry the thrower switched off: only the owner calls drops.
    c.With(1, [&] {
        auto* copy = c.client(1).FindView(c.ViewOf(0))->GetComponentInChildren<gx_ThrowKits>(true);
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->isActiveAndEnabled());
    });

    TouchDriver touch(c.runtime(0));
    RectTransform* kit = c.With(0, [] {
        Transform* t = gx_TouchHelper::Instance()->transform().root().Find("Kit");
        return t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    });
    ASSERT_NE(kit, nullptr);
    // Client 0 taps the kit button, client 1 presses J.
    c.With(0, [&] { touch.Press(3, *kit); });
    c.With(1, [] { Input::state().KeyDown(KeyCode::J); });
    c.Step(2);
    c.With(0, [&] { touch.Up(3); });
    c.With(1, [] { Input::state().KeyUp(KeyCode::J); });
    c.Step(2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(c.With(i, [&] { return ThrowerOf(c, i)->AmountOfKits; }), 2) << "client " << i;

    // The marker's delay, the beacon, the fall and the landing pause.
    c.StepSeconds(1.4f + 2 + 10 + 1.5f + 0.5f);
    std::vector<std::string> names[2];
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            for (Transform* child : GameObject::Find("Items")->transform().children())
                if (auto* ammo = child->gameObject().GetComponent<gx_AmmoKit>();
                    ammo != nullptr && ammo->typekit == 2)
                    names[i].push_back(child->gameObject().name());
        });
    // Delta and Recon soldiers play assault and recon classes: each calls one ammunition kit.
    ASSERT_EQ(names[0].size(), 2u);
    EXPECT_EQ(names[0], names[1]) << "both drops land on both clients under the same names";
    EXPECT_NE(names[0][0], names[0][1]);
}

}  // namespace
}  // namespace kora::test
