// Kits over the match cluster on Harbor: placed kits heal or refill the local player, go on every client and
// come back; a joiner replays a take only for what is left of it; a called drop lands alike everywhere; a
// name never removes anything but a dropped kit. And the out-of-bounds countdown.
#include <gtest/gtest.h>

#include "core/event_handler.h"
#include "match/player_ui_bank.h"
#include "platform/net/net_view.h"
#include "platform/ui/text.h"
#include "platform/ui/world_text.h"
#include "player/death_zone.h"
#include "player_cluster.h"
#include "weapons/ammo_kit.h"
#include "weapons/drop_delivery.h"
#include "weapons/item_manager.h"
#include "weapons/medical_kit.h"
#include "weapons/throw_kits.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

GameObject* KitOn(PlayerCluster& c, int i, const std::string& name) {
    return c.With(i, [&] {
        return GameObject::Find("Items")->transform().Find(name)
                   ? &GameObject::Find("Items")->transform().Find(name)->gameObject()
                   : nullptr;
    });
}

// Client i's own player walks onto `at` and stays there for a few frames.
void StandAt(PlayerCluster& c, int i, Vector3 at) {
    c.With(i, [&] { c.gm(i).OurPlayer.get()->transform().SetPosition(at); });
    c.Step(5);
}

TEST(KitsMatch, AMedicalKitHealsAHurtPlayerOnlyAndComesBackForEveryone) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const Vector3 kit = c.With(0, [&] { return KitOn(c, 0, "MedicalKit0")->transform().position(); });
    StandAt(c, 0, kit);
    EXPECT_TRUE(KitOn(c, 0, "MedicalKit0")->activeSelf()) << "full health leaves the kit in place";
    StandAt(c, 0, kit + Vector3(0, 0, 6));

    c.Hit(1, 0, 40);
    c.Step(10);
    const float hurt = c.HealthEverywhere(0)[0];
    ASSERT_LT(hurt, 75);
    StandAt(c, 0, kit);
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(0)[0], hurt + 25);
    EXPECT_FALSE(KitOn(c, 0, "MedicalKit0")->activeSelf());
    EXPECT_FALSE(KitOn(c, 1, "MedicalKit0")->activeSelf()) << "gone on the other client too";
    StandAt(c, 0, kit + Vector3(0, 0, 6));
    c.StepSeconds(15.5f);
    EXPECT_TRUE(KitOn(c, 0, "MedicalKit0")->activeSelf());
    EXPECT_TRUE(KitOn(c, 1, "MedicalKit0")->activeSelf());
}

TEST(KitsMatch, AnAmmoKitIsAlwaysTakenOnceAndAJoinerReplaysOnlyWhatIsLeft) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    int refills = 0;
    c.With(0, [&] { gx_EventHandler::OnKitAmmo().Add(nullptr, [&](int, int, int) { ++refills; }); });
    const Vector3 kit = c.With(0, [&] { return KitOn(c, 0, "AmmoKit0")->transform().position(); });
    StandAt(c, 0, kit);
    c.Step(20);
    EXPECT_EQ(refills, 1);
    EXPECT_FALSE(KitOn(c, 1, "AmmoKit0")->activeSelf());
    StandAt(c, 0, kit + Vector3(0, 0, 6));

    // Ten seconds later a third player comes in: the kit is hidden only for the five seconds left.
    c.StepSeconds(10);
    RoomSetup setup;
    ASSERT_TRUE(c.Enter(2, setup));
    c.LoadMap(2, "Harbor");
    c.Step(20);
    EXPECT_FALSE(KitOn(c, 2, "AmmoKit0")->activeSelf());
    c.StepSeconds(5.5f);
    EXPECT_TRUE(KitOn(c, 2, "AmmoKit0")->activeSelf());
    EXPECT_TRUE(KitOn(c, 0, "AmmoKit0")->activeSelf());
}

TEST(KitsMatch, ACalledDropLandsAlikeEverywhereAndNamesRemoveOnlyDroppedKits) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.With(0, [&] {
        auto* thrower = c.gm(0).OurPlayer.get()->GetComponent<gx_ThrowKits>();
        if (thrower == nullptr) thrower = c.gm(0).OurPlayer.get()->AddComponent<gx_ThrowKits>();
        thrower->DropCallerTemplate = TemplateRef{"DropCaller"};
        thrower->ThrowCaller(1);
    });
    // The marker's delay, the beacon's 2 s, half the fall: the beacon's timer counts down in the world.
    c.StepSeconds(1.4f + 2 + 5);
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            const auto* beacon = FindObjectOfType<gx_DropDelivery>();
            const WorldText* timer = beacon != nullptr ? beacon->TimeText.get() : nullptr;
            ASSERT_NE(timer, nullptr) << i;
            EXPECT_TRUE(timer->gameObject().activeInHierarchy()) << i;
            ASSERT_EQ(timer->text.size(), 5u) << timer->text;
            EXPECT_EQ(timer->text.substr(0, 3), "00:") << timer->text;
            const int left = std::stoi(timer->text.substr(3));
            EXPECT_TRUE(left >= 3 && left <= 5) << timer->text;
        });
    // The rest of the fall and 1.5 s.
    c.StepSeconds(5 + 1.5f + 0.5f);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            for (Transform* child : GameObject::Find("Items")->transform().children())
                if (auto* ammo = child->gameObject().GetComponent<gx_AmmoKit>();
                    ammo != nullptr && ammo->typekit == 2)
                    names.push_back(child->gameObject().name());
        });
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(names[0].rfind("Kit", 0), 0u);

    // A name that is no dropped kit removes nothing.
    c.With(1, [&] { gx_ItemManager::Instance()->DestroyGO("Match"); });
    c.Step(10);
    EXPECT_NE(c.With(0, [] { return GameObject::Find("Match"); }), nullptr);
    c.With(1, [&] { gx_ItemManager::Instance()->DestroyGO(names[1]); });
    c.Step(10);
    EXPECT_EQ(c.With(0, [&] { return GameObject::Find("Items")->transform().Find(names[0]); }), nullptr);
}

TEST(DeathZoneMatch, TheCountdownKillsAPlayerWhoStaysAndStopsForOneWhoLeaves) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const Vector3 water =
        c.With(0, [] { return GameObject::Find("OutOfBounds")->transform().GetChild(0)->position(); });
    const Vector3 safe = c.With(0, [&] { return c.gm(0).OurPlayer.get()->transform().position(); });
    Text* label = c.With(
        0, [] { return gx_PlayerUIBank::Instance()->KillZoneUI.get()->GetComponentInChildren<Text>(true); });
    StandAt(c, 0, water);
    EXPECT_NE(label->text.find("<color=red><size=25>05</size>s</color>"), std::string::npos) << label->text;
    c.StepSeconds(2);
    EXPECT_NE(label->text.find(">03<"), std::string::npos) << label->text;
    StandAt(c, 0, safe);
    EXPECT_FALSE(label->gameObject().activeInHierarchy());
    StandAt(c, 0, water);
    EXPECT_NE(label->text.find(">05<"), std::string::npos) << "a new entry starts again";
    c.StepSeconds(5.2f);
    EXPECT_EQ(c.Deaths(0), 1);
    EXPECT_FALSE(label->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace kora::test
