/*
 * Models particle effects by timestamps alone: Play, Stop and Emit store the current time, and
 * isPlaying and IsAlive work out their answers from it on demand, so nothing needs updating per
 * frame. Play, Stop and Clear go through ForEach, for one system or for the hierarchy. Plays,
 * stops and emissions that take effect are added to the runtime's ParticleLog.
 */
#include "platform/media/particle_system.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace kora {

KORA_COMPONENT(ParticleSystem) {
    d.Field("playOnAwake", &ParticleSystem::playOnAwake);
    d.Field("duration", &ParticleSystem::duration);
    d.Field("loop", &ParticleSystem::loop);
    d.Field("startLifetime", &ParticleSystem::startLifetime);
    d.Field("emissionRate", &ParticleSystem::emissionRate);
    d.Field("startColor", &ParticleSystem::startColor);
}

void ParticleLog::Add(ParticleRecord record) {
    // Dropping the oldest before adding holds the size at the limit: with a limit of 3, A B C plus
    // D leaves B C D. The empty test covers a limit of 0, where there may be nothing to erase.
    if (records.size() >= limit && !records.empty()) records.erase(records.begin());
    records.push_back(std::move(record));
}

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all)
        fn(*p);
}

void ParticleSystem::Start() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Asks isPlaying rather than playing_, which stays set after a one-shot runs out, so a
        // finished effect can be played again.
        if (p.isPlaying()) return;  // playing already: nothing restarts
        p.playing_ = true;
        p.playedAt_ = Time::time();
        p.lastEmission_ = p.playedAt_;
        ++p.playCount_;
        p.runtime().Service<ParticleLog>().Add(
            {Time::time(), ParticleRecord::Kind::Play, p.name(), p.transform().position(), 0});
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (!p.isPlaying()) return;
        p.lastEmission_ = Time::time();
        p.playing_ = false;
        p.runtime().Service<ParticleLog>().Add(
            {Time::time(), ParticleRecord::Kind::Stop, p.name(), p.transform().position(), 0});
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p.lastEmission_ = -1e9f; });
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    lastEmission_ = Time::time();
    runtime().Service<ParticleLog>().Add(
        {Time::time(), ParticleRecord::Kind::Emit, name(), transform().position(), count});
}

bool ParticleSystem::isPlaying() const {
    if (!playing_) return false;
    return loop || Time::time() < playedAt_ + duration;
}

bool ParticleSystem::IsAlive() const {
    if (isPlaying()) return true;
    float lastEmit = lastEmission_;
    // A one-shot that ran its course emitted until its duration ended. Played at 10 with duration
    // 5 and lifetime 5 it is alive until 20; stopped at 12, until 17.
    if (playing_ && !loop) lastEmit = std::max(lastEmit, playedAt_ + duration);
    return Time::time() < lastEmit + startLifetime;
}

}  // namespace kora
