/*
 * Switches objects on and off down the hierarchy and attaches components, running their hooks as
 * the state changes. SetActive changes the object's own flag, and the recursive RefreshActive
 * combines it with the ancestors' state into activeInHierarchy_. Hooks can re-enter both methods,
 * so the loops look at the state again after each hook.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"

namespace kora {

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // During content loading only the flag is stored; no hooks run from here.
    if (constructing_) return;
    Transform* parent = transform_->parent();
    RefreshActive(parent == nullptr || parent->gameObject().activeInHierarchy_);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && !destroyRequested();
    // An unchanged state ends the walk: the children depend on nothing else that changed here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Runtime& rt = *runtime_;
    Runtime::HookScope hooks(rt);
    if (now) {
        // awoken_ is set before the loop so that a hook which re-enters doesn't count as the first
        // activation again. Components added while the object was inactive get their Awake here
        // through their own flag.
        const bool first = !awoken_;
        awoken_ = true;
        // Hooks may add components or change activation: re-read the list and stop when deactivated.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            // A raw pointer stays valid if a hook adds a component and the vector reallocates; a
            // reference to the unique_ptr would not.
            Component* c = components_[i].get();
            if (c->destroyRequested()) continue;
            if (first || !c->awoken_) rt.RunAwake(c);
            if (!activeInHierarchy_) break;
            if (c->enabled_ && !c->activeAndEnabled_) rt.NotifyActiveAndEnabled(c, true);
        }
    } else {
        // An OnDisable that re-activates the object has already run the activation: stop here.
        for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
            Component* c = components_[i].get();
            if (c->activeAndEnabled_) rt.NotifyActiveAndEnabled(c, false);
            if (activeInHierarchy_) break;
            rt.sequences().StopAll(c);
        }
    }
    // Each child sees the state this object is in when its turn comes: a child's hook may have changed it.
    const auto& children = transform_->children();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->gameObject().RefreshActive(activeInHierarchy_);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component, uint32_t hooks) {
    Component* c = component.get();
    Runtime::HookScope bracket(*runtime_);
    c->hooks_ = hooks;
    AttachComponent(c);
    // The list must hold the component before Awake runs, so that GetComponent finds it from
    // inside the hook.
    components_.push_back(std::move(component));
    if (!constructing_ && activeInHierarchy_) {
        runtime_->RunAwake(c);
        // Awake may have disabled or destroyed the component, deactivated the object, or already
        // caused the enable notification; each case is tested so OnEnable doesn't run wrongly or
        // twice.
        if (c->enabled_ && activeInHierarchy_ && !c->activeAndEnabled_ && !c->destroyRequested()) {
            runtime_->NotifyActiveAndEnabled(c, true);
        }
    }
    return c;
}

void GameObject::AttachComponent(Component* c) {
    c->gameObject_ = this;
    c->table_ = &runtime_->handles();
    c->handle_ = runtime_->handles().Register(c);
}

GameObject* GameObject::Find(std::string_view name) {
    return Runtime::Get().scenes().Find(name);
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return Runtime::Get().scenes().FindWithTag(tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Runtime::Get().scenes().FindAllWithTag(tag, out);
    return out;
}

}  // namespace kora
