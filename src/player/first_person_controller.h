#pragma once
// The local player's movement controller. This first version turns the view every frame through its look
// component and offers the state and field-of-view values the weapons read; walking, jumping, crouching,
// ladders and falls come with the movement work. Only the owner's copy acts: a remote copy stays inert.
#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"
#include "player/mouse_look.h"
#include "player/player_state.h"

namespace kora {

class gx_Joystick;

class gx_FirstPersonController : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_FirstPersonController)

    PlayerState State = PlayerState::Idle;
    MouseLook m_MouseLook;
    Ref<Transform> HeatRoot;    // head pivot turned by the look
    Ref<Transform> CameraRoot;  // camera holder
    Ref<Component> GunManager;  // the player's gun manager, found among the children
    Ref<gx_Joystick> Joystick;
    bool Finish = false;
    bool isClimbing = false;

    // Extra field of view while running, read by the gun.
    float RunFov() const { return runFov_; }

    void Awake() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    bool local_ = false;
    float runFov_ = 0;
};

}  // namespace kora
