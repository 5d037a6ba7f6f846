#pragma once
// A named object in a scene: tag, layer, active flag, a Transform and ordered components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace kora {

class Runtime;
struct Scene;

class GameObject final : public Object {
  public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs Awake (first time only) and OnEnable down the subtree; deactivation runs OnDisable
    // and stops the subtree's sequences.
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Runtime& runtime() const { return *runtime_; }
    Scene* scene() const { return scene_; }

    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds an already constructed component (used by content loading); runs its hooks as AddComponent does.
    Component* AddComponentInstance(std::unique_ptr<Component> component, uint32_t hooks);

    // Internal: content loading and scene bookkeeping.
    void SetConstructing(bool on) { constructing_ = on; }
    bool constructing() const { return constructing_; }
    void SetScene(Scene* scene) { scene_ = scene; }

    // First active object of that name (or path "a/b") in scene order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class Runtime;
    friend class Component;
    friend class Transform;
    friend class ObjectBuilder;
    GameObject() = default;

    void AttachComponent(Component* c);
    void RefreshActive(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool awoken_ = false;
    bool constructing_ = false;  // created by content loading; hooks run once the whole tree exists
    bool freeing_ = false;       // its tree is running its last hooks; it can't change parent any more
    Runtime* runtime_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t ownerIndex_ = 0;  // position in the runtime's object list
};

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from kora::Component");
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AddComponentInstance(std::move(c), HookMaskOf<T>());
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroyRequested()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (c->destroyRequested()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->children()) {
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace kora
