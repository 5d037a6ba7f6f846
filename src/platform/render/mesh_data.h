#pragma once
// Triangles on the CPU: position, normal and texture coordinate per vertex. The primitives have the sizes
// the colliders of the same name have: a unit cube, a sphere of radius 0.5, a capsule and a cylinder two
// high and 0.5 in radius along Y, a 10 x 10 plane facing +Y and a unit quad facing -Z (towards a camera
// that looks along +Z).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nlohmann/json_fwd.hpp"

namespace kora::render {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Empty for names that are not a primitive.
    static MeshData Primitive(std::string_view name);
    // The content form the mesh colliders read: {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]},
    // flat shaded. False with `error` set when malformed.
    static bool FromJson(const nlohmann::json& json, MeshData& out, std::string* error);
};

}  // namespace kora::render
