#pragma once
// Makes the collider on the same object a simulated (or kinematic) body. The step moves it and writes the
// pose back to the transform; a transform moved by game code teleports the body.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_types.h"

namespace kora {

class Collider;
using ForceMode = phys::ForceMode;
namespace phys {
class PhysicsSystem;
class World;
}  // namespace phys

class Rigidbody : public Component {
  public:
    // Designer fields; changes are picked up at the next physics step.
    float mass = 1.0f;
    float drag = 0.0f;          // per second
    float angularDrag = 0.05f;  // per second
    bool useGravity = true;
    bool isKinematic = false;

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 velocity);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    Vector3 position() const;
    // Teleports the object and its body now.
    void MovePosition(Vector3 position);

    // The collider this body drives (the first on the object that is not a character controller).
    Collider* collider() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class phys::PhysicsSystem;
    phys::World* world() const;
    phys::BodyId bodyId() const;
    // Applied by the system when the body is created.
    Vector3 pendingVelocity_;
    bool hasPendingVelocity_ = false;
    // Last values given to the world.
    float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1;
    bool appliedGravity_ = true;
};

}  // namespace kora
