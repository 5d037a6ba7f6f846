// Weapon customizations over the match cluster: the owner's first-person model announces this device's
// choice once (again for each newcomer), the other clients show it on their copy's third-person model, and
// a forged announcement changes nothing.
#include <gtest/gtest.h>

#include "loadout/customizer_data.h"
#include "platform/engine/prefs_store.h"
#include "platform/net/net_view.h"
#include "player_cluster.h"
#include "weapons/attachment_gun_modifier.h"
#include "weapons/customizer_sync.h"
#include "weapons/customizer_weapon.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

// A third-person model of weapon `id` with two sights under client i's copy of player j.
gx_CustomizerWeapon* AddThirdPersonModel(PlayerCluster& c, int i, int j, int id) {
    return c.With(i, [&] {
        GameObject* root = &c.client(i).FindView(c.ViewOf(j))->gameObject();
        if (root->GetComponent<gx_CustomizerSync>() == nullptr) root->AddComponent<gx_CustomizerSync>();
        GameObject* model = c.runtime(i).CreateGameObject("NetGun");
        model->transform().SetParent(&root->transform(), false);
        model->SetActive(false);
        auto* w = model->AddComponent<gx_CustomizerWeapon>();
        w->isFPWeapon = false;
        w->WeaponID = id;
        w->WeaponName = "Kestrel AR";
        for (int s = 0; s < 2; ++s) {
            GameObject* sight = c.runtime(i).CreateGameObject("Sight" + std::to_string(s));
            sight->transform().SetParent(&model->transform(), false);
            CustomizerModelInfo m;
            m.ID = s;
            m.Model = Ref<GameObject>(sight);
            w->Attachments.Sights.push_back(m);
        }
        return w;
    });
}

TEST(CustomizerMatch, TheOwnersChoiceShowsOnOtherClientsAndForgedLinesAreRefused) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    gx_CustomizerWeapon* onClient1 = AddThirdPersonModel(c, 1, 0, 0);
    gx_CustomizerWeapon* onClient0Self = AddThirdPersonModel(c, 0, 0, 0);  // the owner's own third person
    gx_CustomizerWeapon* fp = c.With(0, [&] {
        PlayerPrefs::SetString("cmz.att.Kestrel AR", "0,1,0,0,2");
        gx_Gun* gun =
            c.gm(0).OurPlayer.get()->GetComponentInChildren<gx_GunManager>(true)->GetCurrentWeapon();
        gun->gameObject().SetActive(false);
        auto* w = gun->gameObject().AddComponent<gx_CustomizerWeapon>();
        w->WeaponName = "Kestrel AR";
        gun->gameObject().SetActive(true);  // the first activation announces
        return w;
    });
    // Client 1's own store holds another choice; it never shows on someone else's weapon.
    c.With(1, [&] { PlayerPrefs::SetString("cmz.att.Kestrel AR", "0,0,0,0,0"); });
    c.Step(10);
    EXPECT_TRUE(fp->isSync);
    EXPECT_EQ(onClient1->AttachmentsIds, (CustomizationIds{0, 1, 0, 0, 2}));
    c.With(1, [&] { onClient1->gameObject().SetActive(true); });
    EXPECT_TRUE(onClient1->Attachments.Sights[1].Model.get()->activeSelf());
    EXPECT_FALSE(onClient1->Attachments.Sights[0].Model.get()->activeSelf());
    EXPECT_EQ(onClient0Self->AttachmentsIds, CustomizationIds{}) << "Others: the owner's copy gets no call";

    // A second activation applies again but announces nothing more.
    c.With(0, [&] {
        fp->gameObject().SetActive(false);
        fp->gameObject().SetActive(true);
    });
    c.Step(10);

    // A line on player 0's view stamped with client 2 as its sender is refused.
    c.With(1, [&] {
        net::NetView* view = c.client(1).FindView(c.ViewOf(0));
        net::MessageInfo forged;
        forged.Sender = c.client(1).PlayerList().back();
        forged.viewId = view->ViewID();
        ASSERT_NE(forged.Sender.ActorNumber(), view->OwnerActorNr());
        view->GetComponent<gx_CustomizerSync>()->SyncCustomizer(0, "0,0,0,0,3", forged);
    });
    EXPECT_EQ(onClient1->AttachmentsIds, (CustomizationIds{0, 1, 0, 0, 2}));
}

TEST(CustomizerMatch, ExtraRoundsCountOnceAndGoBackWhenTheAttachmentHides) {
    PlayerCluster c({kDelta});
    ASSERT_TRUE(c.Play(1));
    c.With(0, [&] {
        gx_Gun* gun =
            c.gm(0).OurPlayer.get()->GetComponentInChildren<gx_GunManager>(true)->GetCurrentWeapon();
        const int base = gun->bulletsPerClip;
        GameObject* mag = c.runtime(0).CreateGameObject("Extended");
        mag->SetActive(false);
        mag->transform().SetParent(&gun->transform(), false);
        auto* mod = mag->AddComponent<gx_AttachmentGunModifier>();
        mod->AddBullets = true;
        mod->ExtraBullets = 10;
        mod->m_Gun = Ref<gx_Gun>(gun);
        mag->SetActive(true);
        EXPECT_EQ(gun->bulletsPerClip, base + 10);
        // A weapon switch hides the gun with it: still mounted, counted once.
        gun->gameObject().SetActive(false);
        gun->gameObject().SetActive(true);
        EXPECT_EQ(gun->bulletsPerClip, base + 10);
        mag->SetActive(false);
        EXPECT_EQ(gun->bulletsPerClip, base);
        EXPECT_LE(gun->bulletsLeft, base);
    });
}

}  // namespace
}  // namespace kora::test
