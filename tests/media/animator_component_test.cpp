// Animator and legacy clip components on objects: controller from content, events calling named methods,
// state length driving a wait, IK passes per layer, humanoid bones.

#include "media_fixture.h"
#include "platform/media/animation.h"
#include "platform/media/animation_events.h"
#include "platform/media/animator.h"
#include "platform/media/animator_ik_receiver.h"

namespace kora::test {

// Receives clip events by name and records them.
class StepListener : public Component {
  public:
    // Entries begin with the method name, so a test can match on the prefix where the rest varies,
    // as with the time in FootStep.
    std::vector<std::string> calls;
    void FootStep() { calls.push_back("FootStep@" + std::to_string(Time::time())); }
    void ThrowProjectile(int n) { calls.push_back("ThrowProjectile " + std::to_string(n)); }
    void Eject(const AnimationEvent& e) { calls.push_back("Eject " + std::string(e.stateName)); }
};
// Clips name their event methods as text, and these lines tie each name to a method. The three
// methods cover the accepted forms: no argument, an integer, and the whole event.
KORA_ANIMATION_EVENT(StepListener, FootStep);
KORA_ANIMATION_EVENT(StepListener, ThrowProjectile);
KORA_ANIMATION_EVENT(StepListener, Eject);

// Places the left hand on layer 1 and looks at a point on layer 0.
class HandPlacer : public Component, public AnimatorIKReceiver {
  public:
    // Keeps the layers in call order, so both the number of passes and their sequence can be
    // checked.
    std::vector<int> passes;
    void OnAnimatorIK(int layer) override {
        passes.push_back(layer);
        Animator* a = GetComponent<Animator>();
        if (layer == 0) {
            a->SetLookAtPosition({0, 2, 5});
            a->SetLookAtWeight(0.8f);
        } else {
            a->SetIKPosition(AvatarIKGoal::LeftHand, {0.2f, 1.4f, 0.5f});
            a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
        }
    }
};

// Plays the fire state and waits exactly its length, as a weapon driver does.
class FireThenReady : public Component {
  public:
    // Negative until the wait is over, which lets a test tell "not ready yet" from any real time.
    float readyAt = -1;
    Sequence Fire() {
        Animator* a = GetComponent<Animator>();
        a->Play("RifleFire", 1, 0.0f);
        // The length is read right after Play with no frame between, so this relies on Play
        // switching the state at once. Both calls must use the same layer, or the wait would
        // follow another state's length.
        co_await WaitForSeconds(a->GetCurrentAnimatorStateInfo(1).length);
        readyAt = Time::time();
    }
};

namespace {

// The members are built in declaration order before SetUp runs. The controller is loaded in SetUp
// because a fatal assertion can only be used in a function that returns void.
class AnimatorComponentTest : public MediaTest {
  protected:
    GameObject* body = rt.CreateGameObject("Body");
    StepListener* listener = body->AddComponent<StepListener>();
    Animator* animator = nullptr;

    void SetUp() override {
        animator = body->AddComponent<Animator>();
        ASSERT_TRUE(animator->SetController("TestSoldier"));
    }
};

TEST_F(AnimatorComponentTest, ParametersAndStatesComeFromTheController) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 2.0f);
    animator->SetFloat("Speed", 3.0f);
    animator->SetInteger("GunType", 1);
    animator->SetFloat("Sped", 1.0f);  // typo: warned, ignored
    EXPECT_TRUE(rt.log().Contains("Animator 'Body': parameter 'Sped' does not exist"));
    // Setting Speed does not change the state by itself. The animator needs these frames to take
    // the transition from Idle to Run.
    rt.Run(0.4f, 0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    EXPECT_EQ(animator->GetInteger("GunType"), 1);
    animator->Play("Nowhere");
    EXPECT_TRUE(rt.log().Contains("no state 'Nowhere'"));
}

// Taking the transition uses up the trigger, so it reads false one frame later. If it stayed set,
// the state could not settle back in Idle as the last check expects.
TEST_F(AnimatorComponentTest, TriggerFiresItsTransitionOnce) {
    animator->SetTrigger("Hit");
    rt.Tick(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hit"));
    EXPECT_FALSE(animator->GetBool("Hit"));
    rt.Run(0.6f, 0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorComponentTest, ClipEventsCallTheNamedMethodOncePerPass) {
    animator->SetFloat("Speed", 2.0f);
    // Starts the cycle at exactly 0, so the 1.6 s that follow hold two full passes and the
    // footstep count is not shifted by time already played.
    animator->Play("Run", 0, 0.0f);
    rt.Run(1.6f, 0.02f);  // two cycles of 0.8 s, two footsteps each
    EXPECT_EQ(std::count_if(listener->calls.begin(), listener->calls.end(),
                            [](const std::string& c) { return c.rfind("FootStep", 0) == 0; }),
              4);
    listener->calls.clear();
    animator->Play("RifleFire", 1, 0.0f);
    rt.Run(1.0f, 0.02f);  // plays out and fades back to Empty: one pass
    // Counts one exact entry and does not compare the whole list, because Run goes on in layer 0
    // and may add footsteps while the upper layer fires.
    EXPECT_EQ(std::count(listener->calls.begin(), listener->calls.end(), "ThrowProjectile 3"), 1);
}

TEST_F(AnimatorComponentTest, EventWithoutReceiverIsReportedOnce) {
    // Removes the fixture's object so that only an animator without a listener is left. The
    // fixture's listener and animator pointers are dead from here on and must not be used.
    rt.DestroyImmediate(body);
    GameObject* bare = rt.CreateGameObject("Bare");
    Animator* a = bare->AddComponent<Animator>();
    ASSERT_TRUE(a->SetController("TestSoldier"));
    a->SetFloat("Speed", 2.0f);
    a->Play("Run", 0, 0.0f);
    rt.Run(1.6f, 0.02f);
    // Two cycles raise the event four times, yet the log holds one line: the report is made once,
    // not for each event.
    EXPECT_EQ(rt.log().CountContaining("event 'FootStep' of state 'Run' has no receiver"), 1u);
}

TEST_F(AnimatorComponentTest, StateLengthDrivesAWaitInASequence) {
    FireThenReady* gun = body->AddComponent<FireThenReady>();
    rt.Tick(0.02f);
    gun->StartSequence(gun->Fire());
    float startedAt = Time::time();
    rt.Run(0.3f, 0.02f);
    EXPECT_LT(gun->readyAt, 0.0f);
    rt.Run(0.2f, 0.02f);
    // The wait can only end on a frame, so the result may be late by one step of 0.02 s. The
    // tolerance is that step plus a little for rounding.
    EXPECT_NEAR(gun->readyAt - startedAt, 0.4f, 0.021f);
}

TEST_F(AnimatorComponentTest, IKPassRunsPerLayerAndKeepsGoalsPerLayer) {
    HandPlacer* placer = body->AddComponent<HandPlacer>();
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    // Two frames with two layers give four calls, with layer 0 before layer 1 in each frame.
    EXPECT_EQ(placer->passes, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand, 1), 1.0f);
    // The hand goal was set during the pass for layer 1 and must not show up on layer 0.
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand, 0), 0.0f);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::LeftHand, 1), Vector3(0.2f, 1.4f, 0.5f));
    EXPECT_FLOAT_EQ(animator->GetLookAtWeight(0), 0.8f);
    // A disabled receiver gets no more passes although the animator keeps running, so the count
    // stays at four.
    placer->SetEnabled(false);
    rt.Tick(0.02f);
    EXPECT_EQ(placer->passes.size(), 4u);
    animator->SetEnabled(false);  // a disabled animator does not step
    animator->SetTrigger("Hit");
    rt.Tick(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// Bones are found by object name at any depth below the animator: RightHand sits three levels
// down. A bone with no matching object gives null.
TEST_F(AnimatorComponentTest, HumanoidBonesAreNamedChildObjects) {
    GameObject* hips = rt.CreateGameObject("Hips");
    GameObject* spine = rt.CreateGameObject("Spine");
    GameObject* hand = rt.CreateGameObject("RightHand");
    hips->transform().SetParent(&body->transform());
    spine->transform().SetParent(&hips->transform());
    hand->transform().SetParent(&spine->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand), &hand->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), &hips->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);
    // Turning the flag off hides bones that still exist as objects, so callers have to handle null
    // even on a complete skeleton.
    animator->humanoid = false;
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand), nullptr);
}

TEST_F(AnimatorComponentTest, SpeedAndTimeScaleGovernStepsUnlessUnscaled) {
    animator->speed = 2.0f;
    rt.Run(0.5f, 0.02f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);  // 1 s of a 2 s clip
    // At time scale 0 the animator stands still although frames go on. In unscaled mode 0.5 s at
    // speed 2 adds 1 s of the 2 s clip, which moves the position from 0.5 to 1.0.
    Time::SetTimeScale(0.0f);
    rt.Run(0.5f, 0.02f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    animator->unscaledTime = true;
    rt.Run(0.5f, 0.02f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
}

// Uses the base fixture because no controller may be loaded. Triggers and Play must be harmless
// afterwards, and a state index of -1 marks that there is no current state.
TEST_F(MediaTest, MissingControllerIsLoggedAndTheAnimatorStaysInert) {
    GameObject* go = rt.CreateGameObject("Ghost");
    Animator* a = go->AddComponent<Animator>();
    EXPECT_FALSE(a->SetController("NoSuchController"));
    EXPECT_TRUE(rt.log().Contains("content/animators/NoSuchController.json"));
    EXPECT_FALSE(a->SetController("../escape"));
    a->SetTrigger("Hit");
    a->Play("Idle");
    rt.Tick(0.02f);
    EXPECT_FALSE(a->hasController());
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).state, -1);
}

// Builds its clips in code instead of loading them. Reload plays once with an event in the middle,
// and Idle loops with an event at its very start, which is the edge case for counting loops.
class LegacyAnimationTest : public MediaTest {
  protected:
    GameObject* gun = rt.CreateGameObject("Gun");
    StepListener* listener = gun->AddComponent<StepListener>();
    Animation* anim = gun->AddComponent<Animation>();

    void SetUp() override {
        AnimationClipDef reload;
        reload.name = "Reload";
        reload.length = 1.0f;
        AnimationEventDef eject;
        eject.time = 0.5f;
        eject.function = "Eject";
        reload.events.push_back(eject);
        anim->AddClip(reload);
        AnimationClipDef idle;
        idle.name = "Idle";
        idle.length = 0.5f;
        idle.loop = true;
        AnimationEventDef step;
        step.time = 0.0f;
        step.function = "FootStep";
        idle.events.push_back(step);
        anim->AddClip(idle);
    }
};

TEST_F(LegacyAnimationTest, ClipEventsFireOncePerPassAndTheClipEnds) {
    ASSERT_TRUE(anim->Play("Reload"));
    // Stops before the event at 0.5 s, so nothing has been called yet. The next second passes both
    // the event and the end of the clip.
    rt.Run(0.4f, 0.02f);
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    rt.Run(1.0f, 0.02f);
    EXPECT_EQ(listener->calls, std::vector<std::string>{"Eject Reload"});
    EXPECT_FALSE(anim->isPlaying());
    ASSERT_TRUE(anim->Play("Reload"));  // a second pass calls it again
    rt.Run(1.2f, 0.02f);
    EXPECT_EQ(listener->calls.size(), 2u);
}

TEST_F(LegacyAnimationTest, LoopingClipFiresEachLoopAndSpeedScalesTime) {
    anim->Play("Idle");
    (*anim)["Idle"]->speed = 2.0f;  // a loop every 0.25 s
    rt.Run(1.0f, 0.02f);
    // Loops start at 0, 0.25, 0.5, 0.75 and 1.0 s; an event at time 0 fires at each start.
    EXPECT_GE(listener->calls.size(), 4u);
    // The loop that starts at 1.0 s falls on the edge of the last frame, so rounding decides
    // whether its event is counted. Both 4 and 5 are accepted.
    EXPECT_LE(listener->calls.size(), 5u);
    EXPECT_TRUE(anim->IsPlaying("Idle"));
}

TEST_F(LegacyAnimationTest, CrossFadeStopsTheOldClipAfterTheFadeAndUnknownClipsAreRefused) {
    anim->Play("Idle");
    rt.Tick(0.02f);
    ASSERT_TRUE(anim->CrossFade("Reload", 0.2f));
    // Halfway through the 0.2 s fade both clips count as playing. At 0.22 s the fade is over and
    // only the new clip is left.
    rt.Run(0.1f, 0.02f);
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    rt.Run(0.12f, 0.02f);
    EXPECT_FALSE(anim->IsPlaying("Idle"));
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    // An unknown clip name returns false and is logged, so callers can test the result.
    EXPECT_FALSE(anim->Play("Draw"));
    EXPECT_TRUE(rt.log().Contains("Animation 'Gun': no clip named 'Draw'"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

}  // namespace
}  // namespace kora::test
