#pragma once
// Base of the game components that tick through the scene's gx_UpdateManager instead of the engine's
// per-component hooks. A class overrides the ticks it needs and declares GX_MANAGED_TICKS(ClassName) in its
// body, so the dispatcher enters it only in the lists of those ticks. Overrides of Awake, OnEnable, OnDisable
// or OnDestroy must call this base's version, which keeps the registration.

#include <cstdint>
#include <typeinfo>

#include "core/network_helper.h"

namespace kora {

enum ManagedTick : uint32_t {
    kTickUpdate = 1u << 0,
    kTickFixedUpdate = 1u << 1,
    kTickSlowUpdate = 1u << 2,
    kTickLateUpdate = 1u << 3,
};

class gx_ManagedBehaviour : public gx_NetworkHelper {
  public:
    bool isRegister = false;  // entered in the dispatcher (or tried to, when none existed)

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnEnable() override;

    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnSlowUpdate() {}

    // Which ticks the concrete class provides, and the class that said so (GX_MANAGED_TICKS).
    virtual uint32_t ManagedTicks() const = 0;
    virtual const std::type_info& ManagedTicksDeclaredBy() const = 0;
};

template <class T>
constexpr uint32_t ManagedTickMaskOf() {
    using Base = void (gx_ManagedBehaviour::*)();
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), Base>) m |= kTickUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), Base>) m |= kTickFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnSlowUpdate), Base>) m |= kTickSlowUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), Base>) m |= kTickLateUpdate;
    return m;
}

}  // namespace kora

#define GX_MANAGED_TICKS(T)                                         \
    uint32_t ManagedTicks() const override {                        \
        return ::kora::ManagedTickMaskOf<T>();                      \
    }                                                               \
    const std::type_info& ManagedTicksDeclaredBy() const override { \
        return typeid(T);                                           \
    }
