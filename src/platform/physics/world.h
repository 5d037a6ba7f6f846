#pragma once
// The collision world of one runtime: bodies on flat arrays over a Bullet dynamics world, a layer matrix and
// pair ignores, ray/line/sphere queries, sweeps for character controllers, and the trigger and contact
// events of each step. Bullet stays behind this header.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/physics_types.h"

class btRigidBody;

namespace kora::phys {

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Bodies. Removing a body from the simulation (destroy or disable) ends its trigger pairs at once: the
    // exits are appended to `exits` when given, so the owner can report them while both sides still exist.
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id, std::vector<TriggerEvent>* exits = nullptr);
    void SetEnabled(BodyId id, bool enabled, std::vector<TriggerEvent>* exits = nullptr);
    bool Alive(BodyId id) const;
    bool Enabled(BodyId id) const;

    void SetPose(BodyId id, Vector3 position, Quaternion rotation);
    Vector3 Position(BodyId id) const;
    Quaternion Rotation(BodyId id) const;
    void SetShape(BodyId id, const ShapeDesc& shape);
    const ShapeDesc* Shape(BodyId id) const;
    void SetLayer(BodyId id, int layer);
    int Layer(BodyId id) const;
    void SetTrigger(BodyId id, bool trigger);
    bool IsTrigger(BodyId id) const;
    BodyKind Kind(BodyId id) const;
    uint32_t User(BodyId id) const;
    void SetGroup(BodyId id, uint32_t group);
    uint32_t Group(BodyId id) const;

    // Rigid bodies (dynamic or kinematic; a no-op on other kinds).
    void SetKinematic(BodyId id, bool kinematic);
    void SetMass(BodyId id, float mass);
    void SetUseGravity(BodyId id, bool useGravity);
    void SetDrag(BodyId id, float drag, float angularDrag);
    Vector3 Velocity(BodyId id) const;
    void SetVelocity(BodyId id, Vector3 velocity);
    Vector3 AngularVelocity(BodyId id) const;  // radians per second
    void SetAngularVelocity(BodyId id, Vector3 velocity);
    void AddForce(BodyId id, Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, Vector3 torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping(BodyId id) const;
    void Sleep(BodyId id);
    void WakeUp(BodyId id);

    // Joints. A joint lives until it is destroyed or either body is; it is rebuilt when a body changes kind
    // or shape, and suspended while a body is out of the simulation.
    JointId CreateJoint(BodyId a, BodyId b, const JointDesc& desc);
    void DestroyJoint(JointId id);
    bool JointAlive(JointId id) const;
    size_t jointCount() const;

    void SetGravity(Vector3 gravity);
    Vector3 gravity() const { return gravity_; }

    // Collision filtering: the layer matrix and explicit pair ignores gate contacts, triggers and controller
    // sweeps; queries use their own layer mask.
    void SetLayerCollision(int a, int b, bool collide);
    const LayerMatrix& layers() const { return layers_; }
    void IgnoreCollision(BodyId a, BodyId b, bool ignore = true);
    bool IsIgnored(BodyId a, BodyId b) const;

    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
    bool queriesHitTriggers = true;

    // Queries. A ray or sphere that starts inside a collider does not report that collider.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, QueryHit& hit,
                 int layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Every collider on the ray once, nearest first. Returns the count.
    int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::vector<QueryHit>& hits,
                   int layerMask = kDefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    bool Linecast(Vector3 start, Vector3 end, QueryHit& hit, int layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, QueryHit& hit,
                    int layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Every collider touching the sphere once (unordered). Returns the count.
    int OverlapSphere(Vector3 center, float radius, std::vector<BodyId>& bodies, int layerMask = kAllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // Controller support: sweeps the body's own shape from `from` to `to` against what it collides with
    // (layer matrix, ignores; no triggers, not itself), ignoring surfaces it moves away from.
    bool SweepBody(BodyId id, Vector3 from, Vector3 to, QueryHit& hit) const;
    // Penetrations of the body at its current pose: normal = push-out direction, distance = depth.
    int Penetrations(BodyId id, std::vector<QueryHit>& out) const;

    // One fixed step; fills the events of this step (removal exits are not repeated).
    void Step(float dt);
    const std::vector<TriggerEvent>& triggerEvents() const { return triggerEvents_; }
    const std::vector<ContactEvent>& contactEvents() const { return contactEvents_; }

    // Iteration over live bodies: indices below capacity(); IdAt gives an invalid id for free slots.
    uint32_t capacity() const;
    BodyId IdAt(uint32_t index) const;
    size_t bodyCount() const { return liveCount_; }

  private:
    struct Impl;
    struct Body;
    Body* Find(BodyId id);
    const Body* Find(BodyId id) const;
    // The Bullet body of a live dynamic body; null for any other id.
    btRigidBody* FindDynamic(BodyId id);
    // The Bullet rigid body of a live body of any kind, or null.
    const btRigidBody* FindRigid(BodyId id) const;
    struct Joint;
    void AddToWorld(Body& body);
    // Removes a body's Bullet object from the dynamics world, with the constraints that hold it.
    void RemoveObject(Body& body);
    // Takes out the constraints of one body (by index); they are made again by SyncJoints.
    void SuspendJoints(uint32_t index);
    void SyncJoints();
    void RemoveFromWorld(Body& body, std::vector<TriggerEvent>* exits);
    void RebuildObject(Body& body);
    void Readd(Body& body);
    void RefreshPairs();
    void CollectEvents();
    bool PairAllowed(const Body& a, const Body& b) const;
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
    }
    friend struct WorldAccess;

    std::unique_ptr<Impl> impl_;
    LayerMatrix layers_;
    Vector3 gravity_{0, -9.81f, 0};
    size_t liveCount_ = 0;
    bool pairsDirty_ = false;
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<ContactEvent> contactEvents_;
};

}  // namespace kora::phys
