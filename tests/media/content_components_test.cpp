// Media components configured from a template, as maps and player templates author them.

#include "media_fixture.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/post_processing.h"

namespace kora::test {
namespace {

// Builds a whole rig from one template and checks that values written there reach the fields of
// each component, including those on child objects.
TEST_F(MediaTest, PlayerRigComponentsComeFromContent) {
    GameObject* rig = Instantiate("TestPlayerRig", {0, 0, 0}, Quaternion::identity);
    ASSERT_NE(rig, nullptr);
    // Misspelt keys or fields would only leave messages in the log, so the log is checked before
    // the values.
    EXPECT_FALSE(rt.log().Contains("unknown key"));
    EXPECT_FALSE(rt.log().Contains("has no field"));

    Animator* animator = rig->GetComponent<Animator>();
    ASSERT_TRUE(animator->hasController());
    EXPECT_FLOAT_EQ(animator->speed, 1.5f);
    // The bone lookup must resolve to an object inside the rig, identified here by its name.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand)->gameObject().name(), "RightHand");

    AudioSource* source = rig->GetComponent<AudioSource>();
    EXPECT_EQ(source->clip, "Shot");
    EXPECT_FLOAT_EQ(source->maxDistance, 15.0f);
    // The source has a clip, but creating the rig must not start it.
    EXPECT_FALSE(source->isPlaying());

    Animation* clips = rig->GetComponent<Animation>();
    ASSERT_EQ(clips->GetClipCount(), 1);
    EXPECT_EQ(clips->clips[0].events[0].intParameter, 2);
    // Automatic clip playback is checked only after a frame has run.
    rt.Tick(0.02f);
    EXPECT_TRUE(clips->IsPlaying("Idle"));  // played automatically on start

    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().name(), "PlayerCamera");
    EXPECT_FLOAT_EQ(main->fieldOfView, 75.0f);
    // The mask is a set of bits: 5 selects layers 0 and 2.
    EXPECT_EQ(main->cullingMask, 5);
    PostProcessing* post = main->GetComponent<PostProcessing>();
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(post->motionBlur);
    EXPECT_FALSE(post->bloom);
    EXPECT_TRUE(post->ambientOcclusion);

    Camera* weapon = main->transform().Find("WeaponCamera")->gameObject().GetComponent<Camera>();
    // The size comes from the camera's 256 by 256 target, not from the screen.
    EXPECT_EQ(weapon->pixelRect(), Rect(0, 0, 256, 256));
    EXPECT_EQ(Camera::current(), main);  // the weapon camera draws into its texture
}

}  // namespace
}  // namespace kora::test
