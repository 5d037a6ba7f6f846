// Static geometry of a runtime's or a scene's colliders, for navigation.

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/static_geometry.h"

namespace kora::phys {

void CollectStaticGeometry(Runtime& runtime, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    auto& system = runtime.Service<PhysicsSystem>();
    // Without this, colliders moved since the last sync would be collected at their old poses.
    system.SyncAll();
    CollectStaticGeometry(system.world(), vertices, indices);
}

// Looks in whichever runtime is current at the call; a scene of another runtime matches no
// collider and appends nothing.
void CollectStaticGeometry(const Scene& scene, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    auto& system = PhysicsSystem::Get();
    system.SyncAll();
    const World& world = system.world();
    for (uint32_t i = 0; i < world.capacity(); ++i) {
        BodyId id = world.IdAt(i);
        Collider* c = system.ColliderOf(id);
        // Bodies of several scenes can share one world, so the owner's scene decides, and bodies
        // without a collider are left out.
        if (c != nullptr && c->gameObject().scene() == &scene)
            AppendBodyGeometry(world, id, vertices, indices);
    }
}

}  // namespace kora::phys
