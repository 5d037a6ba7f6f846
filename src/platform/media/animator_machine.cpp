/*
 * Steps the layers of a controller through time and decides when each changes state. A layer has a
 * current state and, during a fade, a next one; playing, cross-fading and fired transitions all go
 * through Start, which sets up that pair. Update then advances the clocks, collects the events
 * they pass, and either finishes a fade or looks for a transition. Parameter values are shared by
 * the layers, which are updated in index order, so a trigger used up by one layer is already gone
 * for those after it.
 */
#include "platform/media/animator_machine.h"

#include <algorithm>

#include "platform/engine/math.h"

namespace kora {
namespace {

// Clips of zero length end as soon as they start instead of dividing by zero.
constexpr float kMinLength = 1e-4f;
// A long hitch or a very short looping clip passes at most this many cycles of events in one update.
constexpr int kMaxCyclesPerUpdate = 4;
// Frame times summed in floats fall a hair short of the fade's duration; that hair does not take a frame.
constexpr float kFadeSlack = 1e-5f;

}  // namespace

// `controller` must not be null, as it is read at once. `values_` and `layers_` are filled in the
// controller's order and keep their size afterwards, so one index serves both the definition and
// the running value.
AnimatorMachine::AnimatorMachine(std::shared_ptr<const AnimatorControllerDef> controller)
    : controller_(std::move(controller)) {
    for (const AnimatorParameterDef& p : controller_->parameters) {
        float v = p.defaultValue;
        // Drops the fraction, so an authored 2.7 starts as 2 and can match an Equals threshold of
        // 2.
        if (p.type == AnimatorParameterType::Int) v = std::trunc(v);
        if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
            v = v != 0 ? 1.0f : 0.0f;
        }
        values_.push_back(v);
    }
    for (const AnimatorLayerDef& def : controller_->layers) {
        Layer layer;
        layer.current.state = def.defaultState;
        layer.current.fresh = true;
        layer.weight = def.defaultWeight;
        layers_.push_back(layer);
    }
    // The first layer always plays at full weight.
    if (!layers_.empty()) layers_[0].weight = 1.0f;
}

// A parameter of another type is treated like a missing one. The pointer goes straight into
// `values_`, so writing through it sets the parameter.
float* AnimatorMachine::Param(std::string_view name, AnimatorParameterType type) {
    int i = controller_->FindParameter(name);
    if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != type) return nullptr;
    return &values_[static_cast<size_t>(i)];
}

// Casting away const only reuses the lookup, which changes nothing; the result is const again for
// the caller.
const float* AnimatorMachine::Param(std::string_view name, AnimatorParameterType type) const {
    return const_cast<AnimatorMachine*>(this)->Param(name, type);
}

bool AnimatorMachine::SetFloat(std::string_view name, float value) {
    float* p = Param(name, AnimatorParameterType::Float);
    if (p) *p = value;
    return p != nullptr;
}
bool AnimatorMachine::SetInteger(std::string_view name, int value) {
    float* p = Param(name, AnimatorParameterType::Int);
    if (p) *p = static_cast<float>(value);
    return p != nullptr;
}
bool AnimatorMachine::SetBool(std::string_view name, bool value) {
    float* p = Param(name, AnimatorParameterType::Bool);
    if (p) *p = value ? 1.0f : 0.0f;
    return p != nullptr;
}
// The trigger stays set until a transition that tests it fires or ResetTrigger is called. One set
// during a fade therefore waits for the fade to end.
bool AnimatorMachine::SetTrigger(std::string_view name) {
    float* p = Param(name, AnimatorParameterType::Trigger);
    if (p) *p = 1.0f;
    return p != nullptr;
}
bool AnimatorMachine::ResetTrigger(std::string_view name) {
    float* p = Param(name, AnimatorParameterType::Trigger);
    if (p) *p = 0.0f;
    return p != nullptr;
}
// A missing parameter reads as 0, the same as a real 0; HasParameter tells whether the name
// exists.
float AnimatorMachine::GetFloat(std::string_view name) const {
    const float* p = Param(name, AnimatorParameterType::Float);
    return p ? *p : 0.0f;
}
int AnimatorMachine::GetInteger(std::string_view name) const {
    const float* p = Param(name, AnimatorParameterType::Int);
    return p ? static_cast<int>(*p) : 0;
}
bool AnimatorMachine::GetBool(std::string_view name) const {
    const float* p = Param(name, AnimatorParameterType::Bool);
    if (p == nullptr) p = Param(name, AnimatorParameterType::Trigger);
    return p != nullptr && *p != 0;
}

int AnimatorMachine::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < controller_->layers.size(); ++i) {
        if (controller_->layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

float AnimatorMachine::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[static_cast<size_t>(layer)].weight;
}

void AnimatorMachine::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount()) return;  // the base layer stays at full weight
    layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// Any negative `layer` searches them all in order. Test the returned layer and not `stateIndex`,
// which is left as it was when `layer` is too high.
int AnimatorMachine::ResolveLayer(std::string_view state, int layer, int& stateIndex) const {
    if (layer >= layerCount()) return -1;
    if (layer >= 0) {
        stateIndex = controller_->layers[static_cast<size_t>(layer)].FindState(state);
        return stateIndex >= 0 ? layer : -1;
    }
    for (int l = 0; l < layerCount(); ++l) {
        stateIndex = controller_->layers[static_cast<size_t>(l)].FindState(state);
        if (stateIndex >= 0) return l;
    }
    return -1;
}

bool AnimatorMachine::Play(std::string_view state, int layer, float normalizedTime) {
    int index = -1;
    int l = ResolveLayer(state, layer, index);
    if (l < 0) return false;
    Start(l, index, 0, normalizedTime);
    return true;
}

bool AnimatorMachine::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
    int index = -1;
    int l = ResolveLayer(state, layer, index);
    if (l < 0) return false;
    // A negative fade time becomes 0, which makes this the same as Play.
    Start(l, index, Mathf::Max(seconds, 0.0f), normalizedTime);
    return true;
}

// Expects a layer and state that are already resolved. It changes only the layer's playing state,
// and time starts to move at the next Update.
void AnimatorMachine::Start(int layerIndex, int state, float seconds, float normalizedTime) {
    Layer& layer = layers_[static_cast<size_t>(layerIndex)];
    bool keep = std::isinf(normalizedTime) && normalizedTime < 0;
    bool inFade = layer.next.state >= 0;
    // During a fade the incoming state counts as the one playing. While fading from A to B, asking
    // for B without a time leaves the fade alone, but asking for A starts a new fade from B, with
    // A at time 0.
    int playing = inFade ? layer.next.state : layer.current.state;
    if (keep && playing == state) return;  // already on its way: nothing restarts
    Playing target;
    target.state = state;
    target.time = keep ? 0.0f : normalizedTime;
    target.fresh = true;
    // The fade has to be cleared as well, or Update would finish it later and replace the state
    // just set.
    if (seconds <= 0) {
        layer.current = target;
        layer.next = Playing{};
        layer.fadeElapsed = layer.fadeDuration = 0;
        return;
    }
    // A fade during a fade starts from the state that was fading in.
    if (inFade) layer.current = layer.next;
    layer.next = target;
    layer.fadeElapsed = 0;
    layer.fadeDuration = seconds;
}

// Moves one state's clock and reports the events it passes. During a fade it runs for both states,
// so both can emit events.
void AnimatorMachine::Advance(int layerIndex, Playing& p, float dt,
                              std::vector<FiredAnimationEvent>& events) {
    const AnimatorStateDef& def =
        controller_->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(p.state)];
    float before = p.time;
    // Time is a fraction of the clip: 0.5 s at speed 2 in a 4 s clip adds 0.25.
    p.time += dt * def.speed / Mathf::Max(def.length, kMinLength);
    float after = p.time;
    bool fresh = p.fresh;
    p.fresh = false;
    // With a negative speed the clock runs backwards and no events fire. The clock and the fresh
    // flag are already updated at this point.
    if (def.events.empty() || after < before) return;
    // An event at time t fires when the state passes t (t + k for each loop k), once per pass.
    int firstCycle = def.loop ? static_cast<int>(std::floor(before)) : 0;
    // Going from 0.9 to 2.1 in a loop covers cycles 0 to 2, so an event at 0.5 is tried at 0.5,
    // 1.5 and 2.5, and only 1.5 fires. Without looping there is just cycle 0, so the event does
    // not repeat.
    int lastCycle = def.loop ? static_cast<int>(std::floor(after)) : 0;
    // Keeps the latest cycles and drops the oldest: a step from 0 to 10 leaves cycles 7 to 10.
    firstCycle = std::max(firstCycle, lastCycle - kMaxCyclesPerUpdate + 1);
    for (int k = firstCycle; k <= lastCycle; ++k) {
        for (const AnimationEventDef& e : def.events) {
            float at = e.time + static_cast<float>(k);
            // The start is excluded and the end included, so an event exactly on the boundary of
            // two updates fires once. A fresh state includes its start too, as no earlier update
            // covered it.
            bool passed = (at > before || (fresh && at >= before)) && at <= after;
            // The event is a pointer into the controller, so it must not outlive it.
            if (passed) events.push_back({layerIndex, p.state, &e});
        }
    }
}

bool AnimatorMachine::Condition(const AnimatorConditionDef& c) const {
    float v = values_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
        case AnimatorConditionDef::Mode::If:
            return v != 0;
        case AnimatorConditionDef::Mode::IfNot:
            return v == 0;
        case AnimatorConditionDef::Mode::Greater:
            return v > c.threshold;
        case AnimatorConditionDef::Mode::Less:
            return v < c.threshold;
        case AnimatorConditionDef::Mode::Equals:
            return v == c.threshold;
        case AnimatorConditionDef::Mode::NotEqual:
            return v != c.threshold;
    }
    return false;
}

// Only tests and changes nothing, so a transition that fails on a later condition does not use up
// a trigger. `before` and `after` are the current state's time on either side of this update's
// step.
bool AnimatorMachine::Evaluate(int layerIndex, const AnimatorTransitionDef& t, float before,
                               float after) const {
    if (t.hasExitTime) {
        const Layer& layer = layers_[static_cast<size_t>(layerIndex)];
        const AnimatorStateDef& def = controller_->layers[static_cast<size_t>(layerIndex)]
                                          .states[static_cast<size_t>(layer.current.state)];
        bool reached;
        // With an exit time of 0.75, a step from 1.7 to 1.8 raises the floor from 0 to 1 and
        // counts as reached. This holds for that update only; if the conditions fail then, the
        // next chance is a cycle later.
        if (def.loop && t.exitTime < 1.0f) {
            // Looping: once per cycle, when the cycle passes the exit point.
            reached = std::floor(after - t.exitTime) > std::floor(before - t.exitTime) ||
                      (layer.current.fresh && before == t.exitTime);
        } else {
            // Once reached, this stays true, so conditions met later can still fire. In a looping
            // state an exit time of 2 means after two full cycles.
            reached = after >= t.exitTime;
        }
        if (!reached) return false;
    }
    // All conditions must hold. An empty list passes, leaving the exit time to decide alone.
    for (const AnimatorConditionDef& c : t.conditions) {
        if (!Condition(c)) return false;
    }
    return true;
}

void AnimatorMachine::Fire(int layerIndex, const AnimatorTransitionDef& t) {
    for (const AnimatorConditionDef& c : t.conditions) {
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(c.parameter)] =
                0;  // a trigger is consumed by the transition it fires
        }
    }
    // The explicit 0 makes a transition to the same state restart it; kKeepTime would make Start
    // return without doing anything.
    Start(layerIndex, t.to, t.duration, 0.0f);
}

void AnimatorMachine::Update(float dt, std::vector<FiredAnimationEvent>& events) {
    // The negated test also turns NaN into 0. Transitions are still evaluated on a zero step, so a
    // parameter change can take effect without time passing.
    if (!(dt >= 0)) dt = 0;
    for (int l = 0; l < layerCount(); ++l) {
        Layer& layer = layers_[static_cast<size_t>(l)];
        const AnimatorLayerDef& def = controller_->layers[static_cast<size_t>(l)];
        float before = layer.current.time;
        // Advance clears the flag, but Evaluate needs it below, so it is saved first.
        bool wasFresh = layer.current.fresh;
        Advance(l, layer.current, dt, events);
        float after = layer.current.time;
        if (layer.next.state >= 0) {
            Advance(l, layer.next, dt, events);
            layer.fadeElapsed += dt;
            if (layer.fadeElapsed >= layer.fadeDuration - kFadeSlack) {
                // The incoming state keeps the time it gathered during the fade, so its clip
                // carries on without a jump.
                layer.current = layer.next;
                layer.next = Playing{};
                layer.fadeElapsed = layer.fadeDuration = 0;
            }
            continue;  // transitions wait until the fade ends
        }
        layer.current.fresh = wasFresh;  // lets an exit time of 0 fire on entry
        const AnimatorTransitionDef* chosen = nullptr;
        // Any-state transitions come before the state's own, and within each list the first match
        // wins, so authored order is priority.
        for (const AnimatorTransitionDef& t : def.anyState) {
            if (t.to == layer.current.state && !t.canTransitionToSelf) continue;
            if (Evaluate(l, t, before, after)) {
                chosen = &t;
                break;
            }
        }
        if (chosen == nullptr) {
            for (const AnimatorTransitionDef& t :
                 def.states[static_cast<size_t>(layer.current.state)].transitions) {
                if (Evaluate(l, t, before, after)) {
                    chosen = &t;
                    break;
                }
            }
        }
        // Must happen before Fire: a transition without a fade puts a new state in `current`, and
        // clearing the flag afterwards would lose its events at time 0.
        layer.current.fresh = false;
        if (chosen != nullptr) Fire(l, *chosen);
    }
}

// During a fade this is the outgoing state. A bad layer index gives the default info with state
// -1, for which IsName is false.
AnimatorStateInfo AnimatorMachine::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const Playing& p = layers_[static_cast<size_t>(layer)].current;
    const AnimatorStateDef& def =
        controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    info.name = def.name;
    info.layer = layer;
    info.state = p.state;
    info.normalizedTime = p.time;
    info.length = def.length;
    info.speed = def.speed;
    info.loop = def.loop;
    return info;
}

AnimatorStateInfo AnimatorMachine::GetNextStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const Playing& p = layers_[static_cast<size_t>(layer)].next;
    if (p.state < 0) return info;
    const AnimatorStateDef& def =
        controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    info.name = def.name;
    info.layer = layer;
    info.state = p.state;
    info.normalizedTime = p.time;
    info.length = def.length;
    info.speed = def.speed;
    info.loop = def.loop;
    return info;
}

float AnimatorMachine::GetStateLength(std::string_view state, int layer) const {
    int index = -1;
    int l = ResolveLayer(state, layer, index);
    if (l < 0) return 0.0f;
    // This is the authored length, not divided by the state's speed.
    return controller_->layers[static_cast<size_t>(l)].states[static_cast<size_t>(index)].length;
}

bool AnimatorMachine::HasState(std::string_view state, int layer) const {
    int index = -1;
    return ResolveLayer(state, layer, index) >= 0;
}

// A set `next` state is what marks a fade; there is no separate flag to keep in step.
bool AnimatorMachine::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next.state >= 0;
}

}  // namespace kora
