#pragma once
// Value types of the collision world: body handles, shapes, query options and the events of a step.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"

namespace kora::phys {

// Generation-checked handle to a body of one World; a destroyed body's handle never resolves again.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body
    bool valid() const { return generation != 0; }
    bool operator==(const BodyId& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const BodyId& o) const { return !(*this == o); }
};

enum class ShapeType { Box, Sphere, Capsule, Mesh };

// Triangle soup in the body's local frame; shared read-only between bodies built from one asset.
struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three per triangle
};

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};     // box
    float radius = 0.5f;                       // sphere, capsule
    float height = 2.0f;                       // capsule, end to end (at least 2 * radius)
    int axis = 1;                              // capsule: 0 X, 1 Y, 2 Z
    std::shared_ptr<const TriangleMesh> mesh;  // mesh (static bodies only)
    Vector3 scale{1, 1, 1};                    // mesh: baked into the vertices

    static ShapeDesc Box(Vector3 halfExtents) {
        ShapeDesc s;
        s.type = ShapeType::Box;
        s.halfExtents = halfExtents;
        return s;
    }
    static ShapeDesc Sphere(float radius) {
        ShapeDesc s;
        s.type = ShapeType::Sphere;
        s.radius = radius;
        return s;
    }
    static ShapeDesc Capsule(float radius, float height, int axis = 1) {
        ShapeDesc s;
        s.type = ShapeType::Capsule;
        s.radius = radius;
        s.height = height;
        s.axis = axis;
        return s;
    }
    static ShapeDesc Mesh(std::shared_ptr<const TriangleMesh> mesh, Vector3 scale = Vector3::one) {
        ShapeDesc s;
        s.type = ShapeType::Mesh;
        s.mesh = std::move(mesh);
        s.scale = scale;
        return s;
    }
};

// Static: map geometry and plain colliders (moved only by SetPose). Kinematic: moved by its owner, pushes
// dynamic bodies. Dynamic: moved by the step. Character: a controller capsule, moved by sweeps.
enum class BodyKind { Static, Kinematic, Dynamic, Character };

struct BodyDesc {
    ShapeDesc shape;
    Vector3 position;
    Quaternion rotation;
    BodyKind kind = BodyKind::Static;
    int layer = 0;
    bool trigger = false;
    float mass = 1.0f;  // dynamic only
    bool useGravity = true;
    uint32_t user = 0;  // owner's index, returned with hits and events
    // Bodies of one group (non-zero) never block a character body of that group: a controller's own hit
    // boxes and pick-up volumes do not stop it.
    uint32_t group = 0;
};

// Generation-checked handle to a joint of one World.
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no joint
    bool valid() const { return generation != 0; }
};

// A ball-and-socket joint between two rigid bodies, given in world space at the bodies' current poses: the
// bodies keep `anchor` in common, the twist axis may swing at most `swingLimit` degrees away from its rest
// direction and turn about itself at most `twistLimit` degrees either way. Jointed bodies never collide.
struct JointDesc {
    Vector3 anchor;
    Vector3 twistAxis{1, 0, 0};
    float swingLimit = 45.0f;
    float twistLimit = 30.0f;
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct QueryHit {
    BodyId body;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

struct TriggerEvent {
    BodyId trigger;  // the trigger side (either, when both are triggers)
    BodyId other;
    bool enter = true;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // on `other`'s surface, pointing towards `self`
    float separation = 0;
};

struct ContactEvent {
    BodyId a;
    BodyId b;
    Vector3 relativeVelocity;  // velocity of a relative to b
    int pointCount = 0;
    ContactPoint points[4];  // normals point from b towards a
};

}  // namespace kora::phys
