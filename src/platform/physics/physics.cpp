/*
 * Turns game-code queries into calls on the physics world and translates the bodies it reports
 * back into colliders. Ray, line, sphere and overlap queries go through System(), which first
 * brings the world up to date if the frame or fixed step has moved on, and through the system's
 * body lookup, which drops bodies without a collider. The ignore, gravity and trigger settings act
 * on the world directly and need no sync.
 */
#include "platform/physics/physics.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace kora {
namespace {

// Only the first query after a new frame or fixed step pays for a full sync; later ones see the
// world as it was then, plus whatever was pushed since.
phys::PhysicsSystem& System() {
    auto& s = phys::PhysicsSystem::Get();
    s.SyncIfStale();
    return s;
}

// Returns false and leaves `hit` untouched when the body has no collider to report.
bool ToHit(phys::PhysicsSystem& s, const phys::QueryHit& q, RaycastHit& hit) {
    Collider* c = s.ColliderOf(q.body);
    if (c == nullptr) return false;
    hit.point = q.point;
    hit.normal = q.normal;
    hit.distance = q.distance;
    hit.collider_ = c;
    return true;
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, Q triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      Q triggers) {
    auto& s = System();
    phys::QueryHit q;
    // The order matters: ToHit reads q, which is meaningful only after the world reports a hit.
    // The caller's `hit` is written only when the result is true.
    return s.world().Raycast(origin, direction, maxDistance, q, layerMask, triggers) && ToHit(s, q, hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, Q triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                             Q triggers) {
    auto& s = System();
    // The raw hits go into a buffer owned by the system, so repeated calls can reuse its storage;
    // the next query that borrows it overwrites them.
    auto& raw = s.queryScratch();
    s.world().RaycastAll(ray.origin, ray.direction, maxDistance, raw, layerMask, triggers);
    hits.clear();
    for (const auto& q : raw) {
        RaycastHit h;
        // Hits without a collider are dropped here, so the returned count can be smaller than
        // raw.size().
        if (ToHit(s, q, h)) hits.push_back(h);
    }
    return int(hits.size());
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, Q triggers) {
    std::vector<RaycastHit> hits;
    RaycastNonAlloc(Ray(origin, direction), hits, maxDistance, layerMask, triggers);
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, Q triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, Q triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, Q triggers) {
    auto& s = System();
    phys::QueryHit q;
    return s.world().Linecast(start, end, q, layerMask, triggers) && ToHit(s, q, hit);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, Q triggers) {
    auto& s = System();
    phys::QueryHit q;
    return s.world().SphereCast(origin, radius, direction, maxDistance, q, layerMask, triggers) &&
           ToHit(s, q, hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         Q triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, Q triggers) {
    auto& s = System();
    std::vector<phys::BodyId> bodies;
    s.world().OverlapSphere(center, radius, bodies, layerMask, triggers);
    std::vector<Collider*> out;
    for (phys::BodyId id : bodies) {
        if (Collider* c = s.ColliderOf(id)) out.push_back(c);
    }
    return out;
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // Works on the body ids the two colliders hold at the time of the call.
    phys::PhysicsSystem::Get().world().IgnoreCollision(a.body(), b.body(), ignore);
}

bool Physics::GetIgnoreCollision(Collider& a, Collider& b) {
    return phys::PhysicsSystem::Get().world().IsIgnored(a.body(), b.body());
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The sense flips here: the world stores which layers collide, so ignore = true is passed on
    // as collide = false.
    phys::PhysicsSystem::Get().world().SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // A layer outside 0 to 31 reads as ignored, because Collides answers false for it.
    return !phys::PhysicsSystem::Get().world().layers().Collides(a, b);
}

void Physics::SyncTransforms() {
    // Skips the staleness test, so changes made since this frame's first query are pushed too.
    phys::PhysicsSystem::Get().SyncAll();
}

Vector3 Physics::gravity() {
    return phys::PhysicsSystem::Get().world().gravity();
}
void Physics::SetGravity(Vector3 g) {
    phys::PhysicsSystem::Get().world().SetGravity(g);
}
bool Physics::queriesHitTriggers() {
    return phys::PhysicsSystem::Get().world().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    phys::PhysicsSystem::Get().world().queriesHitTriggers = hit;
}

}  // namespace kora
