// The movement controller played with the on-screen stick and buttons on a small test map: speeds and
// states, crouch, jump and landing, ladders, jump pads and footsteps by surface.

#include <set>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "platform/media/audio_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "player/foot_steps_library.h"
#include "player/gun_bob.h"
#include "player/jump_platform.h"
#include "player/ladder.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

class MovementTest : public PlayerTest {
  protected:
    MovementTest() {
        Box("Floor", Vector3(0, -0.5f, 0), Vector3(60, 1, 60), "Concrete");
        Spawn();
    }

    GameObject* Box(const char* name, Vector3 at, Vector3 size, const char* tag = "", bool trigger = false,
                    Transform* parent = nullptr) {
        GameObject* go = rt.CreateGameObject(name);
        if (parent != nullptr) go->transform().SetParent(parent, false);
        // Set after parenting and in world space, so callers give world coordinates even for a box
        // under the rotated ladder.
        go->transform().SetPosition(at);
        go->SetTag(tag);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }

    // A soldier as the templates build it: capsule with its feet at the origin, camera holder, weapon holder
    // with the bob, footstep clips.
    void MakeWalker(Vector3 at = Vector3::zero) {
        GameObject* body = rt.CreateGameObject("Walker");
        // Kept inactive while it is assembled, so the components start only at the end, with their
        // clips and roots already in place.
        body->SetActive(false);
        body->SetTag("Player");
        body->SetLayer(LayerMask::NameToLayer("Player"));
        body->transform().SetPosition(at);
        cc = body->AddComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        // Half of the 1.8 height, which puts the capsule's bottom at the body's origin.
        cc->center = Vector3(0, 0.9f, 0);
        GameObject* cameraRoot = rt.CreateGameObject("CameraRoot");
        cameraRoot->transform().SetParent(&body->transform(), false);
        cameraRoot->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        GameObject* head = rt.CreateGameObject("HeatRoot");
        head->transform().SetParent(&cameraRoot->transform(), false);
        GameObject* holder = rt.CreateGameObject("WeaponHolder");
        holder->transform().SetParent(&head->transform(), false);
        holder->AddComponent<gx_GunBob>();
        auto* steps = body->AddComponent<gx_FootStepsLibrary>();
        steps->m_FootstepSounds = {"step_concrete_1", "step_concrete_2", "step_concrete_3"};
        steps->WatertepSounds = {"step_water_1", "step_water_2", "step_water_3"};
        steps->MetalStepSounds = {"step_metal_1", "step_metal_2", "step_metal_3"};
        controller = body->AddComponent<gx_FirstPersonController>();
        controller->HeatRoot = &head->transform();
        controller->CameraRoot = &cameraRoot->transform();
        player = body;
        body->SetActive(true);
        Frames(10);  // settle onto the floor
    }

    RectTransform& Back() { return Rect("Stick"); }
    // The finger goes down only on the first call; later calls just move it, until Release lifts
    // it. The frame between grabbing and steering lets the press be seen before the movement.
    void Stick(Vector2 input) {
        if (!held_) touch.GrabStick(0, Back());
        held_ = true;
        Frames();
        touch.Steer(0, Back(), input);
        Frames();
    }
    void Release() {
        touch.Up(0);
        held_ = false;
        Frames();
    }
    // Press and release fall in separate frames, so the button is seen down for one frame. Crouch
    // toggles, so a second tap stands the body up again.
    void Tap(const char* button) {
        touch.Press(1, Rect(button));
        Frames();
        touch.Up(1);
        Frames();
    }
    Vector3 pos() const { return player->transform().position(); }
    // Horizontal metres per second over `seconds` of frames.
    float MeasureSpeed(float seconds = 1.0f) {
        // Five frames of run-in keep the change of speed out of the measurement.
        Frames(5);
        const Vector3 a = pos();
        const int n = static_cast<int>(seconds / kDt);
        Frames(n);
        const Vector3 d = pos() - a;
        // Divides by the time really stepped, because the cast to int may drop part of a frame.
        // Height is left out.
        return Vector2(d.x, d.z).magnitude() / (static_cast<float>(n) * kDt);
    }
    // Returns the step clips played since the runtime began, in order. Callers remember the size
    // beforehand and look only at what was added. The rfind at position 0 is a prefix test.
    std::vector<std::string> StepClips() {
        std::vector<std::string> out;
        for (const AudioPlay& p : rt.Service<AudioSystem>().plays())
            if (p.clip.rfind("step_", 0) == 0) out.push_back(p.clip);
        return out;
    }

    CharacterController* cc = nullptr;
    bool held_ = false;
};

// Gives the ID of the first weapon with this weight, or -1 if there is none, so the test depends
// on the catalogue's weights and not on a fixed ID.
int WeaponOfWeight(int weight) {
    const gx_GameData* data = gx_GameData::Instance();
    for (const gx_GunInfo& g : data->AllWeapons)
        if (g.Weight == weight) return data->GetWeaponID(g.Name);
    return -1;
}

TEST_F(MovementTest, StickGivesSpeedAndDirectionClampedByTheWeaponWeight) {
    MakeWalker();
    struct Case {
        const char* name;
        Vector2 stick;
        float runSpeed;  // designer value
        float speed;     // the controller's speed for the state
        float ground;    // metres per second over the floor: speed times the input, at most unit length
        PlayerState state;
    };
    // Weight 1 (the default): walk 4.5 - 1, run 8 - 1; a run speed of 14 is clamped to 10. The forward
    // input is the stick's times 1.25, so 0.8 of the stick's reach is the run threshold.
    const Case cases[] = {
        {"half forward walks", {0, 0.5f}, 8, 3.5f, 3.5f * 0.625f, PlayerState::Walking},
        {"0.79 forward still walks", {0, 0.79f}, 8, 3.5f, 3.5f * 0.9875f, PlayerState::Walking},
        {"0.81 forward runs", {0, 0.81f}, 8, 7.0f, 7.0f, PlayerState::Running},
        {"full forward runs", {0, 1}, 8, 7.0f, 7.0f, PlayerState::Running},
        {"sideways walks, reads idle", {1, 0}, 8, 3.5f, 3.5f, PlayerState::Idle},
        {"backward walks", {0, -1}, 8, 3.5f, 3.5f, PlayerState::Walking},
        {"fast runner is clamped", {0, 1}, 14, 10.0f, 10.0f, PlayerState::Running},
    };
    // The two cases around the threshold show the rule: 0.79 * 1.25 = 0.9875 stays below 1 and
    // walks at 3.5 * 0.9875, about 3.46 m/s, while 0.81 * 1.25 = 1.0125 runs, with the input cut
    // to 1, at the full 7 m/s. speed() is the same for any walking input; only the ground speed
    // scales with the stick.
    for (const Case& c : cases) {
        controller->m_RunSpeed = c.runSpeed;
        // Each case starts from the middle again, since the floor ends 30 m out and the fast
        // runner covers 10 m a second.
        player->transform().SetPosition(Vector3::zero);
        Stick(c.stick);
        EXPECT_NEAR(MeasureSpeed(), c.ground, 0.15f) << c.name;
        EXPECT_FLOAT_EQ(controller->speed(), c.speed) << c.name;
        EXPECT_EQ(controller->State, c.state) << c.name;
        Release();
        Frames(5);
        EXPECT_EQ(controller->State, PlayerState::Idle) << c.name << ": no input, grounded";
    }

    controller->m_RunSpeed = 8;

    // Direction: the stick's x goes along the body's right, its y along its forward.
    const Vector2 sticks[] = {{1, 0}, {0, 0.5f}, {-1, 0}, {0, -1}};
    // Paired by index with the sticks above.
    const Vector3 ways[] = {Vector3::right, Vector3::forward, Vector3::left, Vector3::back};
    for (int i = 0; i < 4; ++i) {
        player->transform().SetPosition(Vector3::zero);
        Frames(2);
        Stick(sticks[i]);
        Frames(40);
        Release();
        // The body started at the origin, so its position without the height is the distance
        // moved. A dot product above 0.99 allows about 8 degrees of error.
        const Vector3 moved = pos() - Vector3(0, pos().y, 0);
        EXPECT_GT(Vector3::Dot(moved.normalized(), ways[i]), 0.99f) << "stick " << i;
    }

    // A heavy weapon (weight 3): walking 4.5 - 3 stays at the 2 m/s floor.
    const int heavy = WeaponOfWeight(3);
    ASSERT_GE(heavy, 0) << "the catalogue has a weapon of weight 3";
    // The event carries the weapon's ID, and the new weight shows in the speeds that follow: 8 - 3
    // = 5 running.
    gx_EventHandler::OnChangeWeapon().Raise(heavy);
    Stick({0, 1});
    Frames(5);
    EXPECT_FLOAT_EQ(controller->speed(), 5.0f) << "run 8 - 3";
    Release();
    // Sideways input walks even at full reach, so this reads the walking speed, where 4.5 - 3 =
    // 1.5 falls under the floor of 2.
    Stick({1, 0});
    EXPECT_NEAR(MeasureSpeed(), 2.0f, 0.15f) << "walk 4.5 - 3 is raised to 2";
    Release();
}

TEST_F(MovementTest, CrouchShrinksTheBodySlowsItAndForbidsJumpsAlsoAfterALanding) {
    MakeWalker();
    Tap("Crouch");
    Frames(30);
    EXPECT_TRUE(controller->Crounching);
    EXPECT_EQ(controller->State, PlayerState::Crouching);
    EXPECT_FLOAT_EQ(cc->height, 1.4f);
    // Half of the 1.4 height: the capsule's bottom stays at 0.7 - 0.7 = 0. If only the height
    // shrank, the feet would lift off the floor.
    EXPECT_NEAR(cc->center.y, 0.7f, 1e-4f) << "the feet stay on the floor";
    EXPECT_NEAR(controller->CameraRoot->localPosition().y, 0.2f, 0.05f);

    Stick({0, 1});
    EXPECT_NEAR(MeasureSpeed(), 2.0f, 0.15f) << "crouch speed 3 - weight 1, even with the stick at full";
    EXPECT_EQ(controller->State, PlayerState::Crouching);
    Release();

    const float floorY = pos().y;
    Tap("Jump");
    Frames(30);
    EXPECT_NEAR(pos().y, floorY, 0.02f) << "no jump while crouched";

    // Stand, jump, crouch in the air: the landing keeps the crouch, so the next jump is refused too.
    Tap("Crouch");
    Tap("Jump");
    // Still early in the flight, which lasts about 2 * 6 / (9.81 * 2) = 0.61 s, some 31 frames.
    // The crouch tap below therefore lands in the air, and the 80 frames after it cover the
    // landing.
    Frames(3);
    EXPECT_EQ(controller->State, PlayerState::Jumping);
    Tap("Crouch");
    Frames(80);
    ASSERT_TRUE(controller->isGrounded());
    EXPECT_EQ(controller->State, PlayerState::Crouching);
    Tap("Jump");
    Frames(20);
    EXPECT_NEAR(pos().y, floorY, 0.02f);
    // The last tap leaves the crouch and must restore the full height and the camera's place.
    Tap("Crouch");
    Frames(30);
    EXPECT_FLOAT_EQ(cc->height, 1.8f);
    EXPECT_NEAR(controller->CameraRoot->localPosition().y, 1.6f, 0.05f);
}

TEST_F(MovementTest, JumpRisesAndLandsIdle) {
    MakeWalker();
    const float floorY = pos().y;
    int impacts = 0;
    // Subscribed after MakeWalker has let the body settle, so only the landing of the jump is
    // counted.
    gx_EventHandler::OnSmallImpact().Add(controller, [&] { ++impacts; });
    Tap("Jump");
    float top = floorY;
    bool left = false;
    for (int i = 0; i < 100; ++i) {
        Frames();
        top = std::max(top, pos().y);
        // Remembers that the body was off the ground at some time; the grounded check at the end
        // would also pass if it had never jumped.
        left = left || !controller->isGrounded();
    }
    EXPECT_TRUE(left);
    // v^2 / (2 g k) with v 6, g 9.81, k 2: about 0.92 m.
    EXPECT_NEAR(top - floorY, 0.92f, 0.12f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_EQ(controller->State, PlayerState::Idle);
    EXPECT_EQ(impacts, 1);
    EXPECT_NEAR(pos().y, floorY, 0.02f);
}

TEST_F(MovementTest, RoundEndFreezesTheBody) {
    MakeWalker();
    gx_EventHandler::OnRoundEndEvent();
    // Taken after the event and compared exactly below, so neither stick, jump nor gravity may
    // move the body at all.
    const Vector3 at = pos();
    Stick({0, 1});
    Tap("Jump");
    Frames(50);
    EXPECT_EQ(pos(), at);
    Release();
}

TEST_F(MovementTest, LadderTakesTheBodyUpAndLetsItGoAtTheTopOrByJump) {
    // A 5 m block with a ladder on its south face; the ladder's forward axis points up.
    Box("Roof", Vector3(0, 2.5f, 6), Vector3(6, 5, 6), "Concrete");
    GameObject* ladderObject = rt.CreateGameObject("Ladder");
    // Inactive until the points and both volumes are set, because activating the ladder already
    // uses them: the two colliders have their trigger names right afterwards.
    ladderObject->SetActive(false);
    ladderObject->transform().SetPosition(Vector3(0, 0, 2.6f));
    // A turn of -90 degrees about x takes the forward axis from +z to +y, which the assertion
    // confirms before anything relies on it.
    ladderObject->transform().SetRotation(Quaternion::Euler(-90, 0, 0));
    ASSERT_NEAR((ladderObject->transform().forward() - Vector3::up).magnitude(), 0, 1e-4f);
    auto* ladder = ladderObject->AddComponent<gx_Ladder>();
    // Ordered from bottom to top, in world space. The block spans z 3 to 9 and is 5 high, so the
    // last point lies 5 cm above the roof and 0.8 m in from its edge, where the body can stand.
    const Vector3 points[] = {{0, 0, 2.5f}, {0, 2.5f, 2.5f}, {0, 5.05f, 3.8f}};
    for (const Vector3& p : points) {
        GameObject* point = rt.CreateGameObject("Point");
        point->transform().SetParent(&ladderObject->transform(), false);
        point->transform().SetPosition(p);
        ladder->Points.push_back(&point->transform());
    }
    ladder->BottomCollider =
        Box("Bottom", Vector3(0, 0.6f, 2.5f), Vector3(1.2f, 1.2f, 1.2f), "", true, &ladderObject->transform())
            ->GetComponent<BoxCollider>();
    ladder->TopCollider =
        Box("Top", Vector3(0, 5.6f, 2.5f), Vector3(1.2f, 1.2f, 1.2f), "", true, &ladderObject->transform())
            ->GetComponent<BoxCollider>();
    ladderObject->SetActive(true);
    EXPECT_EQ(ladder->TopCollider->gameObject().name(), "TopTrigger");
    EXPECT_EQ(ladder->BottomCollider->gameObject().name(), "BottomTrigger");

    MakeWalker();
    Stick({0, 0.5f});
    // Half stick walks at 3.5 * 0.625, about 2.19 m/s, and the bottom volume begins at z 1.9, so
    // the body is there in under 50 frames. The count only stops a body that is never taken from
    // looping forever.
    for (int i = 0; i < 100 && !controller->isClimbing; ++i)
        Frames();
    ASSERT_TRUE(controller->isClimbing) << "walked into the bottom volume";
    EXPECT_EQ(controller->State, PlayerState::Climbing);
    // Climb on: the stick's forward input lifts the body at the climb speed (1 m/s).
    Stick({0, 1});
    // The body is first moved to the bottom point. The climb is timed only after that, so 100
    // frames at 1 m/s give 2 m without the glide mixed in.
    for (int i = 0; i < 100 && controller->MoveToStarted; ++i)
        Frames();
    EXPECT_LT(pos().y, 0.3f) << "glided to the bottom point";
    const float startY = pos().y;
    Frames(100);
    EXPECT_NEAR(pos().y - startY, 2.0f, 0.2f) << "two seconds of climbing";
    // About 3 m remain, some 150 frames at the climb speed, so the limit leaves twice the time
    // needed.
    for (int i = 0; i < 300 && controller->isClimbing; ++i)
        Frames();
    EXPECT_FALSE(controller->isClimbing) << "left at the top";
    Release();
    Frames(60);
    EXPECT_NEAR(pos().y, 5.0f, 0.1f) << "stands on the roof";
    EXPECT_GT(pos().z, 3.2f);
    EXPECT_EQ(controller->State, PlayerState::Idle);

    // Walking back to the edge at once: the body goes into the top volume without being taken again.
    Stick({0, -0.5f});
    // Checked on each frame, since a body taken and let go again would go unnoticed at the end.
    // The top volume covers z 1.9 to 3.1 and reaches just over the roof's edge at 3.
    for (int i = 0; i < 50; ++i) {
        Frames();
        EXPECT_FALSE(controller->isClimbing) << "frame " << i;
    }
    Release();
    EXPECT_LT(pos().z, 3.1f) << "inside the top volume";

    // Back in from the bottom, and off by the jump button half-way.
    Frames(50);
    player->transform().SetPosition(Vector3(0, 0, 0));
    Frames(5);
    Stick({0, 0.5f});
    for (int i = 0; i < 100 && !controller->isClimbing; ++i)
        Frames();
    ASSERT_TRUE(controller->isClimbing);
    Stick({0, 1});
    // Three seconds at 1 m/s lift the body about 3 m at most, less the glide, so it is well up the
    // ladder but still below the top when Jump is tapped.
    Frames(150);
    const float climbed = pos().y;
    EXPECT_GT(climbed, 1.0f);
    Release();
    Tap("Jump");
    EXPECT_FALSE(controller->isClimbing);
    EXPECT_FALSE(ladder->CanUse()) << "jumping off starts the 1.5 s pause";
    Frames(100);
    EXPECT_TRUE(controller->isGrounded());
}

TEST_F(MovementTest, JumpPadLaunchesThePlayerHigh) {
    // A trigger, so the body walks into it instead of against it. It covers z 2 to 4, on the way
    // of a runner starting at the origin.
    GameObject* pad = Box("Pad", Vector3(0, 0.25f, 3), Vector3(2, 0.5f, 2), "", true);
    pad->AddComponent<gx_JumpPlatform>()->JumpForce = 14;
    MakeWalker();
    Stick({0, 1});
    float top = 0;
    // The stick stays pushed through the flight, which carries the body past the pad. The flight
    // lasts about 2 * 14 / 19.62 = 1.43 s, so the 3 s here include the landing. The peak has to be
    // kept along the way.
    for (int i = 0; i < 150; ++i) {
        Frames();
        top = std::max(top, pos().y);
    }
    Release();
    // 14^2 / (2 * 9.81 * 2): about 5 m.
    EXPECT_GT(top, 4.0f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_GT(pos().z, 5.0f) << "landed beyond the pad";
    EXPECT_FALSE(controller->JumpInmune) << "the free landing was used";
}

TEST_F(MovementTest, FootstepsFollowTheSurfaceAndNeverRepeatAClip) {
    // The patches are solid slabs 2 cm thick lying on the concrete, so the body stands on the
    // patch and not on the floor below. They are 40 m long in z, and x = 0 is left free for the
    // concrete case.
    Box("WaterPatch", Vector3(20, 0.01f, 0), Vector3(6, 0.02f, 40), "Water");
    Box("MetalPatch", Vector3(-20, 0.01f, 0), Vector3(6, 0.02f, 40), "Metal");
    Box("BarePatch", Vector3(10, 0.01f, 0), Vector3(4, 0.02f, 40));
    MakeWalker();
    struct Case {
        const char* surface;
        float x;
        const char* prefix;
    };
    const Case cases[] = {
        {"Concrete", 0, "step_concrete_"},
        {"Water", 20, "step_water_"},
        {"Metal", -20, "step_metal_"},
        {"untagged", 10, "step_concrete_"},
    };
    for (const Case& c : cases) {
        // A walk of 3 s at about 2.19 m/s covers some 6.6 m, from z -15 to about -8.4, so the body
        // never leaves its patch.
        player->transform().SetPosition(Vector3(c.x, 0.05f, -15));
        Frames(5);
        const size_t before = StepClips().size();
        Stick({0, 0.5f});
        Frames(150);
        Release();
        const std::vector<std::string> clips = StepClips();
        ASSERT_GE(clips.size() - before, 4u) << c.surface << ": two steps per bob cycle while walking";
        std::set<std::string> used;
        for (size_t i = before; i < clips.size(); ++i) {
            EXPECT_EQ(clips[i].rfind(c.prefix, 0), 0u) << c.surface << ": " << clips[i];
            // The first step of a surface has no earlier step of the same walk to compare with.
            if (i > before) {
                EXPECT_NE(clips[i], clips[i - 1]) << c.surface << " step " << i;
            }
            used.insert(clips[i]);
        }
        EXPECT_GE(used.size(), 2u) << c.surface;
    }
    // A single clip plays every time; none plays without clips.
    auto* lib = player->GetComponent<gx_FootStepsLibrary>();
    // With one clip the rule against repeats has to give way. The body still stands on the
    // untagged patch, which uses this list, so the first two calls both play it.
    lib->m_FootstepSounds = {"step_concrete_4"};
    lib->MetalStepSounds.clear();
    const size_t before = StepClips().size();
    controller->PlayFootStepAudio(true);
    controller->PlayFootStepAudio(true);
    // Now on metal, whose list is empty: the third call must add nothing and must not fall back to
    // concrete, hence exactly two new clips.
    player->transform().SetPosition(Vector3(-20, 0.05f, 0));
    Frames(5);
    controller->PlayFootStepAudio(true);
    const std::vector<std::string> clips = StepClips();
    ASSERT_EQ(clips.size(), before + 2);
    EXPECT_EQ(clips[before], "step_concrete_4");
    EXPECT_EQ(clips[before + 1], "step_concrete_4");
}

}  // namespace
}  // namespace kora::test
