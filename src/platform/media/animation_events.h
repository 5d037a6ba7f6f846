#pragma once
// Clip events call a method by name on the components of the animated object. A component type declares
// the methods clips may call, in its .cpp:
//   KORA_ANIMATION_EVENT(gx_WeaponAnimation, ThrowProjectile);
// Handlers take nothing, an int, a float, a string or the whole AnimationEvent.

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/component.h"

namespace kora {

class GameObject;

struct AnimationEvent {
    std::string_view functionName;
    std::string_view stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    std::string_view stateName;  // the state or clip that raised it
};

class AnimationEventRegistry {
  public:
    using Handler = std::function<void(Component&, const AnimationEvent&)>;

    static AnimationEventRegistry& Instance();
    void Add(std::type_index type, std::string method, Handler handler);
    // Calls the method on every component of `object` whose type declares it, in component order; returns
    // how many were called.
    int Dispatch(GameObject& object, const AnimationEvent& event) const;

  private:
    // Looked up by the event's string_view without building a string per event.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Methods = std::unordered_map<std::string, Handler, NameHash, std::equal_to<>>;
    std::unordered_map<std::type_index, Methods> handlers_;
};

namespace detail {
template <class T>
AnimationEventRegistry::Handler EventHandler(void (T::*m)()) {
    return [m](Component& c, const AnimationEvent&) { (static_cast<T&>(c).*m)(); };
}
template <class T>
AnimationEventRegistry::Handler EventHandler(void (T::*m)(int)) {
    return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(e.intParameter); };
}
template <class T>
AnimationEventRegistry::Handler EventHandler(void (T::*m)(float)) {
    return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(e.floatParameter); };
}
template <class T>
AnimationEventRegistry::Handler EventHandler(void (T::*m)(const std::string&)) {
    return [m](Component& c, const AnimationEvent& e) {
        (static_cast<T&>(c).*m)(std::string(e.stringParameter));
    };
}
template <class T>
AnimationEventRegistry::Handler EventHandler(void (T::*m)(const AnimationEvent&)) {
    return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(e); };
}
template <class T, class M>
bool RegisterAnimationEvent(const char* method, M member) {
    AnimationEventRegistry::Instance().Add(typeid(T), method, EventHandler<T>(member));
    return true;
}
}  // namespace detail

#define KORA_ANIM_EVENT_CONCAT2(a, b) a##b
#define KORA_ANIM_EVENT_CONCAT(a, b) KORA_ANIM_EVENT_CONCAT2(a, b)
#define KORA_ANIMATION_EVENT(T, Method)                                                         \
    [[maybe_unused]] static const bool KORA_ANIM_EVENT_CONCAT(kKoraAnimationEvent_, __LINE__) = \
        ::kora::detail::RegisterAnimationEvent<T>(#Method, &T::Method)

}  // namespace kora
