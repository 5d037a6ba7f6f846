/*
 * Builds triangle meshes on the CPU, either from a primitive's name or from a JSON asset. The
 * primitives come from three building blocks, a flat quad, a surface swept around Y and a disc,
 * each of which appends to a mesh and offsets its indices by the vertices already there, so one
 * shape can combine several. JSON input is checked in full while a separate mesh is filled, and
 * the caller's mesh is replaced only at the end.
 */
#include "platform/render/mesh_data.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace kora::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Corners go around the edge in order; the two triangles share the diagonal from corner 0 to
// corner 2. Four new vertices per quad let neighbouring faces keep their own normals.
void AddQuad(MeshData& m, const float (&c)[4][3], const float (&n)[3]) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({c[i][0], c[i][1], c[i][2], n[0], n[1], n[2], uv[i][0], uv[i][1]});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

MeshData Cube() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            // The other two axes in cyclic order, so that a x b points along +axis: for axis 1 (Y)
            // they are Z and X.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            float c[4][3];
            const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            for (int i = 0; i < 4; ++i) {
                c[i][axis] = s * h;
                c[i][a] = corners[i][0];
                // Mirroring b on the negative side reverses the winding, so the triangles face
                // outwards on both sides of the cube.
                c[i][b] = corners[i][1] * s;
            }
            float n[3] = {0, 0, 0};
            n[axis] = s;
            AddQuad(m, c, n);
        }
    }
    return m;
}

// A surface of revolution around Y: rings from bottom to top, each (radius, y, normal radial, normal y).
struct Ring {
    float radius, y, nr, ny;
};

// Needs at least two rings, since v divides by their number less one. v follows the ring's index,
// not its height, so unevenly spaced rings stretch a texture.
void AddRevolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        // One vertex more than there are segments: the last sits where the first does but has u =
        // 1 instead of 0, so the texture does not run backwards across the seam. 24 segments make
        // 25 vertices per ring.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), cz = std::sin(a);
            const Ring& g = rings[r];
            m.vertices.push_back({g.radius * cx, g.y, g.radius * cz, g.nr * cx, g.ny, g.nr * cz,
                                  static_cast<float>(s) / static_cast<float>(segments),
                                  static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b are the same column on neighbouring rings, and a + 1 and b + 1 the next
            // column. With 25 vertices per ring, ring 1 and column 2 give a = base + 27 and b =
            // base + 52.
            const uint32_t a = base + r * row + s, b = a + row;
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                m.indices.push_back(i);
        }
    }
}

// A hemisphere's rings from its equator to its pole; `sign` 1 for the top one, -1 for the bottom one.
void HemisphereRings(std::vector<Ring>& rings, float radius, float centerY, int steps, float sign) {
    for (int i = 0; i <= steps; ++i) {
        // An angle from 0 at the equator to a right angle at the pole. With 8 steps, i = 4 is 45
        // degrees: for radius 0.5 both the ring's radius and its height above the centre are about
        // 0.354.
        const float t = static_cast<float>(i) / static_cast<float>(steps) * kPi * 0.5f;
        rings.push_back(
            {radius * std::cos(t), centerY + sign * radius * std::sin(t), std::cos(t), sign * std::sin(t)});
    }
}

MeshData Sphere() {
    MeshData m;
    std::vector<Ring> rings;
    std::vector<Ring> bottom;
    HemisphereRings(bottom, 0.5f, 0, 8, -1);
    // The bottom rings were made from equator to pole; reversing them gives the bottom-to-top
    // order AddRevolution expects. The equator then appears twice, leaving a band of no height
    // between the halves.
    rings.assign(bottom.rbegin(), bottom.rend());
    HemisphereRings(rings, 0.5f, 0, 8, 1);
    AddRevolution(m, rings, 24);
    return m;
}

MeshData Capsule() {
    MeshData m;
    std::vector<Ring> bottom, rings;
    // The centres lie at -0.5 and 0.5, so the poles reach -1 and 1. The band joining the two
    // equators becomes the straight wall, with no rings of its own.
    HemisphereRings(bottom, 0.5f, -0.5f, 6, -1);
    rings.assign(bottom.rbegin(), bottom.rend());
    HemisphereRings(rings, 0.5f, 0.5f, 6, 1);
    AddRevolution(m, rings, 24);
    return m;
}

// The centre and rim get vertices of their own, all with the vertical normal, so a cylinder's edge
// stays sharp against its wall. The texture is a circle cut from the middle of the unit square.
void AddDisc(MeshData& m, float y, float ny, int segments) {
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, ny, 0, 0.5f + 0.5f * std::cos(a),
                              0.5f + 0.5f * std::sin(a)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        m.indices.push_back(centre);
        m.indices.push_back(centre + 1 + s);
        m.indices.push_back(centre + 2 + s);
    }
}

MeshData Cylinder() {
    MeshData m;
    AddRevolution(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 24);
    AddDisc(m, -1, -1, 24);
    AddDisc(m, 1, 1, 24);
    return m;
}

MeshData Plane() {
    MeshData m;
    AddQuad(m, {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 0});
    return m;
}

MeshData Quad() {
    MeshData m;
    AddQuad(m, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 0, -1});
    return m;
}

}  // namespace

MeshData MeshData::Primitive(std::string_view name) {
    if (name == "Cube") return Cube();
    if (name == "Sphere") return Sphere();
    if (name == "Capsule") return Capsule();
    if (name == "Cylinder") return Cylinder();
    if (name == "Plane") return Plane();
    if (name == "Quad") return Quad();
    return {};
}

// `out` is untouched on failure. An empty vertex list passes the first check but fails at the
// first triangle, as no index can be in range.
bool MeshData::FromJson(const nlohmann::json& j, MeshData& out, std::string* error) {
    const auto fail = [&](const char* what) {
        if (error != nullptr) *error = what;
        return false;
    };
    if (!j.is_object() || !j.contains("vertices") || !j["vertices"].is_array())
        return fail("\"vertices\" is missing");
    if (!j.contains("triangles") || !j["triangles"].is_array()) return fail("\"triangles\" is missing");
    std::vector<float> points;
    for (const auto& v : j["vertices"]) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            return fail("a vertex is not [x, y, z]");
        for (int i = 0; i < 3; ++i)
            points.push_back(v[i].get<float>());
    }
    const auto& tris = j["triangles"];
    if (tris.empty() || tris.size() % 3 != 0) return fail("triangles must come in threes");
    const size_t count = points.size() / 3;
    MeshData m;
    for (size_t t = 0; t < tris.size(); t += 3) {
        size_t idx[3];
        for (int k = 0; k < 3; ++k) {
            const auto& i = tris[t + k];
            if (!i.is_number_integer() || i.get<long long>() < 0 ||
                static_cast<size_t>(i.get<long long>()) >= count)
                return fail("a triangle index is out of range");
            idx[k] = static_cast<size_t>(i.get<long long>());
        }
        // These pointers into `points` hold because the vector no longer grows. Vertex 2 starts at
        // float 6.
        const float* a = &points[idx[0] * 3];
        const float* b = &points[idx[1] * 3];
        const float* c = &points[idx[2] * 3];
        // The front face is the side (b - a) x (c - a) points to, as for the colliders.
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // For a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross product is (0,1,0), so this order
        // faces up.
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area keeps a zero normal instead of dividing by zero.
        if (len > 0)
            for (float& x : n)
                x /= len;
        // Corners are not shared between triangles, so each keeps its own flat normal: two
        // triangles over four points give six vertices. Texture coordinates are the x and z
        // positions, a projection from above that repeats nothing along steep faces.
        for (const float* p : {a, b, c}) {
            m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
            m.vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], p[0], p[2]});
        }
    }
    out = std::move(m);
    return true;
}

}  // namespace kora::render
