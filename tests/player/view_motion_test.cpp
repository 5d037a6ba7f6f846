// The first-person view motion on small rigs: the camera shake's bounds, fade and restart, the head bob's
// landing spring, the weapon's sprint pose, the landing tip of the weapon holder and the stored effect
// switches reaching the player and the weapon camera.

#include <cmath>
#include <map>

#include "core/game_data.h"
#include "core/properties_keys.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/audio_system.h"
#include "platform/media/post_processing.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "player/camera_shaker.h"
#include "player/delay_smooth.h"
#include "player/head_bob.h"
#include "player/til_head.h"
#include "player_fixture.h"
#include "weapons/gun.h"
#include "weapons/weapon_movements.h"

namespace kora::test {
namespace {

// Checks the view-motion components over ticked frames against worked-out bounds and exact rest
// poses. MakeCamera builds a head, a player camera and a weapon camera, while SprintPoseTest adds
// a floor, a body and a gun whose state the test writes by hand. Shakes, landings and effect
// switches mostly arrive through the global event handler, which is not aimed at one camera, so
// tests that loop over cases switch each camera off before building the next.
class ViewMotionTest : public PlayerTest {
  protected:
    // A player camera (with post-processing when asked) under a still head, the weapon camera its first
    // child.
    gx_CameraShaker* MakeCamera(const char* name, bool effects) {
        GameObject* head = rt.CreateGameObject(std::string(name) + "Head");
        head->transform().SetPosition(Vector3(0, 1.6f, 0));
        GameObject* cam = rt.CreateGameObject(name);
        // The camera stays inactive until the weapon camera and the effects are attached, because
        // the shaker looks them up when it is activated. The stored-switch test relies on this: it
        // reads both effect references without ticking a frame.
        cam->SetActive(false);
        cam->transform().SetParent(&head->transform(), false);
        cam->AddComponent<Camera>();
        GameObject* weapon = rt.CreateGameObject("WeaponCamera");
        weapon->transform().SetParent(&cam->transform(), false);
        weapon->AddComponent<Camera>();
        if (effects) {
            cam->AddComponent<PostProcessing>();
            weapon->AddComponent<PostProcessing>();
        }
        auto* shaker = cam->AddComponent<gx_CameraShaker>();
        cam->SetActive(true);
        return shaker;
    }

    // Euler angles may come back as 0 to 360. The signed form turns 350 into -10, so that maxima
    // and absolute values measure the distance from rest.
    static float Angle(float degrees) { return Mathf::DeltaAngle(0, degrees); }
};

TEST_F(ViewMotionTest, AShakeHoldsItsBoundsForThreeQuartersThenFadesAndSnapsToRest) {
    struct Case {
        bool aim;
        float position, angle;
    };
    // With the same shake arguments, aiming lowers the position bound from 0.75 to 0.25 but the
    // angle only from 10 to 6.25 degrees.
    for (const Case k : {Case{false, 0.75f, 10}, Case{true, 0.25f, 6.25f}}) {
        SCOPED_TRACE(k.aim ? "aimed" : "hip");
        gx_CameraShaker* shaker = MakeCamera("Cam", false);
        Frames();
        gx_EventHandler::PlayerLocalShakeEvent(5, 1, 0.25f, k.aim);
        float held = 0, heldAngle = 0, late = 0;
        int frames = 0;
        float elapsed = 0;
        // The cap of 80 frames turns a shake that never ends into a failed frame count instead of
        // a hang.
        while (shaker->shaking() && frames < 80) {
            Frames();
            ++frames;
            // The frame that ends the shake has already snapped to rest, so it is counted in
            // `frames` but not measured.
            if (!shaker->shaking()) break;
            elapsed += kDt;
            const Vector3 p = shaker->targetPosition();
            const Vector3 a = shaker->targetAngles();
            const float pm = std::max(std::fabs(p.x), std::fabs(p.y));
            const float am = std::max(std::fabs(Angle(a.x)), std::fabs(Angle(a.y)));
            ASSERT_LE(pm, k.position + 1e-5f);
            ASSERT_LE(am, k.angle + 1e-3f);
            // Near zero the quotient would be mostly rounding error. Elsewhere it is constant, 10
            // / 0.75 = 13.3 from the hip and 6.25 / 0.25 = 25 when aimed, because both offsets
            // scale the same jitter.
            if (pm > 1e-3f) {
                EXPECT_NEAR(am / pm, k.angle / k.position, 1e-3f) << "one jitter drives both";
            }
            if (elapsed <= 0.75f) {
                held = std::max(held, pm);
                heldAngle = std::max(heldAngle, am);
            } else if (elapsed > 0.95f) {
                // A straight fade over the last quarter second has 0.05 / 0.25 = 0.2 of its
                // strength left at 0.95 s, which is the bound checked below.
                late = std::max(late, pm);
            }
        }
        // The jitter varies from frame to frame, so the test asks only that its peak over the
        // roughly 37 held frames comes within a tenth of the bound.
        EXPECT_GT(held, 0.9f * k.position) << "full strength while held";
        EXPECT_GT(heldAngle, 0.9f * k.angle);
        EXPECT_LE(late, 0.2f * k.position + 1e-5f) << "faded near the end";
        EXPECT_NEAR(frames, 51, 1) << "1 s of frames, then the snap";
        EXPECT_EQ(shaker->transform().localPosition(), shaker->OrigiPosition);
        EXPECT_EQ(shaker->transform().localRotation(), shaker->DefaultCamRot);
        shaker->gameObject().SetActive(false);
    }
}

TEST_F(ViewMotionTest, AShakeIgnoresItsFirstArgumentAndARestartDoesNotSnap) {
    gx_CameraShaker* a = MakeCamera("A", false);
    gx_CameraShaker* b = MakeCamera("B", false);
    Frames();
    // The shakes are started directly, not by the event, so that each camera can get its own first
    // argument. The exact comparison also requires both cameras to jitter alike in the same frame.
    a->OnShake(0.01f, 0.5f, 0.25f, false);
    b->OnShake(40, 0.5f, 0.25f, false);
    // Thirty frames are 0.6 s, enough to cover the whole 0.5 s shake and the snap at its end.
    for (int i = 0; i < 30; ++i) {
        Frames();
        ASSERT_EQ(a->transform().localPosition(), b->transform().localPosition()) << "frame " << i;
        ASSERT_EQ(a->transform().localRotation(), b->transform().localRotation()) << "frame " << i;
    }

    a->OnShake(0, 1, 0.25f, false);
    Frames(10);
    const Vector3 pose = a->transform().localPosition();
    ASSERT_NE(pose, a->OrigiPosition);
    // No frame is ticked before the next check, so it shows that OnShake itself leaves the
    // transform alone.
    a->OnShake(0, 1, 0.25f, false);
    EXPECT_EQ(a->transform().localPosition(), pose) << "the new shake starts from the current pose";
    // This is 0.9 s after the restart but 1.1 s after the first shake began, so a shake still
    // running on the old clock would have ended. Ten more frames pass the new end at 1 s.
    Frames(45);
    EXPECT_TRUE(a->shaking()) << "the restart runs its full second";
    Frames(10);
    EXPECT_FALSE(a->shaking());
    EXPECT_EQ(a->transform().localPosition(), a->OrigiPosition);
}

TEST_F(ViewMotionTest, AHardLandingDipsAndNodsTheHeadThenTheSpringRestsAtExactlyZero) {
    GameObject* body = rt.CreateGameObject("Body");
    body->transform().SetPosition(Vector3(0, 40, 0));
    GameObject* rig = rt.CreateGameObject("FirstPerson");
    // The rig is activated only after the head and the sounds are set, so the component starts
    // with its references in place.
    rig->SetActive(false);
    rig->transform().SetParent(&body->transform(), false);
    GameObject* head = rt.CreateGameObject("PlayerCamera");
    head->transform().SetParent(&rig->transform(), false);
    head->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
    auto* bob = rig->AddComponent<gx_HeadBob>();
    bob->head = &head->transform();
    bob->landSound = "land";
    bob->jumpSound = "jump";
    rig->SetActive(true);
    Frames();
    Transform* moved = bob->moved();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(head->transform().parent(), moved) << "the bob moves a pivot in the head's place";
    EXPECT_EQ(moved->localPosition().y, 1.6f);

    // A fall under gravity for 2 s, then the ground stops it within one step.
    float v = 0;
    // After 100 steps v is -19.62 m/s and the body has dropped about 19.8 m, to a height near 20.
    // There is no floor: the landing is simply that the body is no longer moved, so the speed
    // falls to zero between two frames.
    for (int i = 0; i < 100; ++i) {
        v -= 9.81f * kDt;
        body->transform().SetPosition(body->transform().position() + Vector3(0, v * kDt, 0));
        Frames();
    }
    float lowest = 10, pitch = 0, spring = 0;
    int steps = 0;
    // The first five steps run regardless, as the spring may still be at rest before it sees the
    // stop. The cap of 500 steps, or 10 s, ends the loop if the spring never settles.
    while ((bob->springPos != 0 || bob->springVelocity != 0 || steps < 5) && steps < 500) {
        Frames();
        ++steps;
        spring = std::min(spring, bob->springPos);
        lowest = std::min(lowest, moved->localPosition().y);
        pitch = std::max(pitch, Angle(moved->localEulerAngles().x));
    }
    // The spring bottoms out at exactly -0.3. The other two peaks follow from it: a dip of 0.9 is
    // 3 per unit of spring, and a nod of 18 degrees is 60 per unit.
    EXPECT_EQ(spring, -0.3f);
    EXPECT_NEAR(lowest, 1.6f - 0.9f, 1e-4f);
    EXPECT_NEAR(pitch, 18, 1e-2f);
    // A decaying spring only approaches zero, so it has to be set to rest outright. Without that
    // the head would keep drifting by tiny amounts and the exact height and rotation checks would
    // fail.
    EXPECT_EQ(bob->springPos, 0.0f);
    EXPECT_EQ(bob->springVelocity, 0.0f);
    EXPECT_EQ(moved->localPosition().y, 1.6f) << "standing still: no height term";
    EXPECT_EQ(moved->localRotation(), Quaternion::identity);
    EXPECT_TRUE(rt.Service<AudioSystem>().plays().empty()) << "no controller: no jump or landing sound";
}

// A gun model on a grounded body, with the controller and the gun switched off after setup so that
// only the weapon movement still acts on the values a test writes.
class SprintPoseTest : public ViewMotionTest {
  protected:
    SprintPoseTest() {
        GameObject* floor = rt.CreateGameObject("Floor");
        // The box is 1 m thick, so a centre at -0.5 puts its top at height 0. The capsule, 1.8 m
        // high around 0.9, has its feet there too.
        floor->transform().SetPosition(Vector3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vector3(20, 1, 20);
        GameObject* body = rt.CreateGameObject("Body");
        body->SetActive(false);
        body->SetLayer(LayerMask::NameToLayer("Player"));
        auto* cc = body->AddComponent<CharacterController>();
        cc->height = 1.8f;
        cc->center = Vector3(0, 0.9f, 0);
        motor = body->AddComponent<gx_FirstPersonController>();
        GameObject* gunObject = rt.CreateGameObject("Gun");
        gunObject->transform().SetParent(&body->transform(), false);
        gun = gunObject->AddComponent<gx_Gun>();
        GameObject* model = rt.CreateGameObject("Model");
        model->transform().SetParent(&gunObject->transform(), false);
        model->transform().SetLocalPosition(Vector3(0.2f, -0.2f, 0.4f));
        pose = model->AddComponent<gx_WeaponMovements>();
        // The sprint and reload targets differ from each other and from the model's start, so the
        // resulting position tells which pose was chosen.
        pose->moveTo = Vector3(0.3f, -0.3f, 0.3f);
        pose->rotateTo = Vector3(10, -30, 10);
        pose->moveToReload = Vector3(0.1f, -0.25f, 0.35f);
        pose->rotateToReload = Vector3(5, -10, 0);
        body->SetActive(true);
        // The controller must run for these frames to find the ground; once it is disabled the
        // sprint test still needs isGrounded to hold, and asserts it.
        Frames(10);  // on the floor
        // The body's speed and state are set by hand from here on.
        motor->SetEnabled(false);
        gun->SetEnabled(false);
    }

    gx_FirstPersonController* motor = nullptr;
    gx_Gun* gun = nullptr;
    gx_WeaponMovements* pose = nullptr;
};

TEST_F(SprintPoseTest, TheSprintPoseNeedsARunAboveOneOnTheGroundWithAFreeWeapon) {
    enum Pose { Rest, Sprint, Reload };
    struct Case {
        const char* name;
        float speed;
        PlayerState state;
        bool aimed, firing, reloading;
        Pose expected;
    };
    // Each row changes one condition of the first, so a failing row names the rule that broke. The
    // speed limit is strict: 1.01 sprints and exactly 1 does not.
    const Case cases[] = {
        {"running", 5, PlayerState::Running, false, false, false, Sprint},
        {"just above 1", 1.01f, PlayerState::Running, false, false, false, Sprint},
        {"exactly 1", 1, PlayerState::Running, false, false, false, Rest},
        {"walking", 5, PlayerState::Walking, false, false, false, Rest},
        {"aimed", 5, PlayerState::Running, true, false, false, Rest},
        {"firing", 5, PlayerState::Running, false, true, false, Rest},
        {"reloading", 5, PlayerState::Running, false, false, true, Reload},
    };
    ASSERT_TRUE(motor->isGrounded());
    Transform& model = pose->transform();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case restarts from the default pose. The expected values are a single blend step
        // from there, so a leftover from the previous row would break the exact comparisons.
        model.SetLocalPosition(pose->DefaultPos);
        model.SetLocalRotation(pose->DefaultRot);
        motor->VelocityMagnitude = k.speed;
        motor->State = k.state;
        gun->isAimed = k.aimed;
        gun->isFiring = k.firing;
        gun->isReloading = k.reloading;
        Frames();
        // The share of the way covered in one frame; with an InSpeed of 10 it would be 0.02 * 10 =
        // 0.2.
        const float f = kDt * pose->InSpeed;
        switch (k.expected) {
            case Rest:
                EXPECT_FALSE(pose->sprinting());
                EXPECT_EQ(model.localPosition(), pose->DefaultPos);
                break;
            case Sprint:
                EXPECT_TRUE(pose->sprinting());
                EXPECT_EQ(model.localPosition(), Vector3::Lerp(pose->DefaultPos, pose->moveTo, f));
                EXPECT_EQ(model.localRotation(),
                          Quaternion::Slerp(pose->DefaultRot, Quaternion::Euler(pose->rotateTo), f));
                break;
            case Reload:
                // Speed and state here would allow a sprint, so this row also shows that the
                // reload pose takes precedence.
                EXPECT_EQ(model.localPosition(), Vector3::Lerp(pose->DefaultPos, pose->moveToReload, f));
                break;
        }
    }
    // Released aim while still running: into the pose; stopped: back to rest.
    gun->isReloading = false;
    // The state is still Running from the last row, so clearing the reload and setting a speed
    // above 1 is enough to sprint. Sixty frames give the gradual blend 1.2 s to arrive.
    motor->VelocityMagnitude = 6;
    Frames(60);
    EXPECT_NEAR(Vector3::Distance(model.localPosition(), pose->moveTo), 0, 1e-3f);
    // Only the speed changes; the state stays Running, so speed alone must bring the weapon back.
    motor->VelocityMagnitude = 0;
    Frames(60);
    EXPECT_NEAR(Vector3::Distance(model.localPosition(), pose->DefaultPos), 0, 1e-3f);
}

TEST_F(ViewMotionTest, ALandingTipsTheWeaponHolderAndNodsTheHeadThenBothReturnToRest) {
    GameObject* parent = rt.CreateGameObject("Rig");
    GameObject* holder = rt.CreateGameObject("WeaponRoot");
    holder->transform().SetParent(&parent->transform(), false);
    auto* sway = holder->AddComponent<gx_DelaySmooth>();
    GameObject* camera = rt.CreateGameObject("PlayerCamera");
    camera->transform().SetParent(&parent->transform(), false);
    auto* tilt = camera->AddComponent<gx_TilHead>();
    Frames();
    ASSERT_NE(tilt->m_transform(), nullptr);
    EXPECT_EQ(camera->transform().parent(), tilt->m_transform()) << "the tilt turns a pivot in its place";

    struct Case {
        const char* name;
        Transform* moved;
        float down;
    };
    const Case cases[] = {{"holder", &holder->transform(), sway->DownAmount},
                          {"head", tilt->m_transform(), tilt->DownAmount}};
    // One event sets off both motions, so holder and head can be followed through the same frames.
    gx_EventHandler::OnSmallImpactEvent();
    float pitch[2] = {0, 0};
    // The peak is sought over 12 frames, or 0.24 s, because the tip rises and falls gradually. It
    // must pass half of DownAmount but never exceed it.
    for (int i = 0; i < 12; ++i) {
        Frames();
        for (int k = 0; k < 2; ++k)
            pitch[k] = std::max(pitch[k], Angle(cases[k].moved->localEulerAngles().x));
    }
    // Another 3 s for the return, which is checked with a small tolerance because it eases towards
    // rest.
    Frames(150);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_GT(pitch[k], 0.5f * cases[k].down) << "tipped down";
        EXPECT_LE(pitch[k], cases[k].down + 1e-3f);
        EXPECT_LT(Quaternion::Angle(cases[k].moved->localRotation(), Quaternion::identity), 0.05f);
    }
}

TEST_F(ViewMotionTest, StoredSwitchesReachThePlayerAndTheWeaponCamera) {
    using K = PropertiesKeys;
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        bool ao, blur, chromatic, antialiasing, bloom;
    };
    // These four switches are stored under keys that pass through GetUniqueKey, while motion blur
    // uses its own key as it stands. The last row therefore stores a 0 under a converted blur key
    // and expects the blur to stay on.
    const std::string ao = K::GetUniqueKey(K::AmbientOcclusionSwitch);
    const std::string chr = K::GetUniqueKey(K::ChromaticAberrationSwitch);
    const std::string anti = K::GetUniqueKey(K::AntialiasingSwitch);
    const std::string bloom = K::GetUniqueKey(K::BloomSwitch);
    // A switch that is not stored counts as on: the mixed row leaves bloom out and still expects
    // it.
    const Case cases[] = {
        {"nothing stored", {}, true, true, true, true, true},
        {"each off",
         {{ao, 0}, {std::string(K::MotionBlur), 0}, {chr, 0}, {anti, 0}, {bloom, 0}},
         false,
         false,
         false,
         false,
         false},
        {"mixed",
         {{ao, 1}, {std::string(K::MotionBlur), 0}, {chr, 0}, {anti, 1}},
         true,
         false,
         false,
         true,
         true},
        // The motion blur setting lives under its settings key only.
        {"old blur key", {{K::GetUniqueKey("motionB"), 0}}, true, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this, keys written by an earlier row would remain and hide the defaults of a row
        // that leaves them out.
        PlayerPrefs::DeleteAll();
        for (const auto& [key, value] : k.stored)
            PlayerPrefs::SetInt(key, value);
        // A new camera is built for each row because the stored switches are applied when the
        // shaker loads.
        gx_CameraShaker* shaker = MakeCamera("Cam", true);
        PostProcessing* player = shaker->PostEffect.get();
        PostProcessing* weapon = shaker->SecondPostEffect.get();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(&weapon->transform(), shaker->transform().GetChild(0));
        EXPECT_EQ(player->ambientOcclusion, k.ao);
        EXPECT_EQ(weapon->motionBlur, k.blur);
        EXPECT_EQ(weapon->chromaticAberration, k.chromatic);
        EXPECT_EQ(weapon->antialiasing, k.antialiasing);
        EXPECT_EQ(weapon->bloom, k.bloom);
        shaker->gameObject().SetActive(false);
    }

    // A change from the panel: ambient occlusion on the player camera, the rest on the weapon camera.
    gx_CameraShaker* shaker = MakeCamera("Live", true);
    // Two of the five values are true, matching antialiasing and motion blur in the checks below.
    // No frame is ticked in between, so the change has to act at once.
    gx_EventHandler::SetEffectChange(false, true, false, false, true);
    PostProcessing* player = shaker->PostEffect.get();
    PostProcessing* weapon = shaker->SecondPostEffect.get();
    EXPECT_FALSE(player->ambientOcclusion);
    EXPECT_TRUE(player->motionBlur) << "the player camera takes only ambient occlusion";
    EXPECT_FALSE(weapon->chromaticAberration);
    EXPECT_TRUE(weapon->antialiasing);
    EXPECT_FALSE(weapon->bloom);
    EXPECT_TRUE(weapon->motionBlur);

    // Without post-processing the camera is skipped, on load and on change.
    gx_CameraShaker* bare = MakeCamera("Bare", false);
    EXPECT_EQ(bare->PostEffect.get(), nullptr);
    // Nothing is checked after this call: getting through it is the test, as the bare camera has
    // no effect objects to write to.
    gx_EventHandler::SetEffectChange(true, true, true, true, true);
}

}  // namespace
}  // namespace kora::test
