#pragma once
// A triangle soup in world space. Triangles face up when their corners run clockwise seen from above,
// the engine's front-face winding; only faces turned up (within the slope limit) become walkable.

#include <vector>

#include "platform/engine/math.h"

namespace kora::nav {

struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three per triangle

    bool empty() const { return indices.empty(); }
    // Appends an axis-aligned box given by its centre and full size, every face outward.
    void AddBox(Vector3 center, Vector3 size);
    // Appends one quad (a, b, c, d in clockwise order seen from the side it faces).
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);

    // The same triangles (same winding) in a fixed order, so geometry gathered in another order (colliders
    // created in another order on a reload) hashes and builds the same. Malformed geometry comes back as is.
    NavGeometry Canonical() const;
};

}  // namespace kora::nav
