#pragma once
// Gets a navmesh for some geometry: from the cache when an intact entry exists, else built and stored.

#include <memory>
#include <string>

#include "platform/nav/nav_build_settings.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_mesh_data.h"

namespace kora::nav {

struct NavLoadReport {
    NavBuildResult::Outcome outcome = NavBuildResult::Outcome::Failed;
    bool fromCache = false;
    uint64_t key = 0;
    std::string message;   // why there is no mesh, when there is none
    std::string warnings;  // cache trouble that did not stop the build ("; "-separated)
};

class NavMeshLoader {
  public:
    // `cache` may be null to build without caching.
    static std::unique_ptr<NavMeshData> Load(const NavGeometry& geometry, const NavBuildSettings& settings,
                                             const NavMeshCache* cache, NavLoadReport& report);
};

}  // namespace kora::nav
