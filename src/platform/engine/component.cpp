/*
 * Implements what a component can ask for by passing it on: identity and transform come from its
 * GameObject, timers and sequences from the runtime reached through that object. The component
 * itself is the owner key for timers and sequences, which is how one call can cancel all of its
 * own. The object pointer starts null, so a component's constructor must not use these calls.
 */
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
Runtime& Component::runtime() const {
    return gameObject_->runtime();
}
const std::string& Component::name() const {
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

// Before the component has awoken only the flag is stored. Afterwards the runtime is told only
// when the combined state changes: enabling a component on an inactive object leaves that state
// false and notifies nobody.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ == nullptr || !awoken_) return;
    const bool now = enabled && gameObject_->activeInHierarchy();
    if (now != activeAndEnabled_) runtime().NotifyActiveAndEnabled(this, now);
}

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
    Runtime& rt = runtime();
    // Timers take an absolute due time: at time 10 a delay of 2 is due at 12. The interval of 0
    // marks a timer that does not repeat.
    rt.timers().Add(this, name, static_cast<double>(rt.time().time) + delay, 0.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn) {
    Runtime& rt = runtime();
    if (rate <= 0.0f) {
        Debug::LogError(std::string("InvokeRepeating of \"") + std::string(name) +
                        "\" needs a repeat rate above zero; it runs once");
    }
    // A rate of zero or below becomes interval 0, the same value Invoke passes for a single run.
    rt.timers().Add(this, name, static_cast<double>(rt.time().time) + delay, rate > 0.0f ? rate : 0.0f,
                    std::move(fn));
}

void Component::CancelInvoke(std::string_view name) {
    runtime().timers().Cancel(this, name);
}
void Component::CancelInvoke() {
    runtime().timers().CancelAll(this);
}
bool Component::IsInvoking(std::string_view name) const {
    return runtime().timers().IsPending(this, name);
}
bool Component::IsInvoking() const {
    return runtime().timers().IsPending(this);
}

// A refused start returns an empty handle, which StopSequence ignores, so callers can keep and
// stop it without checking.
SequenceHandle Component::StartSequence(Sequence sequence) {
    if (gameObject_ == nullptr || !gameObject_->activeInHierarchy() || destroyRequested()) {
        Debug::LogWarning("Sequence couldn't be started because the game object '" + name() +
                          "' is inactive!");
        return {};
    }
    Runtime& rt = runtime();
    return rt.sequences().Start(this, std::move(sequence), rt.time());
}

void Component::StopSequence(SequenceHandle handle) {
    if (handle) runtime().sequences().Stop(handle);
}

void Component::StopAllSequences() {
    runtime().sequences().StopAll(this);
}

}  // namespace kora
