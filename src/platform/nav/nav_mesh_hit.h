#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/nav/nav_path_status.h"

namespace kora {

// The nearest walkable point that a sample found.
struct NavMeshHit {
    Vector3 position;
    float distance = Mathf::Infinity;
    int mask = 0;  // area mask bit of the polygon found
    bool hit = false;
};

// A path as its straight corners from start to end (both included).
struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;
};

}  // namespace kora
