#pragma once
// Collide-and-slide movement of a capsule body (BodyKind::Character) built on convex sweeps: step up,
// vertical and horizontal slides, then the way back down; slopes steeper than the limit act as walls
// going up and make the capsule slide going down.

#include <vector>

#include "platform/engine/math.h"
#include "platform/physics/physics_types.h"

namespace kora::phys {

class World;

enum CollisionFlags : int {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

struct MotorSettings {
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.08f;   // contact offset; the capsule keeps min(skinWidth, 2 cm) from surfaces
};

class CharacterMotor {
  public:
    // Moves the body by `displacement` from its current position; returns CollisionFlags. `grounded` is
    // whether the last move ended on the ground (steps are climbed only from the ground).
    int Move(World& world, BodyId body, Vector3 displacement, const MotorSettings& settings, bool grounded);

  private:
    enum class Phase { Up, Side, Down };
    struct Landing {
        bool walkable = false;
        bool steep = false;
        float contactY = -Mathf::Infinity;  // highest ground contact
    };
    Vector3 Slide(World& world, BodyId body, Vector3 pos, Vector3 motion, Phase phase, int& flags,
                  Landing& landing) const;
    bool OnLedge(const World& world, Vector3 pos, const QueryHit& hit) const;
    Vector3 Depenetrate(World& world, BodyId body, Vector3 pos);
    Vector3 MoveOnce(World& world, BodyId body, Vector3 pos, Vector3 displacement, float stepUp, int& flags,
                     Landing& landing) const;

    float gap_ = 0.02f;
    float cosLimit_ = 0.7071f;
    std::vector<QueryHit> penetrations_;
};

}  // namespace kora::phys
