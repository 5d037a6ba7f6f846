#pragma once
// On a gun with a render-texture scope: links the gun's aim to the scope model's camera (which carries the
// zoom, so the gun leaves the player camera's field of view alone) and fades the scope's full-screen texture
// in and out with the aim.
#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_Gun;
class gx_ScopeProSetup;

class gx_ScopeProWeapon : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_ScopeProWeapon)

    Ref<gx_Gun> m_Gun;
    Ref<gx_ScopeProSetup> ScopeSetup;
    bool isAiming = false;
    Color UIColor = Color(0, 0, 0, 0);  // tint of the full-screen texture; its alpha is `Alpha` at each draw
    float Alpha = 0;

    void Awake() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnGUI() override;
};

}  // namespace kora
