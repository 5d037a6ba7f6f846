#pragma once
// The idle check: a local player without any input (keys, pointer, touches) for `AFKTimeLimit` seconds leaves
// the match with the idle mark; the HUD warns in the last 10 s. Off when the catalogue's DetectAFK is.
#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_UIReferences;

class gx_AFK : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_AFK)

    float lastInput = 0;
    Vector3 oldMousePosition;
    bool Leaving = false;
    bool Watching = false;
    Ref<gx_UIReferences> UIReferences;
    float AFKTimeLimit = 60;

    void Awake() override;
    void OnUpdate() override;
};

}  // namespace kora
