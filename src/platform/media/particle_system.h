#pragma once
// A particle effect. Headless there are no particles: Play, Stop and Emit are recorded (ParticleLog) and
// isPlaying follows the duration, so game logic and tests see what a player would.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;
    float duration = 5.0f;
    bool loop = true;
    float startLifetime = 5.0f;  // seconds a particle lives; an effect stays alive that long after it stops
    float emissionRate = 10.0f;
    Color startColor = Color::white;

    void Start() override;

    // withChildren: the particle systems of the child objects follow.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);

    // Emitting now: looping, or within the duration since Play.
    bool isPlaying() const;
    bool isStopped() const { return !isPlaying(); }
    // Particles may still be visible (emitting, or within their lifetime after the last emission).
    bool IsAlive() const;
    int playCount() const { return playCount_; }

  private:
    template <class Fn>
    void ForEach(bool withChildren, Fn fn);

    bool playing_ = false;
    float playedAt_ = 0;
    float lastEmission_ = -1e9f;
    int playCount_ = 0;
};

struct ParticleRecord {
    enum class Kind { Play, Stop, Emit };
    float time = 0;
    Kind kind = Kind::Play;
    std::string object;
    Vector3 position;
    int count = 0;  // Emit only
};

// Every particle play, stop and emission of a runtime, in order (a per-runtime service).
struct ParticleLog {
    std::vector<ParticleRecord> records;
    size_t limit = 10000;  // oldest records drop first beyond this
    void Add(ParticleRecord record);
};

}  // namespace kora
