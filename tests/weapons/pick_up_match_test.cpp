// Weapon pick-ups over the match cluster: a take replaces the held gun and removes the pick-up on every
// client, one pick-up has one taker, forged calls change nothing, and a death leaves the carried weapon.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "match/player_ui_bank.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "player_cluster.h"
#include "support/lobby_driver.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/gun_pick_up.h"
#include "weapons/pick_gun_manager.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;
constexpr const char* kPlaced = "GunPickUp_BulwarkLMG";  // Harbor's placed light machine gun (id 3)

gx_GunManager* Guns(PlayerCluster& c, int i) {
    return c.With(i, [&]() -> gx_GunManager* {
        GameObject* me = c.gm(i).OurPlayer.get();
        return me != nullptr ? me->GetComponentInChildren<gx_GunManager>(true) : nullptr;
    });
}

bool Exists(PlayerCluster& c, int i, const char* name) {
    return c.With(i, [&] { return GameObject::Find(name) != nullptr; });
}

// The pick-ups of weapon `id` on client i (placed or thrown).
std::vector<gx_GunPickUp*> PickUpsOf(PlayerCluster& c, int i, int id) {
    return c.With(i, [&] {
        std::vector<gx_GunPickUp*> out;
        for (gx_GunPickUp* p : FindObjectsOfType<gx_GunPickUp>())
            if (p->GunID == id && !p->Taken) out.push_back(p);
        return out;
    });
}

void Take(PlayerCluster& c, int i, const char* name) {
    c.With(i, [&] {
        GameObject* object = GameObject::Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<gx_GunPickUp>()->Pickup();
    });
}

TEST(PickUpMatch, ATakeReplacesTheHeldGunEverywhereAndDropsItWithItsAmmunition) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(gx_GunPickUp::kInertTime + 0.1f);
    gx_GunManager* guns = Guns(c, 0);
    ASSERT_NE(guns, nullptr);
    gx_Gun* held = guns->GetCurrentWeapon();
    ASSERT_NE(held, nullptr);
    held->bulletsLeft = 7;
    const int reserve = held->numberOfClips;
    Take(c, 0, kPlaced);
    c.StepSeconds(guns->PickUpTime + 0.5f);
    EXPECT_EQ(guns->GetCurrentGunID(), 3);
    EXPECT_EQ(guns->GetCurrentWeapon()->numberOfClips, 200) << "the placed pick-up's reserve";
    EXPECT_EQ(guns->GetCurrentWeapon()->bulletsLeft, 100) << "and its magazine";
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_FALSE(Exists(c, i, kPlaced)) << "client " << i;
        // The Assault primary went down where the taker stands, with exactly what it held.
        const std::vector<gx_GunPickUp*> dropped = PickUpsOf(c, i, 0);
        ASSERT_EQ(dropped.size(), 1u) << "client " << i;
        EXPECT_EQ(dropped[0]->Info.Bullets, 7);
        EXPECT_EQ(dropped[0]->Info.Clips, reserve);
        EXPECT_FALSE(dropped[0]->AutoDestroy) << "a replaced weapon stays until taken";
    }
    // Taking the dropped gun back restores it exactly.
    c.StepSeconds(gx_GunPickUp::kInertTime + 0.1f);
    c.With(0, [&] { PickUpsOf(c, 0, 0)[0]->Pickup(); });
    c.StepSeconds(guns->PickUpTime + 0.5f);
    EXPECT_EQ(guns->GetCurrentGunID(), 0);
    EXPECT_EQ(guns->GetCurrentWeapon()->bulletsLeft, 7);
    EXPECT_EQ(guns->GetCurrentWeapon()->numberOfClips, reserve);
}

TEST(PickUpMatch, TwoTakersInOneFrameMakeOneOwnerEverywhere) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(gx_GunPickUp::kInertTime + 0.1f);
    Take(c, 0, kPlaced);
    Take(c, 1, kPlaced);
    c.StepSeconds(3.5f);
    int takers = 0;
    for (int i = 0; i < 2; ++i)
        takers += Guns(c, i)->GetCurrentGunID() == 3 ? 1 : 0;
    EXPECT_EQ(takers, 1);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_FALSE(Exists(c, i, kPlaced)) << "client " << i;
        EXPECT_EQ(PickUpsOf(c, i, 3).size(), 0u) << "client " << i << ": no second light machine gun";
    }
}

TEST(PickUpMatch, ForgedCallsChangeNothing) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const int victimView = c.ViewOf(0);
    c.With(1, [&] {
        net::NetView* view = gx_PickGunManager::Instance()->networkView();
        // "PickUp" naming the match object, and a placed pick-up under another weapon's id.
        view->RPC("PickUp", net::RpcTarget::AllBufferedViaServer, std::string("Match"), 0,
                  std::vector<int>{1, 1});
        view->RPC("PickUp", net::RpcTarget::AllBufferedViaServer, std::string(kPlaced), 0,
                  std::vector<int>{1, 1});
        // A throw in another player's name.
        view->RPC("TrowGunRPC", net::RpcTarget::AllViaServer, 0, Vector3(), std::string("x"),
                  std::vector<int>{1, 1, victimView}, false);
    });
    c.Step(10);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_TRUE(Exists(c, i, "Match")) << "client " << i;
        EXPECT_TRUE(Exists(c, i, kPlaced)) << "client " << i;
        EXPECT_EQ(PickUpsOf(c, i, 0).size(), 0u) << "client " << i;
        EXPECT_GE(c.LogCount(i, "PickUp from actor"), 2u) << "client " << i;
        EXPECT_GE(c.LogCount(i, "TrowGunRPC from actor"), 1u) << "client " << i;
    }
}

TEST(PickUpMatch, ADeathLeavesTheCarriedWeaponForAWhile) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    gx_Gun* held = Guns(c, 0)->GetCurrentWeapon();
    ASSERT_NE(held, nullptr);
    const int bullets = held->bulletsLeft, reserve = held->numberOfClips;
    c.Hit(1, 0, 500);
    c.Step(10);
    ASSERT_EQ(c.Deaths(0), 1);
    for (int i = 0; i < c.size(); ++i) {
        const std::vector<gx_GunPickUp*> dropped = PickUpsOf(c, i, 0);
        ASSERT_EQ(dropped.size(), 1u) << "client " << i;
        EXPECT_EQ(dropped[0]->Info.Bullets, bullets);
        EXPECT_EQ(dropped[0]->Info.Clips, reserve);
        EXPECT_TRUE(dropped[0]->AutoDestroy);
    }
}

// The prompt of a pick-up in focus shows on the HUD with the weapon's name; tapping it takes the weapon.
TEST(PickUpMatch, ThePromptShowsTheWeaponAndATapTakesIt) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(gx_GunPickUp::kInertTime + 0.1f);
    gx_PlayerUIBank* bank = c.With(0, [&] { return c.hud(0).PlayerUI(); });
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->PickUpUI->activeSelf());
    c.With(0, [&] { GameObject::Find(kPlaced)->GetComponent<gx_GunPickUp>()->FocusThis(true); });
    ASSERT_TRUE(bank->PickUpUI->activeSelf());
    const std::string name = c.With(0, [] { return gx_GameData::Instance()->GetWeapon(3).Name; });
    EXPECT_EQ(bank->PickUpText->text,
              ToUpperInvariant("Press [E] for pick up <color=#70ABFF>" + name + "</color>"));
    LobbyDriver driver(c.runtime(0));
    ASSERT_TRUE(driver.Tap("HUD/PlayerUI/PickUp")) << driver.error();
    c.StepSeconds(Guns(c, 0)->PickUpTime + 0.5f);
    EXPECT_EQ(Guns(c, 0)->GetCurrentGunID(), 3);
    EXPECT_FALSE(bank->PickUpUI->activeSelf());
}

// The weapon a death leaves goes by itself after 15 s, on every client.
TEST(PickUpMatch, ADeathDropGoesAfterFifteenSeconds) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.Hit(1, 0, 500);
    c.Step(10);
    ASSERT_EQ(c.Deaths(0), 1);
    c.StepSeconds(14.0f);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_EQ(PickUpsOf(c, i, 0).size(), 1u) << "client " << i << ": still there before 15 s";
    c.StepSeconds(1.5f);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_EQ(PickUpsOf(c, i, 0).size(), 0u) << "client " << i << ": gone after 15 s";
}

// A player who joins after a pick-up was taken does not see it: the take is buffered for joiners.
TEST(PickUpMatch, AJoinerDoesNotSeeATakenPickUp) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    c.StepSeconds(gx_GunPickUp::kInertTime + 0.1f);
    Take(c, 0, kPlaced);
    c.StepSeconds(3.0f);
    ASSERT_FALSE(Exists(c, 1, kPlaced));
    RoomSetup setup;
    ASSERT_TRUE(c.Enter(2, setup));
    c.LoadMap(2);
    c.Step(30);
    ASSERT_EQ(c.ActiveScene(2), "Harbor");
    EXPECT_FALSE(Exists(c, 2, kPlaced));
    EXPECT_TRUE(Exists(c, 2, "GunPickUp_Longreach")) << "the other placed pick-up stays";
}

}  // namespace
}  // namespace kora::test
