#pragma once
// Audio of one runtime (a per-runtime service): master volume and pause, clip lengths from content
// (AudioClips.json: {"clip name": seconds, ...}), delayed starts, and the record of every sound started,
// in order. Headless nothing is heard; a presenter mixes from the same calls.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"

namespace kora {

class AudioSource;

struct AudioPlay {
    enum class Kind { Play, OneShot, AtPoint };
    float time = 0;  // game time of the start
    Kind kind = Kind::Play;
    std::string clip;
    std::string source;  // object name
    Vector3 position;
    float volume = 1;  // source volume times the one-shot scale, before the master volume
    float masterVolume = 1;
    float pitch = 1;
    float spatialBlend = 0;
    bool loop = false;
};

class AudioSystem : public RuntimeSystem {
  public:
    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Get();

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);
    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }

    // Seconds of a clip at pitch 1; unknown clips are 0 (warned once per name).
    float ClipLength(std::string_view clip);
    bool HasClip(std::string_view clip);

    void Record(AudioPlay play);
    const std::vector<AudioPlay>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    size_t recordLimit = 10000;  // oldest records drop first beyond this

    void ScheduleStart(AudioSource* source, float at);
    void CancelStart(AudioSource* source);
    void OnFrame() override;

  private:
    void LoadClips();

    float masterVolume_ = 1;
    bool paused_ = false;
    bool clipsLoaded_ = false;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> clipLengths_;
    std::vector<std::string> warned_;
    std::vector<AudioPlay> plays_;
    struct Pending {
        Ref<AudioSource> source;
        float at;
    };
    std::vector<Pending> pending_;
};

}  // namespace kora
