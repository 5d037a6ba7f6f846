#pragma once
// On each first-person weapon model (a child of its gun): while the body runs on the ground faster than
// 1 m/s and the gun is neither aimed nor firing, the model moves into its sprint pose (the reload pose while
// reloading); otherwise it returns to the pose it had at creation. Without a movement controller on the
// root it does nothing.
#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_FirstPersonController;
class gx_Gun;

class gx_WeaponMovements : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_WeaponMovements)

    Ref<gx_FirstPersonController> controller;
    Ref<gx_Gun> Gun;
    Vector3 moveTo, rotateTo;              // sprint pose: local position and Euler angles
    Vector3 moveToReload, rotateToReload;  // sprint pose while reloading
    float InSpeed = 15;
    float OutSpeed = 12;
    float vel = 0;
    Quaternion DefaultRot;
    Vector3 DefaultPos;

    // Whether the last frame moved toward a sprint pose.
    bool sprinting() const { return sprinting_; }

    void Awake() override;
    void OnUpdate() override;

  private:
    bool sprinting_ = false;
};

}  // namespace kora
