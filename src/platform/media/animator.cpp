/*
 * Connects a state machine to a game object. Parameter, state and layer calls pass through to
 * machine_, which exists only after a controller has loaded; until then setters do nothing and
 * getters return neutral values. Each Step advances the machine, sends the clip events it
 * collected in fired_ to the object's components, then runs the IK pass, in which receivers write
 * goals into ik_, one entry per layer. ikLayer_ tells those writes which layer is being processed.
 */
#include "platform/media/animator.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/media/animation_events.h"
#include "platform/media/animation_system.h"
#include "platform/media/animator_ik_receiver.h"

namespace kora {

KORA_COMPONENT(Animator) {
    d.Field("controller", &Animator::controller);
    d.Field("speed", &Animator::speed);
    d.Field("humanoid", &Animator::humanoid);
    d.Field("applyRootMotion", &Animator::applyRootMotion);
    d.Field("unscaledTime", &Animator::unscaledTime);
}

namespace {

// Depth-first search that never tests the starting object. A match deep under the first child is
// found before a direct child further along the list, so with duplicate names the order of
// children decides.
Transform* FindDescendant(Transform& t, std::string_view name) {
    for (Transform* child : t.children()) {
        if (child->gameObject().name() == name) return child;
        if (Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void Animator::Awake() {
    if (!controller.empty()) SetController(controller);
}

void Animator::OnEnable() {
    runtime().Service<AnimationSystem>().Add(this);
}
void Animator::OnDisable() {
    runtime().Service<AnimationSystem>().Remove(this);
}

// On failure the current controller, its machine and its IK goals stay untouched. On success the
// machine is new, so state set on the old one is not carried over.
bool Animator::SetController(std::string_view name) {
    auto def = runtime().Service<AnimationSystem>().LoadController(name);
    if (!def) return false;
    controller = std::string(name);
    machine_ = std::make_unique<AnimatorMachine>(def);
    // A clip event handler may call this during DispatchEvents; emptying the list ends that loop,
    // whose remaining entries carry layer and state indices of the old controller.
    fired_.clear();
    fired_.reserve(16);
    // One entry per layer, all back to default goals and weights.
    ik_.assign(def->layers.size(), IKLayer{});
    return true;
}

void Animator::MissingParameter(std::string_view name) const {
    Debug::LogWarning(Format("Animator '{0}': parameter '{1}' does not exist", gameObject().name(), name));
}

void Animator::SetFloat(std::string_view name, float value) {
    // The machine returns false for a name it does not accept. Without a machine the call is
    // dropped silently, so an animator with no controller does not flood the log.
    if (machine_ && !machine_->SetFloat(name, value)) MissingParameter(name);
}
void Animator::SetInteger(std::string_view name, int value) {
    if (machine_ && !machine_->SetInteger(name, value)) MissingParameter(name);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (machine_ && !machine_->SetBool(name, value)) MissingParameter(name);
}
void Animator::SetTrigger(std::string_view name) {
    if (machine_ && !machine_->SetTrigger(name)) MissingParameter(name);
}
void Animator::ResetTrigger(std::string_view name) {
    if (machine_ && !machine_->ResetTrigger(name)) MissingParameter(name);
}
float Animator::GetFloat(std::string_view name) const {
    return machine_ ? machine_->GetFloat(name) : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    return machine_ ? machine_->GetInteger(name) : 0;
}
bool Animator::GetBool(std::string_view name) const {
    return machine_ && machine_->GetBool(name);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!machine_) return;
    if (!machine_->Play(state, layer, normalizedTime)) {
        Debug::LogWarning(
            Format("Animator '{0}': no state '{1}' on layer {2}", gameObject().name(), state, layer));
    }
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
    if (!machine_) return;
    if (!machine_->CrossFade(state, seconds, layer, normalizedTime)) {
        Debug::LogWarning(
            Format("Animator '{0}': no state '{1}' on layer {2}", gameObject().name(), state, layer));
    }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return machine_ ? machine_->GetCurrentStateInfo(layer) : AnimatorStateInfo{};
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    return machine_ ? machine_->GetNextStateInfo(layer) : AnimatorStateInfo{};
}
bool Animator::IsInTransition(int layer) const {
    return machine_ && machine_->IsInTransition(layer);
}
float Animator::GetStateLength(std::string_view state, int layer) const {
    return machine_ ? machine_->GetStateLength(state, layer) : 0.0f;
}
bool Animator::HasState(std::string_view state, int layer) const {
    return machine_ && machine_->HasState(state, layer);
}
int Animator::layerCount() const {
    return machine_ ? machine_->layerCount() : 0;
}
int Animator::GetLayerIndex(std::string_view layer) const {
    // Without a controller the answer is -1, not 0, since 0 is a valid layer index.
    return machine_ ? machine_->FindLayer(layer) : -1;
}
float Animator::GetLayerWeight(int layer) const {
    return machine_ ? machine_->GetLayerWeight(layer) : 0.0f;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (machine_) machine_->SetLayerWeight(layer, weight);
}

// Picks the entry the IK setters write to: the layer being processed during the pass, otherwise
// layer 0. The reference must not be kept across SetController, which refills ik_.
Animator::IKLayer& Animator::WriteLayer() {
    // No controller has sized the list yet, so one entry is made to hold the goals; a later
    // SetController resets it.
    if (ik_.empty()) ik_.resize(1);
    size_t i =
        ikLayer_ >= 0 && static_cast<size_t>(ikLayer_) < ik_.size() ? static_cast<size_t>(ikLayer_) : 0;
    return ik_[i];
}

// A negative layer means the one being processed, or layer 0 outside the pass. A layer past the
// end gives null, which the getters turn into defaults: with two layers, asking for layer 2 yields
// weight 0.
const Animator::IKLayer* Animator::ReadLayer(int layer) const {
    if (layer < 0) layer = ikLayer_ >= 0 ? ikLayer_ : 0;
    if (static_cast<size_t>(layer) >= ik_.size()) return nullptr;
    return &ik_[static_cast<size_t>(layer)];
}

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
    WriteLayer().goals[static_cast<size_t>(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
    WriteLayer().goals[static_cast<size_t>(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // Weights are limited to 0..1 on writing, so 1.4 is stored as 1 and readers need no check.
    // Goals persist between frames until overwritten or the controller changes.
    WriteLayer().goals[static_cast<size_t>(goal)].positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    WriteLayer().goals[static_cast<size_t>(goal)].rotationWeight = Mathf::Clamp01(weight);
}
void Animator::SetLookAtPosition(Vector3 position) {
    WriteLayer().lookAt = position;
}
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    IKLayer& l = WriteLayer();
    l.lookWeight = Mathf::Clamp01(weight);
    l.bodyWeight = Mathf::Clamp01(body);
    l.headWeight = Mathf::Clamp01(head);
    l.eyesWeight = Mathf::Clamp01(eyes);
    l.clampWeight = Mathf::Clamp01(clamp);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal, int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->goals[static_cast<size_t>(goal)].position : Vector3();
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal, int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->goals[static_cast<size_t>(goal)].rotation : Quaternion();
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal, int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->goals[static_cast<size_t>(goal)].positionWeight : 0.0f;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal, int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->goals[static_cast<size_t>(goal)].rotationWeight : 0.0f;
}
Vector3 Animator::GetLookAtPosition(int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->lookAt : Vector3();
}
float Animator::GetLookAtWeight(int layer) const {
    const IKLayer* l = ReadLayer(layer);
    return l ? l->lookWeight : 0.0f;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    if (!humanoid) return nullptr;
    std::string_view name = HumanBoneName(bone);
    // An empty name would otherwise match the first unnamed descendant.
    if (name.empty()) return nullptr;
    return FindDescendant(transform(), name);
}

void Animator::Step(float dt) {
    if (!machine_) return;
    // Last step's events must not be dispatched again.
    fired_.clear();
    machine_->Update(dt * speed, fired_);
    // Events go out before the IK pass, so receivers see what the handlers changed in this frame.
    DispatchEvents();
    RunIK();
}

void Animator::DispatchEvents() {
    // Size and machine are tested again on each turn because a handler may replace the controller.
    for (size_t i = 0; i < fired_.size() && machine_; ++i) {
        const FiredAnimationEvent& f = fired_[i];
        AnimationEvent e;
        // The event holds views, not copies, so handlers that want a string for later must copy
        // it.
        e.functionName = f.event->function;
        e.stringParameter = f.event->stringParameter;
        e.floatParameter = f.event->floatParameter;
        e.intParameter = f.event->intParameter;
        e.stateName = machine_->controller()
                          .layers[static_cast<size_t>(f.layer)]
                          .states[static_cast<size_t>(f.state)]
                          .name;
        // After a handler has run, the loop moves on without touching f, which is dangling if the
        // handler changed the controller. The code below runs only when no handler was called.
        if (AnimationEventRegistry::Instance().Dispatch(gameObject(), e) > 0) continue;
        if (std::find(silentEvents_.begin(), silentEvents_.end(), e.functionName) != silentEvents_.end())
            continue;
        // Stored as an owned string, since the view may not outlive the controller. Each function
        // name is reported once per animator, even across controller changes.
        silentEvents_.emplace_back(e.functionName);
        Debug::LogError(Format("Animator '{0}': event '{1}' of state '{2}' has no receiver",
                               gameObject().name(), e.functionName, e.stateName));
    }
}

void Animator::RunIK() {
    if (!machine_) return;
    const AnimatorControllerDef& def = machine_->controller();
    for (size_t l = 0; l < def.layers.size(); ++l) {
        if (!def.layers[l].ikPass) continue;
        // Set before the receivers run, so that their SetIK calls land in this layer without
        // naming it.
        ikLayer_ = static_cast<int>(l);
        // The count is taken first, so components added by a receiver wait for the next layer or
        // frame; the second bound covers a list that shrinks. Indexing stays valid if the list
        // reallocates.
        const size_t count = gameObject().components().size();
        for (size_t i = 0; i < count && i < gameObject().components().size(); ++i) {
            Component* c = gameObject().components()[i].get();
            // Disabled components are skipped here, whereas clip events do reach them.
            if (c == nullptr || c->destroyRequested() || !c->isActiveAndEnabled()) continue;
            if (auto* receiver = dynamic_cast<AnimatorIKReceiver*>(c))
                receiver->OnAnimatorIK(static_cast<int>(l));
        }
    }
    // Back to no layer, so later writes and default reads use layer 0.
    ikLayer_ = -1;
}

}  // namespace kora
