/*
 * Passes a component's motion calls on to the physics body owned by the collider on the same
 * object. Body and world are looked up again on each call, so no handle goes stale when the
 * collider's body is recreated. Only a linear velocity set before the body exists is remembered;
 * forces, torques and spin aimed at a missing body are lost. Enabling rebuilds the body at once,
 * while disabling asks for a rebuild at the next step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace kora {

KORA_COMPONENT(Rigidbody) {
    d.Field("mass", &Rigidbody::mass);
    d.Field("drag", &Rigidbody::drag);
    d.Field("angularDrag", &Rigidbody::angularDrag);
    d.Field("useGravity", &Rigidbody::useGravity);
    d.Field("isKinematic", &Rigidbody::isKinematic);
}

Collider* Rigidbody::collider() const {
    for (const auto& c : gameObject().components()) {
        // A component marked for destruction is still in the list, so it is passed over in favour
        // of a collider that stays.
        if (c->destroyRequested()) continue;
        auto* col = dynamic_cast<Collider*>(c.get());
        // A character controller is a collider too, but it moves by its own sweeps and must not be
        // driven as a rigid body.
        if (col != nullptr && dynamic_cast<CharacterController*>(col) == nullptr) return col;
    }
    return nullptr;
}

phys::World* Rigidbody::world() const {
    auto* system = runtime().FindService<phys::PhysicsSystem>();
    return system ? &system->world() : nullptr;
}

phys::BodyId Rigidbody::bodyId() const {
    Collider* c = collider();
    return c ? c->body() : phys::BodyId{};
}

Vector3 Rigidbody::velocity() const {
    phys::World* w = world();
    phys::BodyId id = bodyId();
    // Without a live body the pending value is returned, so a caller reads back what it has just
    // set.
    if (w == nullptr || !w->Alive(id)) return hasPendingVelocity_ ? pendingVelocity_ : Vector3();
    return w->Velocity(id);
}

void Rigidbody::SetVelocity(Vector3 v) {
    phys::World* w = world();
    phys::BodyId id = bodyId();
    if (w == nullptr || !w->Alive(id)) {
        pendingVelocity_ = v;
        hasPendingVelocity_ = true;
        return;
    }
    w->SetVelocity(id, v);
}

Vector3 Rigidbody::angularVelocity() const {
    phys::World* w = world();
    return w ? w->AngularVelocity(bodyId()) : Vector3();
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (phys::World* w = world()) w->SetAngularVelocity(bodyId(), v);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (phys::World* w = world()) w->AddForce(bodyId(), force, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (phys::World* w = world()) w->AddForceAtPosition(bodyId(), force, position, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (phys::World* w = world()) w->AddTorque(bodyId(), torque, mode);
}

bool Rigidbody::IsSleeping() const {
    phys::World* w = world();
    return w != nullptr && w->IsSleeping(bodyId());
}

void Rigidbody::Sleep() {
    if (phys::World* w = world()) w->Sleep(bodyId());
}

void Rigidbody::WakeUp() {
    if (phys::World* w = world()) w->WakeUp(bodyId());
}

Vector3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::MovePosition(Vector3 p) {
    transform().SetPosition(p);
    if (Collider* c = collider()) {
        // Pushes the new pose now; queries and forces used before the next sync would otherwise
        // still meet the body at its old place.
        if (auto* system = runtime().FindService<phys::PhysicsSystem>()) system->SyncCollider(*c);
    }
}

void Rigidbody::OnEnable() {
    if (Collider* c = collider()) {
        if (auto* system = runtime().FindService<phys::PhysicsSystem>()) system->Rebuild(*c);
    }
}

void Rigidbody::OnDisable() {
    // A body without its rigid body becomes a plain collider again (at the next step).
    if (Collider* c = collider()) {
        if (auto* system = runtime().FindService<phys::PhysicsSystem>()) system->RequestRebuild(*c);
    }
}

}  // namespace kora
