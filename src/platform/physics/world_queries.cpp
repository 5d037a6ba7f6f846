// Ray, line, sphere and overlap queries, and the sweeps the character controller is built on.

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/world.h"
#include "platform/physics/world_internal.h"

namespace kora::phys {
namespace {

// Upper limit on the length of rays and sphere casts, so that an infinite maxDistance still gives
// a finite end point.
constexpr float kMaxQueryDistance = 1.0e5f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Infinity becomes the cap, 250 stays 250 and 2.0e5 is cut to 1.0e5. Zero and negative values pass
// through unchanged, so callers refuse them first.
float ClampDistance(float d) {
    return std::isfinite(d) ? std::min(d, kMaxQueryDistance) : kMaxQueryDistance;
}

// Nearest accepted hit along a ray; Accept(object, body index) decides per collider and per result.
template <class Accept>
class RayCallback : public btCollisionWorld::RayResultCallback {
  public:
    RayCallback(const btVector3& from, const btVector3& to, Accept accept)
        : from_(from), to_(to), accept_(accept) {
        // Triangles facing away from the ray are skipped, so a ray that starts behind a mesh's
        // surface leaves through it without a hit.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // Replaces Bullet's own group and mask test, leaving accept_ as the only filter. The false
    // argument marks a broadphase candidate, before any hit is known; addSingleResult asks again
    // with true.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accept_(static_cast<const btCollisionObject*>(proxy->m_clientObject), false);
    }
    // Returning m_closestHitFraction unchanged refuses a hit, while storing a smaller one narrows
    // the search. The fraction starts at 1, so hits at 0.7, 0.4 and 0.5 leave 0.4, and a later
    // equal hit does not replace the first.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (!accept_(r.m_collisionObject, true)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // A local normal needs only the body's rotation, since a direction has no position to
        // translate.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 normal;

  private:
    btVector3 from_, to_;
    Accept accept_;
};

// Every accepted collider on a ray, keeping the nearest hit per collider.
template <class Accept>
class AllRayCallback : public btCollisionWorld::RayResultCallback {
  public:
    // Writes straight into the caller's vector, which must outlive the callback and start empty,
    // because entries already there would be merged with new hits by index.
    AllRayCallback(std::vector<QueryHit>& hits, Accept accept) : hits_(hits), accept_(accept) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accept_(static_cast<const btCollisionObject*>(proxy->m_clientObject), false);
    }
    // m_closestHitFraction is never lowered here, so a near hit does not hide the colliders behind
    // it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (!accept_(r.m_collisionObject, true)) return m_closestHitFraction;
        uint32_t index = uint32_t(r.m_collisionObject->getUserIndex());
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        // A mesh can report several triangles on one ray. Fractions 0.6 and then 0.2 for the same
        // index leave a single entry at 0.2 with the second normal.
        for (QueryHit& h : hits_) {
            if (h.body.index == index) {
                if (r.m_hitFraction < h.distance) {
                    h.distance = float(r.m_hitFraction);
                    h.normal = FromBt(n);
                }
                return m_closestHitFraction;
            }
        }
        QueryHit h;
        // Only the index is set here; RaycastAll adds the generation after the ray test.
        h.body.index = index;
        h.distance = float(r.m_hitFraction);  // a fraction until the caller scales it
        h.normal = FromBt(n);
        hits_.push_back(h);
        return m_closestHitFraction;  // keep going: all hits
    }

  private:
    std::vector<QueryHit>& hits_;
    Accept accept_;
};

// Nearest accepted hit that blocks a convex shape moved in a straight line. SphereCast and
// SweepBody share it, each with its own filter and choice of skipStartOverlap.
template <class Accept>
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
  public:
    // The two points must differ, because dir_ is their normalized difference and addSingleResult
    // judges surfaces by it.
    SweepCallback(const btVector3& from, const btVector3& to, Accept accept)
        : ClosestConvexResultCallback(from, to), dir_((to - from).normalized()), accept_(accept) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accept_(static_cast<const btCollisionObject*>(proxy->m_clientObject), false);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (!accept_(r.m_hitCollisionObject, true)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Starting in contact, or moving along or away from the surface, is not a hit.
        if (r.m_hitFraction <= btScalar(1e-6) && skipStartOverlap) return m_closestHitFraction;
        // For a move along +x, a wall with normal (-1, 0, 0) gives -1 and blocks, while a floor
        // with normal (0, 1, 0) gives 0 and is passed over. Without this test a shape resting on
        // the floor could be stopped by it while sliding.
        if (n.dot(dir_) > btScalar(-1e-3)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_hitCollisionObject = r.m_hitCollisionObject;
        m_hitNormalWorld = n;
        // Despite the field's name the sweep delivers this point in world space, so unlike the
        // normal it needs no transform.
        m_hitPointWorld = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    // When true, a surface met at the very start of the sweep is ignored. SweepBody clears it, so
    // a body already against a wall and moving into it is stopped at distance 0 instead of passing
    // through.
    bool skipStartOverlap = true;

  private:
    btVector3 dir_;
    Accept accept_;
};

// Hands each contact point between one object and its surroundings to accept_, which both filters
// and collects the results.
template <class Accept>
class ContactCallback : public btCollisionWorld::ContactResultCallback {
  public:
    ContactCallback(const btCollisionObject* self, Accept accept) : self_(self), accept_(accept) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // No contact exists yet, so accept_ gets an empty point and must not read it while its
        // last argument is false.
        return obj != self_ && accept_(obj, btManifoldPoint(), false);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may put self_ on either side of the pair, and its normal points from B towards A.
        // That already faces self_ when self_ is A; otherwise the normal is negated.
        bool selfIsA = w0->getCollisionObject() == self_;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        if (other == self_) return 0;
        if (!selfIsA) cp.m_normalWorldOnB = -cp.m_normalWorldOnB;  // now: towards self
        accept_(other, cp, true);
        return 0;
    }

  private:
    const btCollisionObject* self_;
    Accept accept_;
};

}  // namespace

// Takes the point into the body's local frame, so a rotated shape needs only an unrotated test.
// Points exactly on the surface count as inside.
bool WorldAccess::ContainsPoint(const World::Body& body, const btVector3& point) {
    const ShapeDesc& s = body.desc.shape;
    btVector3 p = body.object->getWorldTransform().invXform(point);
    switch (s.type) {
        case ShapeType::Box:
            return std::fabs(p.x()) <= s.halfExtents.x && std::fabs(p.y()) <= s.halfExtents.y &&
                   std::fabs(p.z()) <= s.halfExtents.z;
        case ShapeType::Sphere:
            return p.length2() <= s.radius * s.radius;
        case ShapeType::Capsule: {
            // The height includes both round ends and must be at least twice the radius, as
            // std::clamp needs ordered bounds. With height 2 and radius 0.5, half is 0.5; a point
            // 0.9 along the axis clamps to 0.5, lies 0.4 away and is inside.
            float half = s.height * 0.5f - s.radius;
            float a = float(p[s.axis]);
            a = std::clamp(a, -half, half);
            btVector3 c(0, 0, 0);
            c[s.axis] = a;
            return (p - c).length2() <= s.radius * s.radius;
        }
        // A mesh is treated as a surface without an interior, so a ray starting within one can
        // still hit it.
        case ShapeType::Mesh:
            return false;
    }
    return false;
}

// An explicit Collide wins over the world's setting, which is consulted only for UseGlobal; other
// values leave triggers out.
static bool HitTriggers(const World& world, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && world.queriesHitTriggers);
}

// Casts a ray and fills hit with the nearest collider that does not contain the origin. On false,
// hit is left as it was.
bool World::Raycast(Vector3 origin, Vector3 direction, float maxDistance, QueryHit& hit, int layerMask,
                    QueryTriggerInteraction triggers) const {
    Vector3 dir = direction.normalized();
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative distances.
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    float length = ClampDistance(maxDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    bool hitTriggers = HitTriggers(*this, triggers);
    auto accept = [&](const btCollisionObject* obj, bool result) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        if (b == nullptr || !WorldAccess::QueryAccepts(*b, layerMask, hitTriggers)) return false;
        // The containment test waits for an actual hit, which spares broadphase candidates the
        // work. A ray from inside a box therefore ignores that box and goes on to what lies
        // beyond.
        return !result || !WorldAccess::ContainsPoint(*b, from);
    };
    RayCallback cb(from, to, accept);
    impl_->world->rayTest(from, to, cb);
    if (cb.m_collisionObject == nullptr) return false;
    const Body* b = WorldAccess::BodyOf(*this, cb.m_collisionObject);
    hit.body = {uint32_t(cb.m_collisionObject->getUserIndex()), b->generation};
    // dir has unit length, so the fraction scales directly to a distance: 0.25 of a 40 unit ray is
    // 10.
    hit.distance = float(cb.m_closestHitFraction) * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal).normalized();
    return true;
}

int World::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::vector<QueryHit>& hits,
                      int layerMask, QueryTriggerInteraction triggers) const {
    // Cleared before the input checks, so refused input also leaves an empty list rather than old
    // results.
    hits.clear();
    Vector3 dir = direction.normalized();
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return 0;
    float length = ClampDistance(maxDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    bool hitTriggers = HitTriggers(*this, triggers);
    auto accept = [&](const btCollisionObject* obj, bool result) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        if (b == nullptr || !WorldAccess::QueryAccepts(*b, layerMask, hitTriggers)) return false;
        return !result || !WorldAccess::ContainsPoint(*b, from);
    };
    AllRayCallback cb(hits, accept);
    impl_->world->rayTest(from, to, cb);
    // Turns the raw entries into finished hits. The distance must be scaled before the point is
    // computed from it, since until then it holds a fraction.
    for (QueryHit& h : hits) {
        h.body.generation = impl_->bodies[h.body.index].generation;
        h.distance *= length;
        h.point = origin + dir * h.distance;
        h.normal = h.normal.normalized();
    }
    // Bullet reports colliders in no useful order. Equal distances fall back to the body index,
    // which keeps the result repeatable.
    std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.body.index < b.body.index);
    });
    return int(hits.size());
}

// The length of the segment serves as maxDistance, so identical end points give 0 and return
// false.
bool World::Linecast(Vector3 start, Vector3 end, QueryHit& hit, int layerMask,
                     QueryTriggerInteraction triggers) const {
    Vector3 d = end - start;
    return Raycast(start, d, d.magnitude(), hit, layerMask, triggers);
}

bool World::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, QueryHit& hit,
                       int layerMask, QueryTriggerInteraction triggers) const {
    Vector3 dir = direction.normalized();
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() == 0 || !(maxDistance > 0) || !(radius > 0) ||
        !std::isfinite(radius)) {
        return false;
    }
    float length = ClampDistance(maxDistance);
    // The shape lives on the stack and is needed only during the sweep. hit.distance is how far
    // its centre travels, not the distance from origin to hit.point.
    btSphereShape sphere(radius);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    bool hitTriggers = HitTriggers(*this, triggers);
    auto accept = [&](const btCollisionObject* obj, bool) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        return b != nullptr && WorldAccess::QueryAccepts(*b, layerMask, hitTriggers);
    };
    SweepCallback cb(from, to, accept);
    btTransform t0(btQuaternion::getIdentity(), from), t1(btQuaternion::getIdentity(), to);
    impl_->world->convexSweepTest(&sphere, t0, t1, cb, 0);
    if (cb.m_hitCollisionObject == nullptr) return false;
    const Body* b = WorldAccess::BodyOf(*this, cb.m_hitCollisionObject);
    hit.body = {uint32_t(cb.m_hitCollisionObject->getUserIndex()), b->generation};
    hit.distance = float(cb.m_closestHitFraction) * length;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    return true;
}

int World::OverlapSphere(Vector3 center, float radius, std::vector<BodyId>& bodies, int layerMask,
                         QueryTriggerInteraction triggers) const {
    bodies.clear();
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) return 0;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    bool hitTriggers = HitTriggers(*this, triggers);
    // marks holds, per body index, the stamp of the last query that reported it, so nothing needs
    // clearing between queries. These buffers belong to the world and are written even though the
    // method is const, so calls on one world must not overlap.
    auto& marks = impl_->scratchMarks;
    if (marks.size() < impl_->bodies.size()) marks.resize(impl_->bodies.size(), 0);
    uint32_t stamp = ++impl_->markStamp;
    auto accept = [&](const btCollisionObject* obj, const btManifoldPoint& cp, bool result) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        if (b == nullptr || !WorldAccess::QueryAccepts(*b, layerMask, hitTriggers)) return false;
        if (!result) return true;
        uint32_t index = uint32_t(obj->getUserIndex());
        // Bullet can also report points that are close but still apart, and several per body. Only
        // touching or overlapping ones count, and with four such points the first sets the mark
        // and the other three are skipped.
        if (cp.getDistance() <= 0 && marks[index] != stamp) {
            marks[index] = stamp;
            bodies.push_back({index, b->generation});
        }
        return true;
    };
    ContactCallback cb(&probe, accept);
    impl_->world->contactTest(&probe, cb);
    return int(bodies.size());
}

// Asks how far a body's shape could travel between two points, without moving the body. The start
// need not be its current position, but its current rotation is used throughout.
bool World::SweepBody(BodyId id, Vector3 from, Vector3 to, QueryHit& hit) const {
    const Body* self = Find(id);
    if (self == nullptr || !Finite(from) || !Finite(to) || (to - from).sqrMagnitude() < 1e-12f) return false;
    // Bullet sweeps only convex shapes, so a body with any other shape gets false.
    auto* convex = dynamic_cast<const btConvexShape*>(self->shape.get());
    if (convex == nullptr) return false;
    auto accept = [&](const btCollisionObject* obj, bool) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        if (b == nullptr || b == self || !b->inWorld || b->desc.trigger) return false;
        // Group 0 means no group; bodies sharing another group pass through each other.
        // Penetrations applies the same filter, and the two must agree or a body could be blocked
        // by something it is never pushed out of.
        if (self->desc.group != 0 && b->desc.group == self->desc.group) return false;
        if (!layers_.Collides(self->desc.layer, b->desc.layer)) return false;
        return impl_->ignored.empty() ||
               impl_->ignored.count(PairKey(id.index, uint32_t(obj->getUserIndex()))) == 0;
    };
    btVector3 f = ToBt(from), t = ToBt(to);
    SweepCallback cb(f, t, accept);
    cb.skipStartOverlap = false;
    btQuaternion rot = self->object->getWorldTransform().getRotation();
    impl_->world->convexSweepTest(convex, btTransform(rot, f), btTransform(rot, t), cb, 0);
    if (cb.m_hitCollisionObject == nullptr) return false;
    const Body* b = WorldAccess::BodyOf(*this, cb.m_hitCollisionObject);
    float length = (to - from).magnitude();
    hit.body = {uint32_t(cb.m_hitCollisionObject->getUserIndex()), b->generation};
    hit.distance = float(cb.m_closestHitFraction) * length;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    return true;
}

// Lists the contact points where a body overlaps others, so one neighbour can appear several
// times. Each normal points towards the body, the way it must move to get free.
int World::Penetrations(BodyId id, std::vector<QueryHit>& out) const {
    out.clear();
    const Body* self = Find(id);
    if (self == nullptr) return 0;
    auto accept = [&](const btCollisionObject* obj, const btManifoldPoint& cp, bool result) {
        const Body* b = WorldAccess::BodyOf(*this, obj);
        if (b == nullptr || b == self || !b->inWorld || b->desc.trigger) return false;
        if (self->desc.group != 0 && b->desc.group == self->desc.group) return false;
        if (!layers_.Collides(self->desc.layer, b->desc.layer)) return false;
        if (!impl_->ignored.empty() &&
            impl_->ignored.count(PairKey(id.index, uint32_t(obj->getUserIndex()))) != 0) {
            return false;
        }
        // Bullet gives overlap as a negative distance: -0.02 is stored as a depth of 0.02. Mere
        // touching at 0 is left out, unlike in OverlapSphere.
        if (result && cp.getDistance() < 0) {
            QueryHit h;
            h.body = {uint32_t(obj->getUserIndex()), b->generation};
            h.normal = FromBt(cp.m_normalWorldOnB);
            h.distance = -float(cp.getDistance());
            h.point = FromBt(cp.getPositionWorldOnB());
            out.push_back(h);
        }
        return true;
    };
    ContactCallback cb(self->object.get(), accept);
    impl_->world->contactTest(self->object.get(), cb);
    return int(out.size());
}

}  // namespace kora::phys
