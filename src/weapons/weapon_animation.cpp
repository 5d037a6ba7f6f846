/*
 * Records the state the weapon model should play and tells the gun how long to wait for it. The
 * draw and fire calls set State and return a clip length divided by its speed, while the
 * shell-by-shell reload is a sequence that feeds rounds to the parent gun and then reports the end
 * to it. cancelReload links the two sides: CancelReload() raises it, and the sequence reads it
 * after each round.
 */
#include "weapons/weapon_animation.h"

#include "platform/engine/component_registry.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

KORA_COMPONENT(gx_WeaponAnimation) {
    d.Field("m_AnimationType", &gx_WeaponAnimation::m_AnimationType);
    d.Field("DrawLength", &gx_WeaponAnimation::DrawLength);
    d.Field("FireLength", &gx_WeaponAnimation::FireLength);
    d.Field("StartReloadLength", &gx_WeaponAnimation::StartReloadLength);
    d.Field("AfterReloadLength", &gx_WeaponAnimation::AfterReloadLength);
    d.Field("FireSpeed", &gx_WeaponAnimation::FireSpeed);
    d.Field("DrawSpeed", &gx_WeaponAnimation::DrawSpeed);
    d.Field("HideSpeed", &gx_WeaponAnimation::HideSpeed);
    d.Field("InsertSpeed", &gx_WeaponAnimation::InsertSpeed);
    d.Field("AnimatedMovements", &gx_WeaponAnimation::AnimatedMovements);
    d.Field("DrawAfterFire", &gx_WeaponAnimation::DrawAfterFire);
}

void gx_WeaponAnimation::Awake() {
    gx_ManagedBehaviour::Awake();
    if (!ParentGun) ParentGun = GetComponentInParent<gx_Gun>();
}

float gx_WeaponAnimation::DrawWeapon() {
    State = "Draw";
    return GetDrawLenght();
}

void gx_WeaponAnimation::HideWeapon() {
    State = "Hide";
}

// With FireLength 0.6 and FireSpeed 2 the gun waits 0.3 s. A speed of zero or less counts as 1, so
// nothing is divided by zero.
float gx_WeaponAnimation::Fire() {
    State = "Fire";
    return GetFireLenght();
}

float gx_WeaponAnimation::AimFire() {
    State = "AimFire";
    return GetFireLenght();
}

float gx_WeaponAnimation::KnifeFire(bool quick) {
    State = quick ? "QuickFire" : "Fire";
    return GetFireLenght();
}

float gx_WeaponAnimation::FireGrenade(bool fast) {
    State = "Fire";
    return fast ? GetFirePlusDrawLenght() : GetFireLenght();
}

void gx_WeaponAnimation::Reload(float) {
    State = "Reload";
}

void gx_WeaponAnimation::SplitReload(float, int rounds) {
    // A cancel left over from earlier would end the new reload after one round, and an old
    // sequence still running would add rounds beside the new one.
    cancelReload = false;
    StopSequence(split_);
    split_ = StartSequence(Split(rounds));
}

void gx_WeaponAnimation::ThrowProjectile() {
    State = "Throw";
}

Sequence gx_WeaponAnimation::Split(int rounds) {
    gx_Gun* gun = ParentGun.get();
    if (gun == nullptr) co_return;
    gx_GunManager* manager = Manager();
    State = "StartReload";
    if (StartReloadLength > 0) co_await WaitForSeconds(StartReloadLength);
    for (int i = 0; i < rounds; ++i) {
        State = "Insert";
        if (manager != nullptr) manager->HeadAnimation(3, 1);
        co_await WaitForSeconds(InsertSpeed);
        // The gun may be gone after a wait, so the reference is read again instead of trusting the
        // old pointer.
        if ((gun = ParentGun.get()) == nullptr) co_return;
        gun->AddBullet(1);
        // Tested after the round is added: with 5 rounds and a cancel during the second insert
        // wait, 2 rounds are loaded.
        if (cancelReload) break;
    }
    State = cancelReload ? "AfterReload" : "EndReload";
    if (manager != nullptr) manager->HeadAnimation(0, 1);
    if (AfterReloadLength > 0) co_await WaitForSeconds(AfterReloadLength);
    if ((gun = ParentGun.get()) != nullptr) gun->FinishReload();
    cancelReload = false;
}

gx_GunManager* gx_WeaponAnimation::Manager() {
    return transform().root().gameObject().GetComponentInChildren<gx_GunManager>(true);
}

}  // namespace kora
