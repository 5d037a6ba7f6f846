#pragma once
// The local player's movement controller: reads the stick and the jump and crouch buttons, derives the
// movement state, walks, runs, crouches, jumps, falls, climbs ladders, takes jump-pad launches and turns long
// falls into fall damage. Only the owner's copy acts: a remote copy neither ticks nor turns.
#include <string>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "player/mouse_look.h"
#include "player/player_state.h"

namespace kora {

class AudioSource;
class CharacterController;
class Collider;
class gx_FootStepsLibrary;
class gx_Joystick;
class gx_Ladder;
class gx_PlayerDamageManager;

class gx_FirstPersonController : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_FirstPersonController)

    PlayerState State = PlayerState::Idle;
    float WalkSpeed = 4.5f;
    float m_RunSpeed = 8.0f;
    float m_CrouchSpeed = 3.0f;
    float m_ClimbSpeed = 1.0f;
    float m_JumpSpeed = 6.0f;
    float JumpMinRate = 0.82f;
    float AirControlMultiplier = 0.8f;
    float m_StickToGroundForce = 10.0f;
    float m_GravityMultiplier = 2.0f;
    bool RunFovEffect = true;
    bool KeepToCrouch = true;
    bool FallDamage = true;
    float SafeFallDistance = 3.0f;
    float DeathFallDistance = 15.0f;
    MouseLook m_MouseLook;
    Ref<Transform> HeatRoot;    // head pivot turned by the look
    Ref<Transform> CameraRoot;  // camera holder, lowered while crouching
    float FootStepVolume = 0.25f;
    Ref<gx_FootStepsLibrary> FootStepLibrary;
    std::string m_JumpSound;
    std::string m_LandSound;
    std::string StandIcon;
    std::string CrouchIcon;

    bool m_Jump = false;
    Vector2 m_Input;
    Vector3 m_MoveDir;
    int m_CollisionFlags = 0;
    bool m_PreviouslyGrounded = false;
    bool m_Jumping = false;
    bool Crounching = false;
    Vector3 Velocity;
    float VelocityMagnitude = 0;
    Ref<Component> GunManager;  // the player's gun manager, found among the children
    bool Finish = false;
    Vector3 defaultCameraRPosition;
    bool isClimbing = false;
    Ref<gx_Ladder> m_Ladder;
    bool MoveToStarted = false;
    Ref<gx_Joystick> Joystick;
    float PostGroundVerticalPos = 0;
    bool isFalling = false;
    int JumpDirection = 0;
    float HigherPointOnJump = 0;
    Ref<gx_PlayerDamageManager> DamageManager;
    float lastJumpTime = 0;
    int WeaponWeight = 1;
    bool hasTouchGround = false;
    bool JumpInmune = false;
    Vector3 desiredMove;
    float VerticalInput = 0;
    float HorizontalInput = 0;
    float fallingTime = 0;
    bool hasPlatformJump = false;
    float PlatformJumpForce = 0;

    // Extra field of view while running, read by the gun.
    float RunFov() const { return runFov_; }
    float speed() const { return _speed; }
    bool isGrounded() const;

    void OnJump();
    void OnCrouchClicked();
    void PlatformJump(float force);
    void PlayFootStepAudio(bool b);
    void OnChangeWeapon(int id);
    void OnRoundEnd() { Finish = true; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    void GetInput();
    void SetSpeed(float baseSpeed);
    void CrouchShape();
    void TrackApex();
    void FallCheck();
    void LadderStep(float dt);
    void LeaveLadder();
    void ToggleClimbing();
    void MoveTo(Vector3 pos, bool down);
    bool GlideStep(float dt);
    void ShowStateIcon();
    void PlayOnce(const std::string& clip);

    bool local_ = false;
    float runFov_ = 0;
    float _speed = 0;
    Ref<CharacterController> controller_;
    Ref<AudioSource> audio_;
    Vector3 groundNormal_ = Vector3::up;
    float lastGroundedHeight_ = 0;
    float standHeight_ = 2.0f;
    Vector3 standCenter_;
    // The running glide (ladder entry or exit).
    Vector3 glideTarget_;
    float glideT_ = 0;
    bool glideDown_ = false;
    bool glideImpact_ = false;
    bool leaveLadder_ = false;  // the jump button asked to leave the ladder
};

}  // namespace kora
