#pragma once
// Voxelises a triangle soup and turns its walkable surface into a single-tile Detour navmesh.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nav/nav_build_settings.h"
#include "platform/nav/nav_geometry.h"

namespace kora::nav {

struct NavBuildResult {
    enum class Outcome { Built, NoGeometry, NoWalkableSurface, Failed };
    Outcome outcome = Outcome::Failed;
    std::vector<uint8_t> data;  // Detour tile data when built
    std::string error;          // why, when not built
    int polygonCount = 0;

    bool built() const { return outcome == Outcome::Built; }
};

class NavMeshBuilder {
  public:
    // Grids above this many cells are refused rather than allocated (a stray far vertex or a tiny cell size).
    static constexpr int64_t kMaxCells = int64_t{4096} * 4096;

    static NavBuildResult Build(const NavGeometry& geometry, const NavBuildSettings& settings);
};

}  // namespace kora::nav
