/*
 * Turns enabled, static, solid bodies into world-space triangles appended to the caller's lists.
 * The walk over the world visits each slot and leaves the choice to the per-body step, which adds
 * 8 vertices and 12 triangles for a box, copies a mesh, and adds nothing for spheres and capsules.
 */
#include "platform/physics/static_geometry.h"

#include "platform/physics/world.h"

namespace kora::phys {

void AppendBodyGeometry(const World& world, BodyId id, std::vector<Vector3>& vertices,
                        std::vector<int>& indices) {
    // Box corners by sign bits (x: 1, y: 2, z: 4) and the faces as outward-facing quads.
    static constexpr int kQuads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                         {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    if (!world.Alive(id) || world.Kind(id) != BodyKind::Static || world.IsTrigger(id) || !world.Enabled(id))
        return;
    const ShapeDesc* shape = world.Shape(id);
    Vector3 p = world.Position(id);
    Quaternion q = world.Rotation(id);
    // Shifts this body's indices past what the list already holds: with 24 vertices present,
    // corner 0 becomes index 24.
    int base = int(vertices.size());
    if (shape->type == ShapeType::Box) {
        Vector3 h = shape->halfExtents;
        for (int c = 0; c < 8; ++c) {
            // Corner 5 has bits 1 and 4 set, so it lies at (+x, -y, +z).
            Vector3 local((c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z);
            vertices.push_back(p + q * local);
        }
        for (const auto& quad : kQuads) {
            // Both triangles keep the quad's winding: {1, 3, 7, 5} gives 1-3-7 and 1-7-5.
            indices.insert(indices.end(), {base + quad[0], base + quad[1], base + quad[2]});
            indices.insert(indices.end(), {base + quad[0], base + quad[2], base + quad[3]});
        }
    } else if (shape->type == ShapeType::Mesh && shape->mesh) {
        for (const Vector3& v : shape->mesh->vertices)
            vertices.push_back(p + q * Vector3::Scale(v, shape->scale));
        for (int index : shape->mesh->indices)
            indices.push_back(base + index);
    }
}

void CollectStaticGeometry(const World& world, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    for (uint32_t i = 0; i < world.capacity(); ++i)
        AppendBodyGeometry(world, world.IdAt(i), vertices, indices);
}

}  // namespace kora::phys
