/*
 * Builds triangle lists out of quads and boxes, and rewrites a list into one fixed order. AddBox
 * goes through AddQuad, which appends to the shared vertex and index arrays, so calls accumulate.
 * Canonical leaves its own object alone and returns a new list.
 */
#include "platform/nav/nav_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kora::nav {

// Indices count on from the vertices already present. With 4 in place, base is 4 and the triangles
// are 4, 5, 6 and 4, 6, 7, both with the quad's winding.
void NavGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Faces share no vertices, so a box adds 24 vertices and 36 indices. The corner order in each call
// decides which way that face points.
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

namespace {
bool Less(const Vector3& a, const Vector3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}
}  // namespace

NavGeometry NavGeometry::Canonical() const {
    const size_t n = vertices.size();
    if (indices.size() % 3 != 0) return *this;
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= n) return *this;
    // A NaN would break the ordering the sort relies on.
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return *this;
    using Triangle = std::array<Vector3, 3>;
    std::vector<Triangle> tris;
    tris.reserve(indices.size() / 3);
    for (size_t t = 0; t < indices.size(); t += 3) {
        Triangle tri{vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]};
        // Start at the smallest corner; rotating keeps the winding.
        size_t first = 0;
        for (size_t k = 1; k < 3; ++k)
            if (Less(tri[k], tri[first])) first = k;
        // Corners B, C, A with A smallest become A, B, C; sorting the corners instead could flip
        // the face.
        std::rotate(tri.begin(), tri.begin() + static_cast<long>(first), tri.end());
        tris.push_back(tri);
    }
    // Triangles with equal corners count as neither less, as std::sort requires, and duplicates
    // are kept.
    std::sort(tris.begin(), tris.end(), [](const Triangle& a, const Triangle& b) {
        for (size_t k = 0; k < 3; ++k) {
            if (Less(a[k], b[k])) return true;
            if (Less(b[k], a[k])) return false;
        }
        return false;
    });
    // Corners are written out per triangle without sharing, so indices run 0, 1, 2 and on, and the
    // old vertex numbering leaves no trace.
    NavGeometry out;
    out.vertices.reserve(tris.size() * 3);
    out.indices.reserve(tris.size() * 3);
    for (const Triangle& tri : tris) {
        for (const Vector3& v : tri) {
            out.indices.push_back(static_cast<int>(out.vertices.size()));
            out.vertices.push_back(v);
        }
    }
    return out;
}

}  // namespace kora::nav
