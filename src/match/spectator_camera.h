#pragma once
// Free flight of spectator mode on the overview camera: the look axes turn it, the movement axes fly it
// (Shift fast, Control slow), Q and E climb and sink, Space toggles the cursor lock. Enabled by the room
// menu while spectator mode is on.
#include "core/managed_behaviour.h"

namespace kora {

class gx_SpectatorCamera : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_SpectatorCamera)

    float cameraSensitivity = 90;
    float climbSpeed = 4;
    float normalMoveSpeed = 10;
    float slowMoveFactor = 0.25f;
    float fastMoveFactor = 3.0f;
    float rotationX = 0;
    float rotationY = 0;

    void OnUpdate() override;
};

}  // namespace kora
