#include "platform/nav/nav_geometry.h"

namespace kora::nav {

void NavGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavGeometry::AddBox(Vector3 center, Vector3 size) {
    Vector3 h = size * 0.5f;
    float x0 = center.x - h.x, x1 = center.x + h.x;
    float y0 = center.y - h.y, y1 = center.y + h.y;
    float z0 = center.z - h.z, z1 = center.z + h.z;
    AddQuad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // top
    AddQuad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // bottom
    AddQuad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
    AddQuad({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0});  // -x
    AddQuad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1});  // +z
    AddQuad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // -z
}

}  // namespace kora::nav
