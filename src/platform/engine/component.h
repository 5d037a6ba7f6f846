#pragma once
// Base of every behaviour attached to a GameObject. Hooks are virtual and called by the runtime in the
// frame order documented in docs/engine.md; a component only pays for the hooks it overrides.

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace kora {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Collision;

// Which frame hooks a component type overrides; decided at compile time per type.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookOnGUI = 1u << 3,
};

class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Runtime& runtime() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationQuit() {}

    // Named timers. Several pending timers of one name each fire; they keep running while the component is
    // disabled and end with the component.
    void Invoke(std::string_view name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Sequences run until their first wait inside this call; they stop when the object is deactivated or the
    // component destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    uint32_t hookMask() const { return hooks_; }
    bool started() const { return started_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Runtime;
    friend class ComponentLists;
    GameObject* gameObject_ = nullptr;
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    int32_t listIndex_[4] = {-1, -1, -1, -1};
};

template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kHookOnGUI;
    return m;
}

}  // namespace kora
