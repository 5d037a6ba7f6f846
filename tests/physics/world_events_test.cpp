/*
 * Advances a World in steps of 0.02 s and checks the trigger events, contacts, forces and
 * collision filters that result. The event lists describe the latest step, so the tests read them
 * after each Step and add them up themselves. Exits caused by disabling or destroying a body
 * between steps arrive through a separate output vector instead. TriggerRig keeps running totals
 * of enters and exits for one walker and one zone.
 */
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace kora::phys::test {
namespace {

struct TriggerRig {
    // Must stay the first member: members are initialised in declaration order, and the bodies
    // below are created in this world.
    World world;
    BodyId floor = AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    // Covers x from 4 to 6. With the walker's radius of 0.4 the two touch from about 3.6 to 6.4.
    BodyId zone = AddBox(world, {5, 1, 0}, {2, 2, 2}, 0, true);
    BodyId walker;
    int enters = 0, exits = 0;

    TriggerRig() {
        BodyDesc d;
        d.shape = ShapeDesc::Capsule(0.4f, 1.8f);
        d.kind = BodyKind::Character;
        d.position = {0, 1, 0};
        // The floor and the zone are on layer 0, so the pair (0, 8) alone decides whether they
        // meet the walker.
        d.layer = 8;
        walker = world.CreateBody(d);
    }
    // Also checks that each event names this zone and this walker in the right roles, so an event
    // for some other pair fails the test.
    void Count(const std::vector<TriggerEvent>& events) {
        for (const TriggerEvent& e : events) {
            EXPECT_EQ(e.trigger, zone);
            EXPECT_EQ(e.other, walker);
            (e.enter ? enters : exits)++;
        }
    }
    // Places the walker directly instead of moving it by velocity, then steps and counts. Call it
    // once per position, as each call adds that step's events to the totals.
    void StepAt(float x) {
        world.SetPose(walker, {x, 1, 0}, Quaternion::identity);
        world.Step(0.02f);
        Count(world.triggerEvents());
    }
};

TEST(WorldEvents, WalkThroughATriggerEntersAndExitsOnce) {
    TriggerRig rig;
    for (float x = 0; x <= 10; x += 0.1f) {
        rig.StepAt(x);
        // The window is narrower than the touching range of 3.6 to 6.4, so rounding at the edges
        // does not matter.
        if (x > 4.0f && x < 6.0f) {
            EXPECT_EQ(rig.enters, 1) << x;
        }
    }
    EXPECT_EQ(rig.enters, 1);
    EXPECT_EQ(rig.exits, 1);
    for (float x = 10; x >= 0; x -= 0.1f)
        rig.StepAt(x);
    EXPECT_EQ(rig.enters, 2) << "enters again on the way back";
    EXPECT_EQ(rig.exits, 2);
}

TEST(WorldEvents, RemovalInsideExitsAtOnceAndReturningEntersAgain) {
    // Variant 0 disables the walker, 1 disables the zone and 2 destroys the walker.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        TriggerRig rig;
        rig.StepAt(5);
        ASSERT_EQ(rig.enters, 1);
        std::vector<TriggerEvent> removal;
        BodyId removed = variant == 1 ? rig.zone : rig.walker;
        if (variant < 2) {
            rig.world.SetEnabled(removed, false, &removal);
        } else {
            rig.world.DestroyBody(removed, &removal);
        }
        ASSERT_EQ(removal.size(), 1u);
        EXPECT_FALSE(removal[0].enter);
        // StepAt counts only what a step reports, so the removal exit has to be added by hand.
        rig.Count(removal);
        rig.world.Step(0.02f);
        EXPECT_TRUE(rig.world.triggerEvents().empty()) << "the exit is not repeated";
        // A destroyed body cannot be enabled again, so the return is checked for the two disabled
        // variants only.
        if (variant == 2) continue;
        rig.world.SetEnabled(removed, true);
        rig.StepAt(5);
        EXPECT_EQ(rig.enters, 2) << "enabled again inside";
        EXPECT_EQ(rig.exits, 1);
    }
}

TEST(WorldEvents, LayerMatrixAndIgnoresGateTriggers) {
    TriggerRig rig;
    // The walker stands inside the zone, yet a disabled layer pair produces no enter. Allowing the
    // pair again at the same position does, without any movement.
    rig.world.SetLayerCollision(0, 8, false);
    rig.StepAt(5);
    EXPECT_EQ(rig.enters, 0);
    rig.world.SetLayerCollision(0, 8, true);
    rig.StepAt(5);
    EXPECT_EQ(rig.enters, 1);
    // The pair is already touching here. Ignoring it makes the next step report an exit although
    // the walker has not moved.
    rig.world.IgnoreCollision(rig.zone, rig.walker);
    rig.StepAt(5);
    EXPECT_EQ(rig.exits, 1) << "an ignored pair stops touching";
    // The arguments are swapped on purpose: the order of the pair does not matter.
    EXPECT_TRUE(rig.world.IsIgnored(rig.walker, rig.zone));
}

TEST(WorldEvents, FallingBodyEntersAStaticTriggerButStaticGeometryNever) {
    World world;
    AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    // The zone's underside at y = 0 lies on the top of the floor, so the two touch from the first
    // step.
    BodyId zone = AddBox(world, {0, 1, 0}, {2, 2, 2}, 0, true);
    BodyId ball = AddSphere(world, {0, 5, 0}, 0.25f, BodyKind::Dynamic);
    std::vector<TriggerEvent> seen;
    for (int i = 0; i < 100; ++i) {
        world.Step(0.02f);
        // Copied after each step because the world's list covers one step only.
        seen.insert(seen.end(), world.triggerEvents().begin(), world.triggerEvents().end());
    }
    // The ball falls in and comes to rest on the floor inside the zone, so no exit follows its
    // enter.
    ASSERT_EQ(seen.size(), 1u) << "the floor under the zone is static: no pair";
    EXPECT_EQ(seen[0].trigger, zone);
    EXPECT_EQ(seen[0].other, ball);
    EXPECT_TRUE(seen[0].enter);
}

TEST(WorldEvents, DroppedBoxComesToRestAndAnImpulseMovesIt) {
    World world;
    AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    BodyId box = AddBox(world, {0, 3, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    for (int i = 0; i < 150; ++i)
        world.Step(0.02f);
    // After 3 s the box lies on the floor, its centre half an edge above y = 0.
    EXPECT_NEAR(world.Position(box).y, 0.5f, 0.03f);
    EXPECT_LT(world.Velocity(box).magnitude(), 0.05f);
    // Waits up to another 3 s for sleep and leaves as soon as it comes. The bound keeps a restless
    // body from hanging the test.
    for (int i = 0; i < 150 && !world.IsSleeping(box); ++i)
        world.Step(0.02f);
    EXPECT_TRUE(world.IsSleeping(box));

    // The push must wake the box, otherwise the velocity would have no effect in later steps.
    world.AddForce(box, {4, 0, 0}, ForceMode::Impulse);
    EXPECT_FALSE(world.IsSleeping(box));
    EXPECT_NEAR(world.Velocity(box).x, 4.0f, 1e-3f) << "unit mass: impulse = velocity change";
    for (int i = 0; i < 50; ++i)
        world.Step(0.02f);
    EXPECT_GT(world.Position(box).x, 0.5f);

    BodyId heavy = AddBox(world, {5, 0.5f, 5}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    world.SetMass(heavy, 4);
    world.AddForce(heavy, {4, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(world.Velocity(heavy).x, 4.0f, 1e-3f);
    // Cleared so that the next reading shows the impulse alone: 4 / mass 4 = 1, where the velocity
    // change gave the full 4.
    world.SetVelocity(heavy, Vector3::zero);
    world.AddForce(heavy, {4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(world.Velocity(heavy).x, 1.0f, 1e-3f);
}

TEST(WorldEvents, ForceModesScaleByMassAndStepAsDocumented) {
    struct Case {
        ForceMode mode;
        float mass;
        float expected;  // x velocity after one 0.02 s step for a push of 10
    };
    // Mass 2 separates the modes that divide by mass from those that do not, and the step length
    // separates the continuous ones. The four results are 0.1, 0.2, 5 and 10.
    const Case cases[] = {{ForceMode::Force, 2, 10 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 2, 10 * 0.02f},
                          {ForceMode::Impulse, 2, 10 / 2.0f},
                          {ForceMode::VelocityChange, 2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        World world;
        world.SetGravity(Vector3::zero);
        BodyId box = AddBox(world, {0, 0, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
        world.SetMass(box, c.mass);
        world.AddForce(box, {10, 0, 0}, c.mode);
        world.Step(0.02f);
        EXPECT_NEAR(world.Velocity(box).x, c.expected, 1e-3f);
        // No new push is given. If the force were kept, the Force case would grow from 0.1 to 0.2.
        world.Step(0.02f);
        EXPECT_NEAR(world.Velocity(box).x, c.expected, 1e-3f) << "forces last one step";
    }
    World world;
    world.SetGravity(Vector3::zero);
    BodyId box = AddBox(world, {0, 0, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    // The push along z acts 0.5 to the side of the centre, so it gives the full linear velocity of
    // 1 and a spin about y as well.
    world.AddForceAtPosition(box, {0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(world.Velocity(box).z, 1, 1e-3f);
    EXPECT_GT(world.AngularVelocity(box).magnitude(), 0.1f) << "off-centre push spins";
    BodyId wheel = AddBox(world, {5, 0, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    // The counterpart of the off-centre push: a pure torque spins the wheel but leaves its linear
    // velocity at zero.
    world.AddTorque(wheel, {0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(world.AngularVelocity(wheel).y, 3, 1e-3f);
    EXPECT_NEAR(world.Velocity(wheel).magnitude(), 0, 1e-6f);
    BodyId fixed = AddBox(world, {9, 0, 0}, {1, 1, 1});
    world.AddForce(fixed, {10, 0, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(world.Velocity(fixed), Vector3::zero) << "static bodies ignore forces";
}

TEST(WorldEvents, ProjectileHitsAWallAndReportsTheContactOnce) {
    World world;
    BodyId wall = AddBox(world, {5, 2, 0}, {1, 4, 10});
    BodyId shot = AddSphere(world, {0, 1, 0}, 0.1f, BodyKind::Dynamic, 0.05f);
    // Without gravity the shot flies level at y = 1. It covers 30 * 0.02 = 0.6 per step, several
    // times its own radius.
    world.SetUseGravity(shot, false);
    world.SetVelocity(shot, {30, 0, 0});
    int contacts = 0;
    for (int i = 0; i < 50; ++i) {
        world.Step(0.02f);
        for (const ContactEvent& e : world.contactEvents()) {
            ++contacts;
            // An assert rather than an expect, because points[0] is read below.
            ASSERT_GT(e.pointCount, 0);
            // The shot may be either a or b. The normal points towards a and the relative velocity
            // is that of a against b, so both change sign when the shot is b.
            bool shotIsA = e.a == shot;
            EXPECT_EQ(shotIsA ? e.b : e.a, wall);
            Vector3 towardsShot = shotIsA ? e.points[0].normal : -e.points[0].normal;
            EXPECT_LT(towardsShot.x, -0.9f);
            EXPECT_NEAR(e.points[0].point.x, 4.5f, 0.1f);
            // This is the speed of approach before the impact, not what remains after it.
            EXPECT_NEAR((shotIsA ? e.relativeVelocity : -e.relativeVelocity).x, 30.0f, 0.5f);
        }
    }
    EXPECT_EQ(contacts, 1);
    EXPECT_LT(world.Position(shot).x, 4.5f) << "did not pass through";
}

TEST(WorldEvents, LayerMatrixAndIgnoresGateContacts) {
    World world;
    BodyId floor = AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    BodyId ghost = AddBox(world, {0, 2, 0}, {1, 1, 1}, 9, false, BodyKind::Dynamic);
    BodyId ignored = AddBox(world, {3, 2, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    // The control: neither filter applies to it, so it must land while the other two drop through
    // the floor.
    BodyId solid = AddBox(world, {6, 2, 0}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    world.SetLayerCollision(9, 0, false);
    world.IgnoreCollision(ignored, floor);
    // 1.2 s of free fall is about 7 units, far more than the 3 needed to get from y = 2 to below
    // -1.
    for (int i = 0; i < 60; ++i)
        world.Step(0.02f);
    EXPECT_LT(world.Position(ghost).y, -1.0f);
    EXPECT_LT(world.Position(ignored).y, -1.0f);
    EXPECT_NEAR(world.Position(solid).y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace kora::phys::test
