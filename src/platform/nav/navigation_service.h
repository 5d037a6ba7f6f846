#pragma once
// Navigation of one runtime: the active scene's navmesh and the crowd of its agents. The mesh is built (or
// read from the disk cache) from the scene's static geometry when the scene loads, or on first use when the
// service starts after the load; agents move through the crowd in the frame phase, before frame hooks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"
#include "platform/nav/crowd.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_loader.h"
#include "platform/nav/nav_scene_settings.h"

namespace kora {
class NavMeshAgent;
class Runtime;
struct Scene;
}  // namespace kora

namespace kora::nav {

class NavigationService : public RuntimeSystem {
  public:
    // Fills `geometry` with a scene's static walkable and blocking surfaces.
    using GeometrySource = std::function<void(Scene& scene, NavGeometry& geometry)>;

    NavigationService();
    ~NavigationService() override;
    NavigationService(const NavigationService&) = delete;
    NavigationService& operator=(const NavigationService&) = delete;

    // $KORA_NAV_CACHE when set, else "navmesh" under the application's data folder.
    static std::string DefaultCacheDirectory();
    // Where built meshes are kept; empty turns the cache off. Applies to later builds.
    void SetCacheDirectory(std::string directory) { cacheDirectory_ = std::move(directory); }
    const std::string& cacheDirectory() const { return cacheDirectory_; }
    // Replaces the default source (the static solid colliders of the scene in the runtime's physics world),
    // for tools and tests.
    void SetGeometrySource(GeometrySource source) { source_ = std::move(source); }

    // The active scene's mesh, built now if the scene changed since the last build; null when it has none.
    NavMeshData* mesh();
    Crowd* crowd();
    const NavLoadReport& lastReport() const { return report_; }
    const NavSceneSettings& sceneSettings() const { return settings_; }
    // Builds from explicit geometry for the active scene, replacing its mesh; agents are placed again.
    bool BuildNow(const NavGeometry& geometry, const NavSceneSettings& settings);

    // Agents enter and leave with their enabled state.
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    // Places an agent that is not yet on the crowd (after a failed placement or a new mesh).
    bool Place(NavMeshAgent& agent);

    void OnFrame() override;
    void OnSceneLoaded() override;
    int SystemOrder() const override { return 100; }  // after physics has written this frame's poses

  private:
    void EnsureScene();
    void Build(Scene& scene, const NavGeometry& geometry, const NavSceneSettings& settings);
    void PlaceAll();
    void ReportNoMesh(NavMeshAgent& agent);

    Runtime& runtime_;
    std::string cacheDirectory_;
    GeometrySource source_;
    NavSceneSettings settings_;
    NavLoadReport report_;
    std::unique_ptr<NavMeshData> mesh_;
    std::unique_ptr<Crowd> crowd_;  // after mesh_: destroyed first
    std::vector<Ref<NavMeshAgent>> agents_;
    int sceneHandle_ = -1;
    std::string sceneName_;
};

}  // namespace kora::nav
