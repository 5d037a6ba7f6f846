#pragma once
// Private state of World, shared by its translation units (bodies, queries, events).

#include <memory>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/world.h"

namespace kora::phys {

struct World::Body {
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;
    bool inWorld = false;
    BodyDesc desc;
    float drag = 0;
    float angularDrag = 0.05f;
    Vector3 preStepVelocity;
    Vector3 priorStepVelocity;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;

    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
};

struct World::Joint {
    uint32_t generation = 1;
    bool alive = false;
    BodyId a, b;
    btTransform frameA = btTransform::getIdentity();  // in each body's frame
    btTransform frameB = btTransform::getIdentity();
    float swing = 0, twist = 0;  // radians
    std::unique_ptr<btConeTwistConstraint> constraint;
};

// Broadphase gate: pairs that can never produce a contact or a trigger are not even tracked.
class PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const World& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const World& world_;
};

// Narrowphase gate with the same rule, so pairs survive a matrix change only until RefreshPairs.
class FilteringDispatcher : public btCollisionDispatcher {
  public:
    FilteringDispatcher(btCollisionConfiguration* config, const World& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

  private:
    const World& world_;
};

struct World::Impl {
    explicit Impl(const World& owner);
    ~Impl();

    btDefaultCollisionConfiguration config;
    FilteringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Body> bodies;
    std::vector<uint32_t> freeSlots;
    std::unordered_set<uint64_t> ignored;  // PairKey of body indices
    std::vector<Joint> joints;
    std::vector<uint32_t> freeJoints;
    size_t liveJoints = 0;
    std::unordered_multiset<uint64_t> jointed;  // PairKey of jointed body indices, once per joint

    // Pairs touching at the end of the last step, sorted PairKeys.
    std::vector<uint64_t> triggerPairs, contactPairs;
    std::vector<uint64_t> scratchTriggers, scratchContacts;
    mutable std::vector<QueryHit> scratchHits;
    mutable std::vector<uint32_t> scratchMarks;
    mutable uint32_t markStamp = 0;
};

// Friends of World that need its private state (query callbacks).
struct WorldAccess {
    static const World::Body* BodyOf(const World& world, const btCollisionObject* object);
    static bool PairAllowed(const World& world, const World::Body& a, const World::Body& b) {
        return world.PairAllowed(a, b);
    }
    static const World::Impl& ImplOf(const World& world) { return *world.impl_; }
    // Builds the Bullet shape of a body; null when the description cannot make one (broken mesh).
    static std::unique_ptr<btCollisionShape> BuildShape(World::Body& body);
    // Whether a world point lies inside a convex body (meshes have no inside).
    static bool ContainsPoint(const World::Body& body, const btVector3& point);
    // Whether a query with this mask and trigger choice reports the body.
    static bool QueryAccepts(const World::Body& body, int layerMask, bool hitTriggers) {
        return body.inWorld && ((uint32_t(layerMask) >> body.desc.layer) & 1u) != 0 &&
               (hitTriggers || !body.desc.trigger);
    }
};

}  // namespace kora::phys
