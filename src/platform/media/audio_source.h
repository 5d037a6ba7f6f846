#pragma once
// A sound emitter: clip, volume, pitch, loop, 3D settings. Every start is recorded by the AudioSystem with
// time, clip, position and volume; isPlaying follows the clip's length from content.

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class AudioSource : public Component {
  public:
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    float spatialBlend = 0.0f;  // 0: flat, 1: fully 3D
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool playOnAwake = true;
    bool mute = false;

    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void PlayDelayed(float delay);
    // Plays a clip over whatever plays, without changing `clip` or isPlaying.
    void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip being played (0 when stopped).
    float time() const;

    // A temporary object at `position` plays the clip fully in 3D and goes away when it ends.
    static void PlayClipAtPoint(std::string_view clip, Vector3 position, float volume = 1.0f);

    // Internal: a delayed start fell due.
    void StartNow();

  private:
    void Begin(int kind);

    bool playing_ = false;
    float startedAt_ = 0;
    float length_ = 0;
};

class AudioListener : public Component {
  public:
    // The master volume of the runtime, 0..1.
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace kora
