/*
 * Moves a character in and out of trigger volumes and compares what each probe recorded with the
 * exact text expected. ZoneRig carries a probe on the zone and another on the walker, so one
 * crossing is checked from both sides. Enters are read only after frames have run, while the exits
 * caused by disabling the walker or deactivating the zone are read straight away.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace kora::test {
namespace {

// A trigger zone on open floor and a walker that crosses it, both recording what they hear.
struct ZoneRig : MapRuntime {
    GameObject* zone;
    PhysicsProbe* zoneProbe;
    CharacterController* walker;
    PhysicsProbe* walkerProbe;

    ZoneRig() {
        zone = runtime.CreateGameObject("Zone");
        zone->transform().SetPosition({0, 1, -15});
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Centred on x = 0 with full size 2, the zone covers x from -1 to 1.
        box->size = {2, 2, 2};
        zoneProbe = zone->AddComponent<PhysicsProbe>();
        walker = AddWalker({-5, 0, -15});
        walkerProbe = walker->gameObject().AddComponent<PhysicsProbe>();
        // These frames run while the walker stands at x = -5, well outside the zone, so both
        // records are still empty when a test starts.
        Frames(2);
    }
    void WalkTo(float x) {
        Walk(walker, {(x - walker->transform().position().x) * 50.0f, 0, 0}, 1), Frames(1);
    }
};

TEST(MapTriggers, WalkThroughEntersAndExitsOnceForBothSides) {
    ZoneRig rig;
    rig.Walk(rig.walker, {4, 0, 0}, 100);  // -5 to 3 through the zone at [-1, 1]
    rig.Frames(1);
    EXPECT_EQ(rig.zoneProbe->Joined(), "enter:Walker exit:Walker");
    EXPECT_EQ(rig.walkerProbe->Joined(), "enter:Zone exit:Zone");
}

TEST(MapTriggers, DisableDeactivateAndDestroyInsideExitAndReturningEnters) {
    ZoneRig rig;
    // 50 steps of 0.02 s at speed 5 cover 5 units, from -5 to 0.
    rig.Walk(rig.walker, {5, 0, 0}, 50);  // stops at 0, inside
    rig.Walk(rig.walker, {0, 0, 0}, 5);
    ASSERT_EQ(rig.zoneProbe->Joined(), "enter:Walker");

    rig.walker->SetEnabled(false);
    EXPECT_EQ(rig.zoneProbe->Joined(), "enter:Walker exit:Walker") << "at once";
    rig.Frames(3);
    rig.walker->SetEnabled(true);
    rig.Frames(2);
    EXPECT_EQ(rig.zoneProbe->Joined(), "enter:Walker exit:Walker enter:Walker") << "enabled again inside";

    // This exit reaches the zone only, because the walker's own probe sits on the object being
    // deactivated. Its record therefore shows two enters in a row.
    rig.walker->gameObject().SetActive(false);
    rig.Frames(2);
    rig.walker->gameObject().SetActive(true);
    rig.Frames(2);
    EXPECT_EQ(rig.zoneProbe->Joined(), "enter:Walker exit:Walker enter:Walker exit:Walker enter:Walker");
    EXPECT_EQ(rig.walkerProbe->Joined(), "enter:Zone exit:Zone enter:Zone enter:Zone")
        << "an inactive object hears nothing";

    // Deactivating the zone itself: the walker hears the exit.
    rig.zone->SetActive(false);
    EXPECT_EQ(rig.walkerProbe->lines.back(), "exit:Zone");
    rig.zone->SetActive(true);
    rig.Frames(2);
    EXPECT_EQ(rig.walkerProbe->lines.back(), "enter:Zone");

    // From here only the zone's probe is read, since the walker's probe goes away with its object.
    size_t before = rig.zoneProbe->lines.size();
    Destroy(&rig.walker->gameObject());
    rig.Frames(2);
    ASSERT_EQ(rig.zoneProbe->lines.size(), before + 1);
    EXPECT_EQ(rig.zoneProbe->lines.back(), "exit:Walker");
}

TEST(MapTriggers, TheLadderVolumeReportsAClimber) {
    MapRuntime map;
    // The probe is attached before the walker exists, so it cannot miss the enter.
    auto* probe = map.Find("Ladder")->AddComponent<PhysicsProbe>();
    CharacterController* cc = map.AddWalker({8, 0, -6});
    map.Walk(cc, {2, 0, 0}, 40);
    EXPECT_EQ(probe->Joined(), "enter:Walker");
    EXPECT_LT(cc->transform().position().x, 10.5f - 0.4f + 0.01f) << "the wall behind the ladder stops it";
}

}  // namespace
}  // namespace kora::test
