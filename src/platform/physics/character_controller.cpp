/*
 * Moves a character's capsule through the physics world and carries the result over to the
 * transform. Move syncs the body, lets the shared motor resolve the motion, applies the distance
 * really covered and syncs again. The flags it stores feed isGrounded, which the next Move passes
 * back to the motor.
 */
#include "platform/physics/character_controller.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/physics/physics_system.h"

namespace kora {

KORA_COMPONENT(CharacterController) {
    d.Field("isTrigger", &CharacterController::isTrigger);
    d.Field("center", &CharacterController::center);
    d.Field("height", &CharacterController::height);
    d.Field("radius", &CharacterController::radius);
    d.Field("stepOffset", &CharacterController::stepOffset);
    d.Field("slopeLimit", &CharacterController::slopeLimit);
    d.Field("skinWidth", &CharacterController::skinWidth);
    d.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

phys::ShapeDesc CharacterController::BuildShape(Vector3 s) const {
    // A capsule's cross-section is round, so the larger horizontal scale sets the radius.
    float across = Mathf::Max(Mathf::Abs(s.x), Mathf::Abs(s.z));
    return phys::ShapeDesc::Capsule(radius * across, height * Mathf::Abs(s.y), 1);
}

int CharacterController::Move(Vector3 motion) {
    auto& system = runtime().Service<phys::PhysicsSystem>();
    if (!system.world().Enabled(body())) {
        // A disabled body does not move; clearing the flags also makes isGrounded false.
        velocity_ = Vector3::zero;
        return flags_ = CollisionFlags::None;
    }
    system.SyncCollider(*this);  // follows teleports and size changes made since the last move
    // Tiny motions are skipped only on the ground, where the old flags stay valid; in the air even
    // the smallest goes to the motor.
    if (motion.sqrMagnitude() < minMoveDistance * minMoveDistance && isGrounded()) {
        velocity_ = Vector3::zero;
        return flags_;
    }
    phys::World& world = system.world();
    Vector3 before = world.Position(body());
    phys::MotorSettings settings;
    settings.stepOffset = stepOffset;
    settings.slopeLimit = slopeLimit;
    settings.skinWidth = skinWidth;
    flags_ = system.motor().Move(world, body(), motion, settings, isGrounded());
    Vector3 delta = world.Position(body()) - before;
    // Adding the change instead of copying the body's position keeps any offset between the two.
    transform().SetPosition(transform().position() + delta);
    system.SyncCollider(*this);
    float dt = Time::deltaTime();
    // Uses the distance covered, not the one asked for: 0.05 units in 0.02 s gives 2.5 units per
    // second.
    velocity_ = dt > 0 ? delta / dt : Vector3::zero;
    return flags_;
}

}  // namespace kora
