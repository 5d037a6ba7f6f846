#include "player/player_animations.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"

namespace kora {

KORA_COMPONENT(gx_PlayerAnimations) {
    d.Field("m_Update", &gx_PlayerAnimations::m_Update);
    d.Field("m_animator", &gx_PlayerAnimations::m_animator);
}

void gx_PlayerAnimations::Awake() {
    gx_ManagedBehaviour::Awake();
    if (!m_animator) m_animator = GetComponent<Animator>();
    lastYRotation = transform().root().eulerAngles().y;
}

Animator* gx_PlayerAnimations::Anim() {
    return m_animator.get();
}

void gx_PlayerAnimations::OnUpdate() {
    if (!m_Update) return;
    const float dt = Time::deltaTime();
    const Transform& root = transform().root();
    localVelocity = root.InverseTransformDirection(velocity);
    localVelocity.y = 0;
    vertical = Mathf::Lerp(vertical, localVelocity.z, dt * 10);
    horizontal = Mathf::Lerp(horizontal, localVelocity.x, dt * 10);
    const float yaw = root.eulerAngles().y;
    if (++frame_ % 2 == 0) lastYRotation = yaw;
    turnSpeed = Mathf::DeltaAngle(lastYRotation, yaw);
    TurnLerp = Mathf::Lerp(TurnLerp, turnSpeed, dt * 7);
    movementSpeed = velocity.magnitude();
    Animator* a = Anim();
    if (a == nullptr) return;
    a->SetFloat("Vertical", vertical);
    a->SetFloat("Horizontal", horizontal);
    a->SetFloat("Speed", movementSpeed);
    a->SetFloat("Turn", TurnLerp);
    a->SetBool("isGround", grounded);
    a->SetInteger("UpperState", FPState == kFireAiming ? kFiring : FPState);
}

void gx_PlayerAnimations::OnGetHit() {
    ++HitCount;
    HitType = Random::value() < 0.5f;
    Animator* a = Anim();
    if (a == nullptr) return;
    a->SetTrigger("Hit");
    const char* state = HitType ? "Left Hit" : "Right Hit";
    if (a->HasState(state, 2)) a->Play(state, 2, 0);
}

void gx_PlayerAnimations::OnWeaponBlock(bool blocked) {
    weaponsBlocked_ = blocked;
    if (Animator* a = Anim()) a->SetInteger("GunType", blocked ? -1 : static_cast<int>(cacheWeaponType));
}

void gx_PlayerAnimations::PlayFireAnimation(GunType type) {
    const char* state = type == GunType::Machinegun ? "RifleFire"
                        : type == GunType::Pistol   ? "PistolFire"
                        : type == GunType::Knife    ? "FireKnife"
                                                    : nullptr;
    if (state == nullptr) return;
    ++FireCount;
    Animator* a = Anim();
    if (a != nullptr && a->HasState(state, 1)) a->Play(state, 1, 0);
}

void gx_PlayerAnimations::SetNetworkWeapon(GunType type) {
    cacheWeaponType = type;
    if (Animator* a = Anim()) a->SetInteger("GunType", weaponsBlocked_ ? -1 : static_cast<int>(type));
}

}  // namespace kora
