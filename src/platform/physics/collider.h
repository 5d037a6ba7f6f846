#pragma once
// Base of every collider component. A collider owns one body in its runtime's physics world while it is
// enabled on an active object; tag and layer come from its object, the shape from the subclass.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_types.h"

namespace kora {

class Rigidbody;
namespace phys {
class PhysicsSystem;
}

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vector3 center;       // local offset of the shape
    std::string surface;  // surface tag of map geometry, for impact effects ("Concrete", "Metal", ...)

    // The rigid body on the same object, if any.
    Rigidbody* attachedRigidbody() const;
    phys::BodyId body() const { return body_; }
    // World-space centre of the shape.
    Vector3 worldCenter() const;

    // The shape at the object's current scale; sizes are made positive by the world.
    virtual phys::ShapeDesc BuildShape(Vector3 lossyScale) const = 0;
    virtual phys::BodyKind BodyKindFor() const;
    virtual Quaternion BodyRotation() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class phys::PhysicsSystem;
    phys::BodyId body_;
    // What the world last saw, so only changes are pushed.
    Vector3 syncedPosition_;
    Quaternion syncedRotation_;
    phys::ShapeDesc syncedShape_;
    int syncedLayer_ = 0;
    bool syncedTrigger_ = false;
};

}  // namespace kora
