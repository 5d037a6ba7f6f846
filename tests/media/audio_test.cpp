// Audio sources, one-shots, clips at a point and the master volume, read back from the play record.

#include "media_fixture.h"
#include "platform/media/audio_source.h"
#include "platform/media/audio_system.h"

namespace kora::test {
namespace {

// Adds silent sources to the runtime of the media fixture and reads back what the audio service
// recorded.
class AudioTest : public MediaTest {
  protected:
    // Automatic playback is switched off so that the play record holds only the starts a test asks
    // for.
    AudioSource* AddSource(const char* name, Vector3 at, const char* clip) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetPosition(at);
        AudioSource* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }
    const std::vector<AudioPlay>& plays() { return rt.Service<AudioSystem>().plays(); }
};

TEST_F(AudioTest, EveryStartIsRecordedInOrderWithTimeClipPositionAndVolume) {
    AudioSource* gun = AddSource("Gun", {1, 2, 3}, "Shot");
    // The source and master volumes differ so that the record can show they are kept apart: 0.8
    // and 0.5, not their product 0.4.
    gun->volume = 0.8f;
    AudioListener::SetVolume(0.5f);
    // Moves the clock to 0.1 s, so the recorded start time is distinguishable from zero.
    rt.Tick(0.1f);
    gun->Play();
    gun->PlayOneShot("Beep", 0.5f);
    AudioSource::PlayClipAtPoint("Explosion", {10, 0, -4}, 0.9f);
    gun->PlayDelayed(0.3f);
    rt.Run(0.4f, 0.02f);

    ASSERT_EQ(plays().size(), 4u);
    const AudioPlay& first = plays()[0];
    EXPECT_EQ(first.kind, AudioPlay::Kind::Play);
    EXPECT_EQ(first.clip, "Shot");
    EXPECT_EQ(first.source, "Gun");
    EXPECT_EQ(first.position, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(first.volume, 0.8f);
    EXPECT_FLOAT_EQ(first.masterVolume, 0.5f);
    EXPECT_NEAR(first.time, 0.1f, 1e-5f);
    EXPECT_EQ(plays()[1].kind, AudioPlay::Kind::OneShot);
    EXPECT_EQ(plays()[1].clip, "Beep");
    // A one-shot scales the source volume by its own: 0.8 times 0.5 is 0.4. The master volume is
    // not multiplied in.
    EXPECT_FLOAT_EQ(plays()[1].volume, 0.4f);
    EXPECT_EQ(plays()[2].kind, AudioPlay::Kind::AtPoint);
    EXPECT_EQ(plays()[2].position, Vector3(10, 0, -4));
    EXPECT_FLOAT_EQ(plays()[2].spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(plays()[2].volume, 0.9f);
    EXPECT_EQ(plays()[3].clip, "Shot");
    // Requested at 0.1 s with a 0.3 s delay, it is due at 0.4 s. The tolerance allows for one 0.02
    // s frame.
    EXPECT_NEAR(plays()[3].time, 0.4f, 0.021f);  // the delayed start is recorded when it starts
}

TEST_F(AudioTest, IsPlayingFollowsTheClipLengthPitchAndLoop) {
    AudioSource* s = AddSource("Speaker", {}, "Shot");  // 0.5 s
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    rt.Run(0.4f, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    rt.Run(0.2f, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    s->pitch = 2.0f;  // twice as fast: 0.25 s
    s->Play();
    rt.Run(0.3f, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    s->loop = true;
    s->Play();
    // Two seconds is eight passes of the 0.25 s clip, so only looping can keep it playing.
    rt.Run(2.0f, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot("Beep");  // one-shots do not count as the source playing
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, StopOrDisableCancelsADelayedStart) {
    AudioSource* s = AddSource("Speaker", {}, "Beep");
    s->PlayDelayed(0.2f);
    s->Stop();
    AudioSource* t = AddSource("Other", {}, "Beep");
    t->PlayDelayed(0.2f);
    t->SetEnabled(false);
    // Runs well past both 0.2 s delays, so a start that was not cancelled would be in the record.
    rt.Run(0.5f, 0.02f);
    EXPECT_TRUE(plays().empty());
}

TEST_F(AudioTest, PlayOnAwakeAndClipAtPointCleanUp) {
    GameObject* go = rt.CreateGameObject("Music");
    // The object is inactive while the component is added, which leaves time to set the clip
    // before activation wakes the source and plays it.
    go->SetActive(false);
    AudioSource* s = go->AddComponent<AudioSource>();
    s->clip = "Music";
    go->SetActive(true);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_TRUE(s->isPlaying());
    size_t before = rt.liveObjectCount();
    AudioSource::PlayClipAtPoint("Beep", {0, 1, 0});
    // Playing at a point creates one temporary object, which must be gone again once the short
    // clip has finished.
    EXPECT_EQ(rt.liveObjectCount(), before + 1);
    rt.Run(0.3f, 0.02f);
    EXPECT_EQ(rt.liveObjectCount(), before);
}

TEST_F(AudioTest, UnknownClipsWarnOnceAndDoNotPlay) {
    AudioSource* s = AddSource("Speaker", {}, "Missing");
    s->Play();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    // Two failed attempts log a single warning for the clip name.
    EXPECT_EQ(rt.log().CountContaining("no clip named 'Missing'"), 1u);
    AudioListener::SetVolume(3.0f);
    // The master volume is clamped, so 3 becomes 1.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

}  // namespace
}  // namespace kora::test
