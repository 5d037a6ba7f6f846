/*
 * Ties a character joint to the component's enabled state: enabling hands it to the physics system
 * and disabling takes it out again.
 */
#include "platform/physics/character_joint.h"

#include "platform/engine/component_registry.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace kora {

KORA_COMPONENT(CharacterJoint) {
    d.Field("connectedBody", &CharacterJoint::connectedBody);
    d.Field("anchor", &CharacterJoint::anchor);
    d.Field("axis", &CharacterJoint::axis);
    d.Field("swingLimit", &CharacterJoint::swingLimit);
    d.Field("twistLimit", &CharacterJoint::twistLimit);
}

bool CharacterJoint::connected() const {
    // Asks the world, not the component, so an enabled joint can still report false.
    return phys::PhysicsSystem::Get().world().JointAlive(joint_);
}

void CharacterJoint::OnEnable() {
    phys::PhysicsSystem::Get().AddJoint(*this);
}

void CharacterJoint::OnDisable() {
    phys::PhysicsSystem::Get().RemoveJoint(*this);
}

}  // namespace kora
