/*
 * Turns play requests into AudioPlay records for the runtime's AudioSystem, and answers isPlaying
 * and time from the game clock plus the start time and clip length stored at the start. Play, a
 * delayed start that falls due and PlayClipAtPoint all end in Begin, which sets that state;
 * PlayOneShot records without touching it. The listener functions pass master volume and pause on
 * to the same service.
 */
#include "platform/media/audio_source.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/media/audio_system.h"

namespace kora {

KORA_COMPONENT(AudioSource) {
    d.Field("clip", &AudioSource::clip);
    d.Field("volume", &AudioSource::volume);
    d.Field("pitch", &AudioSource::pitch);
    d.Field("loop", &AudioSource::loop);
    d.Field("spatialBlend", &AudioSource::spatialBlend);
    d.Field("minDistance", &AudioSource::minDistance);
    d.Field("maxDistance", &AudioSource::maxDistance);
    d.Field("playOnAwake", &AudioSource::playOnAwake);
    d.Field("mute", &AudioSource::mute);
}

KORA_COMPONENT(AudioListener) {}

// As on a device, a source set to play on awake starts each time it is enabled.
void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    // A delayed start scheduled before the disable is withdrawn too, so it does not fire
    // afterwards.
    playing_ = false;
    runtime().Service<AudioSystem>().CancelStart(this);
}

void AudioSource::Play() {
    AudioSystem& audio = runtime().Service<AudioSystem>();
    // Comes before the clip check, so Play with an empty clip still withdraws a pending delayed
    // start.
    audio.CancelStart(this);
    if (clip.empty()) return;
    StartNow();
}

void AudioSource::StartNow() {
    Begin(static_cast<int>(AudioPlay::Kind::Play));
}

void AudioSource::Begin(int kind) {
    AudioSystem& audio = runtime().Service<AudioSystem>();
    if (clip.empty()) return;
    // The length is stored per start, so assigning another clip later does not move the end of
    // this sound. An unknown clip gives 0, and isPlaying is then false at once unless loop is set.
    length_ = audio.ClipLength(clip);
    playing_ = true;
    startedAt_ = Time::time();
    AudioPlay p;
    p.time = startedAt_;
    p.kind = static_cast<AudioPlay::Kind>(kind);
    p.clip = clip;
    p.source = gameObject().name();
    p.position = transform().position();
    // A muted start is still recorded, at volume 0.
    p.volume = mute ? 0.0f : Mathf::Clamp01(volume);
    p.pitch = pitch;
    p.spatialBlend = spatialBlend;
    p.loop = loop;
    audio.Record(std::move(p));
}

void AudioSource::PlayDelayed(float delay) {
    if (clip.empty()) return;
    if (delay <= 0) {
        Play();
        return;
    }
    // The due time is absolute: a delay of 0.5 at time 10 falls due at 10.5. Until then playing_
    // keeps its value, so a sound already running goes on.
    runtime().Service<AudioSystem>().ScheduleStart(this, Time::time() + delay);
}

void AudioSource::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
    if (oneShotClip.empty()) return;
    AudioSystem& audio = runtime().Service<AudioSystem>();
    audio.ClipLength(oneShotClip);  // warns once about a clip content does not know
    AudioPlay p;
    p.time = Time::time();
    p.kind = AudioPlay::Kind::OneShot;
    p.clip = std::string(oneShotClip);
    p.source = gameObject().name();
    p.position = transform().position();
    // Only the source volume is capped at 1; the scale is just kept from going negative, so volume
    // 0.5 with scale 3 records 1.5.
    p.volume = mute ? 0.0f : Mathf::Clamp01(volume) * Mathf::Max(volumeScale, 0.0f);
    p.pitch = pitch;
    p.spatialBlend = spatialBlend;
    audio.Record(std::move(p));
}

void AudioSource::Stop() {
    playing_ = false;
    runtime().Service<AudioSystem>().CancelStart(this);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    // loop is read live: once it is cleared, the length test below applies, counted from the
    // original start.
    if (loop) return true;
    // Pitch shortens or stretches the playing time: 3 seconds at pitch 2 end after 1.5. The sign
    // is ignored, and the floor avoids dividing by zero at pitch 0.
    float p = Mathf::Abs(pitch) > 1e-4f ? Mathf::Abs(pitch) : 1e-4f;
    return Time::time() < startedAt_ + length_ / p;
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    float t = (Time::time() - startedAt_) * Mathf::Abs(pitch);
    // A 2 second loop with t at 5 reports 1. A zero length has no period to wrap by, so t is
    // returned as it is.
    return loop && length_ > 0 ? Mathf::Repeat(t, length_) : t;
}

void AudioSource::PlayClipAtPoint(std::string_view clip, Vector3 position, float volume) {
    Runtime& rt = Runtime::Get();
    AudioSystem& audio = rt.Service<AudioSystem>();
    float length = audio.ClipLength(clip);
    GameObject* go = rt.CreateGameObject("One shot audio");
    go->transform().SetPosition(position);
    AudioSource* source = go->AddComponent<AudioSource>();
    // Keeps OnEnable from adding a start of kind Play; Begin below records this sound as AtPoint.
    source->playOnAwake = false;
    source->clip = std::string(clip);
    source->spatialBlend = 1.0f;
    source->volume = volume;
    source->Begin(static_cast<int>(AudioPlay::Kind::AtPoint));
    // Pitch is left at its default of 1, so the clip length is also the playing time.
    rt.Destroy(go, length);
}

float AudioListener::volume() {
    return AudioSystem::Get().masterVolume();
}
void AudioListener::SetVolume(float volume) {
    AudioSystem::Get().SetMasterVolume(volume);
}
bool AudioListener::pause() {
    return AudioSystem::Get().paused();
}
void AudioListener::SetPause(bool paused) {
    AudioSystem::Get().SetPaused(paused);
}

}  // namespace kora
