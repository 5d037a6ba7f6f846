/*
 * Gives game code a static interface that holds no state of its own: each call finds the current
 * runtime's physics system and works on its world. Queries sync that world at most once per frame
 * or fixed step before they run, while the settings take effect on the world at once. The
 * overloads differ only in how the ray is passed and whether the caller wants the hit details, and
 * they share the same defaults for distance, layers and triggers.
 */
#pragma once
// Queries and settings of the current runtime's physics world, for game code.

#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ray.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/raycast_hit.h"

namespace kora {

class Collider;
using QueryTriggerInteraction = phys::QueryTriggerInteraction;

class Physics {
  public:
    static constexpr int DefaultRaycastLayers = phys::kDefaultRaycastLayers;
    static constexpr int AllLayers = phys::kAllLayers;
    // A mask with a single bit set, ready to combine with other masks; the constant it is built
    // from is a layer number.
    static constexpr int IgnoreRaycastLayer = 1 << phys::kIgnoreRaycastLayer;
    static constexpr float Infinity = Mathf::Infinity;
    using Q = QueryTriggerInteraction;

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers, Q triggers = Q::UseGlobal);
    // `hit` is written only when the result is true; on false it keeps whatever the caller had in
    // it.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers, Q triggers = Q::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers, Q triggers = Q::UseGlobal);
    // Nearest first; each collider once.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              Q triggers = Q::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              Q triggers = Q::UseGlobal);
    // Fills `hits` (reusing its storage); returns the count.
    static int RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = Infinity,
                               int layerMask = DefaultRaycastLayers, Q triggers = Q::UseGlobal);
    // Tests just the segment between the two points, so it takes no direction or maximum distance.
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers,
                         Q triggers = Q::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                         Q triggers = Q::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           Q triggers = Q::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = DefaultRaycastLayers, Q triggers = Q::UseGlobal);
    // Every collider touching the sphere once.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                Q triggers = Q::UseGlobal);

    // Contacts, triggers and controller sweeps between the two colliders (until either is destroyed).
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(Collider& a, Collider& b);
    // Takes layer numbers from 0 to 31, not masks, and holds for both orders of the pair. Loading
    // a scene turns collision back on only for pairs that the previous scene's settings had
    // switched off, so a pair ignored only from code stays ignored.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Queries see collider moves, layer and trigger changes from the next frame (or fixed step) on; this
    // pushes them now.
    static void SyncTransforms();

    static Vector3 gravity();
    // Lasts until the next scene load, which first restores the default gravity and then applies
    // the scene's own value if it has one.
    static void SetGravity(Vector3 gravity);
    static bool queriesHitTriggers();
    // Unlike gravity, this is not reset when a scene loads.
    static void SetQueriesHitTriggers(bool hit);
};

}  // namespace kora
