/*
 * Drives a capsule character through small physics worlds and checks where it ends up and which
 * sides it reports touching. Each case builds a fresh rig with a floor at y = 0, adds obstacles,
 * then feeds the motor one displacement per frame at 60 frames a second. The grounded state found
 * by one move is handed to the next, so gravity, landing and stepping work as a loop. Expected
 * positions follow from the box faces and the capsule radius, with small tolerances for the gap
 * the motor keeps.
 */
#include <gtest/gtest.h>

#include "platform/physics/character_motor.h"
#include "world_fixture.h"

namespace kora::phys::test {
namespace {

// The height includes both round ends, so the feet lie half of it, 1.0, below the body's position.
constexpr float kRadius = 0.5f;
constexpr float kHeight = 2.0f;

struct Rig {
    World world;
    // Needs world to be declared above it, since members are initialised in that order. The centre
    // at -0.5 with thickness 1 puts the top at y = 0.
    BodyId floor = AddBox(world, {0, -0.5f, 0}, {60, 1, 60});
    CharacterMotor motor;
    MotorSettings settings;

    BodyId AddCharacter(Vector3 feet) {
        BodyDesc d;
        d.shape = ShapeDesc::Capsule(kRadius, kHeight);
        d.kind = BodyKind::Character;
        // The extra 0.02 keeps the capsule from starting in contact with the ground.
        d.position = feet + Vector3(0, kHeight * 0.5f + 0.02f, 0);
        return world.CreateBody(d);
    }
    Vector3 Feet(BodyId body) const { return world.Position(body) - Vector3(0, kHeight * 0.5f, 0); }

    // Moves like a game would: gravity accumulates while airborne and resets on the ground.
    int Walk(BodyId body, Vector3 perFrame, int frames, bool* groundedOut = nullptr) {
        float vy = 0;
        bool grounded = false;
        int flags = 0;
        for (int i = 0; i < frames; ++i) {
            // On the ground a steady -1 presses the capsule down by about 0.017 a frame, so that
            // contact below keeps being reported. In the air the speed grows by 9.81 / 60 each
            // frame.
            vy = grounded ? -1.0f : vy - 9.81f / 60.0f;
            flags = motor.Move(world, body, perFrame + Vector3(0, vy / 60.0f, 0), settings, grounded);
            grounded = (flags & kCollidedBelow) != 0;
        }
        if (groundedOut != nullptr) *groundedOut = grounded;
        return flags;
    }

    // A ramp rising towards +x from (x0, 0) at `degrees`, 20 long; returns its surface normal.
    Vector3 AddRamp(float x0, float degrees) {
        float a = degrees * Mathf::Deg2Rad;
        // At 30 degrees along is (0.87, 0.5, 0) and n is (-0.5, 0.87, 0).
        Vector3 along(std::cos(a), std::sin(a), 0), n(-std::sin(a), std::cos(a), 0);
        Quaternion q = Quaternion::FromToRotation(Vector3::up, n);
        // The centre lies half the length up the slope and half the thickness under it, so the
        // upper face starts exactly at (x0, 0, 0).
        AddBox(world, Vector3(x0, 0, 0) + along * 10.0f - n * 0.5f, {20, 1, 6}, 0, false, BodyKind::Static,
               q);
        return n;
    }
};

TEST(CharacterMotor, SlidesAlongAWallItWalksInto) {
    Rig rig;
    // The near face is at x = 3 - 0.5 = 2.5, so the centre must stop by 2.0. Along the wall, 60
    // frames of 0.1 give about 6.
    AddBox(rig.world, {3, 2, 0}, {1, 4, 40});
    BodyId c = rig.AddCharacter({0, 0, 0});
    int flags = rig.Walk(c, {0.1f, 0, 0.1f}, 60);
    Vector3 p = rig.world.Position(c);
    EXPECT_NEAR(p.x, 2.5f - kRadius, 0.05f) << "stopped at the wall";
    EXPECT_LE(p.x, 2.5f - kRadius);
    EXPECT_GT(p.z, 5.5f) << "kept moving along it";
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_TRUE(flags & kCollidedBelow);
}

TEST(CharacterMotor, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float step, offset;
        bool climbs;
    };
    for (Case k : {Case{0.3f, 0.4f, true}, Case{0.6f, 0.4f, false}, Case{0.3f, 0.2f, false}}) {
        SCOPED_TRACE(testing::Message() << "step " << k.step << " offset " << k.offset);
        Rig rig;
        rig.settings.stepOffset = k.offset;
        // The box starts at x = 2 and its top is at the step height. An unhindered walk covers 100
        // * 0.05 = 5, while a blocked one ends a radius short of the edge, at 1.5.
        AddBox(rig.world, {4, k.step * 0.5f, 0}, {4, k.step, 6});
        BodyId c = rig.AddCharacter({0, 0, 0});
        bool grounded = false;
        rig.Walk(c, {0.05f, 0, 0}, 100, &grounded);
        Vector3 feet = rig.Feet(c);
        EXPECT_TRUE(grounded);
        if (k.climbs) {
            EXPECT_GT(feet.x, 2.5f);
            EXPECT_NEAR(feet.y, k.step, 0.05f);
        } else {
            EXPECT_NEAR(feet.x, 2.0f - kRadius, 0.05f);
            EXPECT_NEAR(feet.y, 0.0f, 0.05f);
        }
    }
}

TEST(CharacterMotor, WalksUpSlopesUnderTheLimitOnly) {
    for (float degrees : {30.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        Rig rig;
        rig.settings.slopeLimit = 45;
        rig.AddRamp(2, degrees);
        BodyId c = rig.AddCharacter({0, 0, 0});
        // The 160 frames ask for 8 units forward, enough to pass x = 7 on the gentle ramp, where
        // the surface is already about 2.9 high.
        rig.Walk(c, {0.05f, 0, 0}, 160);
        Vector3 feet = rig.Feet(c);
        if (degrees < 45) {
            EXPECT_GT(feet.x, 7.0f);
            EXPECT_GT(feet.y, 2.5f) << "climbed the ramp";
        } else {
            EXPECT_LT(feet.x, 2.5f);
            EXPECT_LT(feet.y, 0.5f) << "the ramp is a wall";
        }
    }
}

TEST(CharacterMotor, StaysOnAGentleSlopeAndSlidesOffASteepOne) {
    for (float degrees : {30.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        Rig rig;
        Vector3 n = rig.AddRamp(2, degrees);
        float a = degrees * Mathf::Deg2Rad;
        Vector3 surface = Vector3(2, 0, 0) + Vector3(std::cos(a), std::sin(a), 0) * 4.0f;
        BodyDesc d;
        d.shape = ShapeDesc::Capsule(kRadius, kHeight);
        d.kind = BodyKind::Character;
        // AddCharacter would sink the round end into a slope, because it leaves its gap straight
        // up. Here the lower sphere's centre is set a radius plus 0.02 off the surface along the
        // normal, and the body's centre is 0.5 above that.
        d.position = surface + n * (kRadius + 0.02f) + Vector3(0, kHeight * 0.5f - kRadius, 0);
        BodyId c = rig.world.CreateBody(d);
        Vector3 before = rig.world.Position(c);
        rig.Walk(c, Vector3::zero, 90);
        Vector3 after = rig.world.Position(c);
        if (degrees < 45) {
            EXPECT_LT(Vector3::Distance(before, after), 0.05f) << "stands still";
        } else {
            EXPECT_LT(after.y, before.y - 1.0f) << "slid down";
            EXPECT_LT(after.x, before.x - 0.5f) << "away from the slope";
        }
    }
}

TEST(CharacterMotor, GroundedOnLandingAndFlagsUnderACeiling) {
    Rig rig;
    BodyId c = rig.AddCharacter({0, 3, 0});
    int flags = rig.motor.Move(rig.world, c, {0, -0.5f, 0}, rig.settings, false);
    EXPECT_EQ(flags, 0) << "still in the air";
    bool grounded = false;
    // About 2.5 is left to fall, which takes some 43 frames, so 60 include the landing.
    flags = rig.Walk(c, Vector3::zero, 60, &grounded);
    EXPECT_TRUE(grounded);
    EXPECT_EQ(flags, kCollidedBelow);
    EXPECT_NEAR(rig.Feet(c).y, 0, 0.05f);

    AddBox(rig.world, {0, 3, 0}, {4, 1, 4});  // ceiling from y = 2.5
    // The head is at about 2.0, so a move of 1.0 has to be cut short at the ceiling.
    flags = rig.motor.Move(rig.world, c, {0, 1.0f, 0}, rig.settings, true);
    EXPECT_TRUE(flags & kCollidedAbove);
    EXPECT_LE(rig.world.Position(c).y + kHeight * 0.5f, 2.5f);
}

TEST(CharacterMotor, TwoCharactersDoNotOverlapUnlessIgnored) {
    Rig rig;
    BodyId a = rig.AddCharacter({0, 0, 0});
    BodyId b = rig.AddCharacter({3, 0, 0});
    // The 6 units asked for would carry a past b at x = 3; it must stop with the centres two
    // radii, 1.0, apart.
    int flags = rig.Walk(a, {0.1f, 0, 0}, 60);
    EXPECT_TRUE(flags & kCollidedSides);
    float gap = rig.world.Position(b).x - rig.world.Position(a).x;
    EXPECT_GE(gap, 2 * kRadius);
    EXPECT_LT(gap, 2 * kRadius + 0.05f);

    rig.world.IgnoreCollision(a, b);
    // From about x = 2, another 3 units take a beyond b.
    rig.Walk(a, {0.1f, 0, 0}, 30);
    EXPECT_GT(rig.world.Position(a).x, 4.0f) << "walked through";
}

}  // namespace
}  // namespace kora::phys::test
