/*
 * Blends the weapon model frame by frame between its rest pose and a sprint pose. Awake stores the
 * rest pose and finds the body and the gun; OnUpdate picks the target from the body's movement and
 * the gun's state and goes part of the way. The rest pose has to be stored before the first blend,
 * or a half-moved pose would become the default.
 */
#include "weapons/weapon_movements.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "player/first_person_controller.h"
#include "weapons/gun.h"

namespace kora {

KORA_COMPONENT(gx_WeaponMovements) {
    d.Field("moveTo", &gx_WeaponMovements::moveTo);
    d.Field("rotateTo", &gx_WeaponMovements::rotateTo);
    d.Field("moveToReload", &gx_WeaponMovements::moveToReload);
    d.Field("rotateToReload", &gx_WeaponMovements::rotateToReload);
    d.Field("InSpeed", &gx_WeaponMovements::InSpeed);
    d.Field("OutSpeed", &gx_WeaponMovements::OutSpeed);
}

void gx_WeaponMovements::Awake() {
    gx_ManagedBehaviour::Awake();
    Transform& t = transform();
    controller = t.root().GetComponent<gx_FirstPersonController>();
    if (Transform* parent = t.parent()) Gun = parent->gameObject().GetComponent<gx_Gun>();
    DefaultRot = t.localRotation();
    DefaultPos = t.localPosition();
}

void gx_WeaponMovements::OnUpdate() {
    const gx_FirstPersonController* body = controller.get();
    // Cleared before the early return, so that sprinting() is false without a controller.
    sprinting_ = false;
    if (body == nullptr) return;
    vel = body->VelocityMagnitude;
    const float dt = Time::deltaTime();
    const gx_Gun* gun = Gun.get();
    const bool busy = gun != nullptr && (gun->isFiring || gun->isAimed);
    Transform& t = transform();
    if (vel > 1 && body->isGrounded() && body->State == PlayerState::Running && !busy) {
        const bool reloading = gun != nullptr && gun->isReloading;
        const Vector3 pos = reloading ? moveToReload : moveTo;
        const Quaternion rot = Quaternion::Euler(reloading ? rotateToReload : rotateTo);
        // Each step covers a share of what is left: InSpeed 15 and a frame of 0.02 s give 0.3, so
        // 0.7 of the way remains, then 0.49.
        t.SetLocalRotation(Quaternion::Slerp(t.localRotation(), rot, dt * InSpeed));
        t.SetLocalPosition(Vector3::Lerp(t.localPosition(), pos, dt * InSpeed));
        sprinting_ = true;
    } else {
        t.SetLocalRotation(Quaternion::Slerp(t.localRotation(), DefaultRot, dt * OutSpeed));
        t.SetLocalPosition(Vector3::Lerp(t.localPosition(), DefaultPos, dt * OutSpeed));
    }
}

}  // namespace kora
