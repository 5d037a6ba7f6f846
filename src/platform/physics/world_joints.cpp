// Joints of the world: cone-twist constraints between rigid bodies. A Bullet constraint holds raw pointers
// to its two Bullet bodies, and those are replaced when a body changes kind or shape, so constraints are
// taken out before any body leaves the dynamics world and made again from the stored frames before a step.

#include <algorithm>
#include <cmath>

#include "platform/physics/world.h"
#include "platform/physics/world_internal.h"

namespace kora::phys {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A rotation that turns the X axis onto `axis` (unit).
btQuaternion XTo(const btVector3& axis) {
    const btVector3 x(1, 0, 0);
    const btScalar d = x.dot(axis);
    if (d > 0.9999f) return btQuaternion::getIdentity();
    if (d < -0.9999f) return btQuaternion(btVector3(0, 0, 1), SIMD_PI);
    btVector3 c = x.cross(axis);
    btQuaternion q(c.x(), c.y(), c.z(), 1 + d);
    return q.normalized();
}

}  // namespace

JointId World::CreateJoint(BodyId a, BodyId b, const JointDesc& desc) {
    Body* ba = Find(a);
    Body* bb = Find(b);
    if (ba == nullptr || bb == nullptr || a == b || ba->rigid() == nullptr || bb->rigid() == nullptr)
        return {};
    if (!Finite(desc.anchor) || !Finite(desc.twistAxis) || !std::isfinite(desc.swingLimit) ||
        !std::isfinite(desc.twistLimit) || desc.twistAxis.sqrMagnitude() < 1e-8f)
        return {};
    const btTransform world(XTo(ToBt(desc.twistAxis).normalized()), ToBt(desc.anchor));
    uint32_t index;
    if (!impl_->freeJoints.empty()) {
        index = impl_->freeJoints.back();
        impl_->freeJoints.pop_back();
    } else {
        index = uint32_t(impl_->joints.size());
        impl_->joints.emplace_back();
    }
    Joint& j = impl_->joints[index];
    j.alive = true;
    j.a = a;
    j.b = b;
    j.frameA = ba->object->getWorldTransform().inverse() * world;
    j.frameB = bb->object->getWorldTransform().inverse() * world;
    j.swing = std::clamp(desc.swingLimit, 0.0f, 180.0f) * kDegToRad;
    j.twist = std::clamp(desc.twistLimit, 0.0f, 180.0f) * kDegToRad;
    impl_->jointed.insert(PairKey(a.index, b.index));
    ++impl_->liveJoints;
    pairsDirty_ = true;
    return {index, j.generation};
}

void World::DestroyJoint(JointId id) {
    if (!JointAlive(id)) return;
    Joint& j = impl_->joints[id.index];
    if (j.constraint) impl_->world->removeConstraint(j.constraint.get());
    const BodyId a = j.a;
    auto it = impl_->jointed.find(PairKey(j.a.index, j.b.index));
    if (it != impl_->jointed.end()) impl_->jointed.erase(it);
    const uint32_t next = j.generation + 1;
    j = Joint{};
    j.generation = next == 0 ? 1 : next;
    impl_->freeJoints.push_back(id.index);
    --impl_->liveJoints;
    // The pair may touch again: let the broadphase find it.
    if (Body* body = Find(a)) Readd(*body);
}

bool World::JointAlive(JointId id) const {
    return id.valid() && id.index < impl_->joints.size() && impl_->joints[id.index].alive &&
           impl_->joints[id.index].generation == id.generation;
}

size_t World::jointCount() const {
    return impl_->liveJoints;
}

void World::RemoveObject(Body& body) {
    if (btRigidBody* rb = body.rigid()) {
        SuspendJoints(uint32_t(body.object->getUserIndex()));
        impl_->world->removeRigidBody(rb);
    } else {
        impl_->world->removeCollisionObject(body.object.get());
    }
}

void World::SuspendJoints(uint32_t index) {
    if (impl_->liveJoints == 0) return;
    for (Joint& j : impl_->joints) {
        if (!j.alive || !j.constraint || (j.a.index != index && j.b.index != index)) continue;
        impl_->world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
}

void World::SyncJoints() {
    if (impl_->liveJoints == 0) return;
    for (Joint& j : impl_->joints) {
        if (!j.alive || j.constraint) continue;
        Body* a = Find(j.a);
        Body* b = Find(j.b);
        if (a == nullptr || b == nullptr || !a->inWorld || !b->inWorld) continue;
        btRigidBody* ra = a->rigid();
        btRigidBody* rb = b->rigid();
        if (ra == nullptr || rb == nullptr) continue;
        // Two kinematic bodies have nothing to solve (a living body's hit boxes): no constraint until one
        // of them turns dynamic, which rebuilds it and so brings it back here.
        if (ra->isStaticOrKinematicObject() && rb->isStaticOrKinematicObject()) continue;
        j.constraint = std::make_unique<btConeTwistConstraint>(*ra, *rb, j.frameA, j.frameB);
        // The limit starts to act a little before its end, so a hard hit overshoots it only slightly.
        j.constraint->setLimit(j.swing, j.swing, j.twist, 0.8f, 0.5f, 1.0f);
        impl_->world->addConstraint(j.constraint.get(), true);
        ra->activate(true);
        rb->activate(true);
    }
}

}  // namespace kora::phys
