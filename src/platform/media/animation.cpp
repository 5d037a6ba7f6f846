/*
 * Plays named clips by advancing one clock per clip and calling the clip's events as the clock
 * passes them. The clips list is the authored data; states_ and fades_ run parallel to it, so one
 * index means the same clip in all three. Play, CrossFade and Stop change flags and times, while
 * Step does the per-frame work and hands each enabled clip to Advance.
 */
#include "platform/media/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/media/animation_events.h"
#include "platform/media/animation_system.h"

namespace kora {

KORA_STRUCT(AnimationEventDef) {
    d.Field("time", &AnimationEventDef::time);
    d.Field("function", &AnimationEventDef::function);
    d.Field("stringParameter", &AnimationEventDef::stringParameter);
    d.Field("floatParameter", &AnimationEventDef::floatParameter);
    d.Field("intParameter", &AnimationEventDef::intParameter);
}

KORA_STRUCT(AnimationClipDef) {
    d.Field("name", &AnimationClipDef::name);
    d.Field("length", &AnimationClipDef::length);
    d.Field("loop", &AnimationClipDef::loop);
    d.Field("events", &AnimationClipDef::events);
}

// The quoted names are the content keys, so renaming one breaks content that uses it.
KORA_COMPONENT(Animation) {
    d.Field("clip", &Animation::clip);
    d.Field("playAutomatically", &Animation::playAutomatically);
    d.Field("clips", &Animation::clips);
}

void Animation::Awake() {
    Rebuild();
}

// An empty clip name starts nothing and avoids the warning Play would log.
void Animation::Start() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

// Step comes from the animation system, so a disabled player stands still and keeps its times.
void Animation::OnEnable() {
    runtime().Service<AnimationSystem>().Add(this);
}
void Animation::OnDisable() {
    runtime().Service<AnimationSystem>().Remove(this);
}

// Resets all playback: each state comes back disabled at time 0, with default speed and no fade.
void Animation::Rebuild() {
    for (AnimationClipDef& c : clips) {
        if (c.length < 0) c.length = 0;
        // Advance fires events in list order, so they must be sorted by time; the stable sort
        // keeps the authored order of events that share a time.
        std::stable_sort(
            c.events.begin(), c.events.end(),
            [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
    }
    states_.clear();
    fades_.assign(clips.size(), Fade{});
    for (const AnimationClipDef& c : clips) {
        AnimationState s;
        s.name = c.name;
        s.length = c.length;
        states_.push_back(std::move(s));
    }
}

void Animation::AddClip(AnimationClipDef def) {
    // Advance holds references into clips and states_ while handlers run; growing or rebuilding
    // the lists then would leave them dangling.
    if (stepping_) {
        Debug::LogError(Format("Animation '{0}': clip '{1}' cannot be added from a clip event",
                               gameObject().name(), def.name));
        return;
    }
    int i = Find(def.name);
    if (i >= 0)
        clips[static_cast<size_t>(i)] = std::move(def);
    else
        clips.push_back(std::move(def));
    Rebuild();
}

// With duplicate names the first clip wins.
int Animation::Find(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

AnimationState* Animation::GetState(std::string_view name) {
    if (states_.size() != clips.size()) Rebuild();
    int i = Find(name);
    return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

bool Animation::Play(std::string_view name) {
    return CrossFade(name, 0.0f);
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    if (states_.size() != clips.size()) Rebuild();
    int index = Find(name);
    if (index < 0) {
        Debug::LogWarning(Format("Animation '{0}': no clip named '{1}'", gameObject().name(), name));
        return false;
    }
    for (size_t i = 0; i < states_.size(); ++i) {
        if (static_cast<int>(i) == index || !states_[i].enabled) continue;
        if (fadeLength > 0) {
            // A clip that is already fading keeps its own countdown: with 0.1 s left, a new 0.3 s
            // fade does not prolong it.
            if (fades_[i].remaining <= 0) fades_[i].remaining = fadeLength;
        } else {
            states_[i].enabled = false;
            states_[i].weight = 0;
            fades_[i].remaining = 0;
        }
    }
    AnimationState& s = states_[static_cast<size_t>(index)];
    s.enabled = true;
    s.time = 0;
    s.weight = 1;
    // The target may itself have been fading out; without this, Advance would stop it when the old
    // countdown ended.
    fades_[static_cast<size_t>(index)].remaining = 0;
    return true;
}

void Animation::Stop() {
    for (size_t i = 0; i < states_.size(); ++i) {
        states_[i].enabled = false;
        states_[i].time = 0;
        fades_[i].remaining = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
        fades_[static_cast<size_t>(Find(name))].remaining = 0;
    }
}

// Being const, this cannot rebuild, so the index is checked against states_ as well.
bool Animation::IsPlaying(std::string_view name) const {
    int i = Find(name);
    return i >= 0 && static_cast<size_t>(i) < states_.size() && states_[static_cast<size_t>(i)].enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void Animation::Step(float dt) {
    if (states_.size() != clips.size()) Rebuild();
    stepping_ = true;
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].enabled) Advance(i, dt);
    }
    stepping_ = false;
}

void Animation::Advance(size_t index, float dt) {
    AnimationState& s = states_[index];
    const AnimationClipDef& def = clips[index];
    float before = s.time;
    // Looping clips are not wrapped; time keeps growing and its whole part, in clip lengths, is
    // the cycle number.
    s.time += dt * s.speed;
    float after = s.time;
    if (fades_[index].remaining > 0) {
        // Fades count down in plain dt, whatever the clip's speed.
        fades_[index].remaining -= dt;
        if (fades_[index].remaining <= 0) s.enabled = false;
    }
    bool ended = !def.loop && after >= def.length;
    // A clock that stands still or runs backwards fires no events.
    if (after > before && !def.events.empty()) {
        // The floor avoids dividing by zero for clips of length 0.
        float length = std::max(def.length, 1e-4f);
        float from = before / length, to = after / length;
        // Looped clip of length 2 going from 1.9 to 2.3 s: from is 0.95, to is 1.15, so cycles 0
        // and 1 are walked. An event at 0.97 fires in cycle 0 and one at 0.1 fires as 1.1 in cycle
        // 1.
        int firstCycle = def.loop ? static_cast<int>(std::floor(from)) : 0;
        int lastCycle = def.loop ? static_cast<int>(std::floor(to)) : 0;
        // At most four cycles are replayed after a long step; going from 0.5 to 10.2 walks cycles
        // 7 to 10.
        firstCycle = std::max(firstCycle, lastCycle - 3);
        for (int k = firstCycle; k <= lastCycle; ++k) {
            for (const AnimationEventDef& e : def.events) {
                float at = e.time + static_cast<float>(k);
                // The range excludes from and includes to, so an event on a step boundary fires
                // once. An event at 0 needs the extra test, or it would be missed on the first
                // step.
                bool passed = (at > from || (before == 0 && at == 0)) && at <= to;
                if (!passed) continue;
                AnimationEvent ev;
                ev.functionName = e.function;
                ev.stringParameter = e.stringParameter;
                ev.floatParameter = e.floatParameter;
                ev.intParameter = e.intParameter;
                ev.stateName = def.name;
                if (AnimationEventRegistry::Instance().Dispatch(gameObject(), ev) > 0) continue;
                // A missing receiver is logged once per function name for this component, not on
                // each pass.
                if (std::find(silentEvents_.begin(), silentEvents_.end(), e.function) !=
                    silentEvents_.end()) {
                    continue;
                }
                silentEvents_.push_back(e.function);
                Debug::LogError(Format("Animation '{0}': event '{1}' of clip '{2}' has no receiver",
                                       gameObject().name(), e.function, def.name));
            }
        }
    }
    if (ended) {
        states_[index].enabled = false;
        // Overshoot is cut off, so a finished clip rests exactly at its end.
        states_[index].time = clips[index].length;
    }
}

}  // namespace kora
