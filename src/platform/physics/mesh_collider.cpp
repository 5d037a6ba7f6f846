/*
 * Settles a mesh collider's triangles once, from a content file or the inline arrays, before the
 * base class asks for a body; every shape built later shares that mesh.
 */
#include "platform/physics/mesh_collider.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/physics/physics_system.h"

namespace kora {

KORA_COMPONENT(MeshCollider) {
    d.Field("isTrigger", &MeshCollider::isTrigger);
    d.Field("center", &MeshCollider::center);
    d.Field("surface", &MeshCollider::surface);
    d.Field("mesh", &MeshCollider::mesh);
    d.Field("vertices", &MeshCollider::vertices);
    d.Field("triangles", &MeshCollider::triangles);
}

void MeshCollider::OnEnable() {
    if (!shared_) {
        // A named file wins over inline arrays; colliders naming the same path get one cached
        // mesh.
        if (!mesh.empty()) {
            shared_ = runtime().Service<phys::PhysicsSystem>().LoadMesh(mesh);
        } else if (!triangles.empty()) {
            auto m = std::make_shared<phys::TriangleMesh>();
            m->vertices = vertices;
            m->indices = triangles;
            shared_ = std::move(m);
        }
        if (!shared_) {
            Debug::LogError("MeshCollider on " + gameObject().name() + " has no mesh");
            // Without the base call no body is made; shared_ stays null, so the next enable tries
            // again.
            return;
        }
    }
    Collider::OnEnable();
}

phys::ShapeDesc MeshCollider::BuildShape(Vector3 lossyScale) const {
    return phys::ShapeDesc::Mesh(shared_, lossyScale);
}

}  // namespace kora
