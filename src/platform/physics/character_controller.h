#pragma once
// An upright capsule moved only by Move(): collide and slide, steps up to stepOffset, walks slopes up to
// slopeLimit and slides down steeper ones. Other controllers block it unless the pair is ignored; triggers
// it moves into report their enter after the next physics step.

#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"

namespace kora {

struct CollisionFlags {
    enum : int {
        None = phys::kCollidedNone,
        Sides = phys::kCollidedSides,
        Above = phys::kCollidedAbove,
        Below = phys::kCollidedBelow,
    };
};

class CharacterController : public Collider {
  public:
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world units, this frame); returns CollisionFlags bits.
    int Move(Vector3 motion);
    bool isGrounded() const { return (flags_ & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return flags_; }
    // Actual motion of the last Move over that frame's delta time.
    Vector3 velocity() const { return velocity_; }

    phys::ShapeDesc BuildShape(Vector3 lossyScale) const override;
    phys::BodyKind BodyKindFor() const override { return phys::BodyKind::Character; }
    Quaternion BodyRotation() const override { return Quaternion::identity; }

  private:
    int flags_ = 0;
    Vector3 velocity_;
};

}  // namespace kora
