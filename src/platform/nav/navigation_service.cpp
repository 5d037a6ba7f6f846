/*
 * Keeps one navmesh and one crowd in step with the active scene and moves the registered agents
 * through them. EnsureScene compares the scene's handle with the last one built and, on a change,
 * passes settings and geometry to Build, which replaces mesh and crowd and places the agents
 * again. OnFrame then pushes outside moves and agent settings into the crowd, steps it and writes
 * the results back to the transforms. An agent's crowdId_ ties it to the current crowd; a negative
 * value means it is not placed.
 */
#include "platform/nav/navigation_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/static_geometry.h"

namespace kora::nav {

namespace {
// An outside move of the transform by more than this re-places the agent there.
constexpr float kMovedDistance = 0.01f;
}  // namespace

// No mesh is built here; that waits for the scene load or the first use, which leaves time to set
// another cache directory or geometry source.
NavigationService::NavigationService()
    : runtime_(Runtime::Get()),
      cacheDirectory_(DefaultCacheDirectory()),
      source_(
          [](Scene& scene, NavGeometry& g) { phys::CollectStaticGeometry(scene, g.vertices, g.indices); }) {
    agents_.reserve(Crowd::kDefaultMaxAgents);
    runtime_.AddSystem(this);
}

NavigationService::~NavigationService() {
    runtime_.RemoveSystem(this);
}

std::string NavigationService::DefaultCacheDirectory() {
    // A variable that is set but empty counts as unset. Turning the cache off takes
    // SetCacheDirectory with an empty string.
    if (const char* dir = std::getenv("KORA_NAV_CACHE"); dir != nullptr && *dir != '\0') return dir;
    return (std::filesystem::path(Application::persistentDataPath()) / "navmesh").string();
}

NavMeshData* NavigationService::mesh() {
    EnsureScene();
    return mesh_.get();
}

Crowd* NavigationService::crowd() {
    EnsureScene();
    return crowd_.get();
}

void NavigationService::OnSceneLoaded() {
    EnsureScene();
}

void NavigationService::EnsureScene() {
    Scene& scene = runtime_.scenes().activeScene();
    if (scene.handle == sceneHandle_) return;
    std::vector<std::string> warnings;
    NavSceneSettings settings = ReadNavSceneSettings(scene.settings, warnings);
    for (const std::string& w : warnings)
        Debug::LogWarning("Scene '" + scene.name + "': " + w);
    NavGeometry geometry;
    if (source_) source_(scene, geometry);
    Build(scene, geometry, settings);
}

bool NavigationService::BuildNow(const NavGeometry& geometry, const NavSceneSettings& settings) {
    Build(runtime_.scenes().activeScene(), geometry, settings);
    return mesh_ != nullptr;
}

void NavigationService::Build(Scene& scene, const NavGeometry& geometry, const NavSceneSettings& settings) {
    // Recording the handle before the build means a scene whose build fails is not tried again on
    // each frame; EnsureScene sees it as done.
    sceneHandle_ = scene.handle;
    sceneName_ = scene.name;
    settings_ = settings;
    // The old ids belong to the crowd about to be destroyed. Place returns early for an id of 0 or
    // more, so leaving them would keep these agents out of the new crowd. Clearing reported_ lets
    // a problem with the new mesh be logged once more.
    for (const Ref<NavMeshAgent>& a : agents_)
        if (NavMeshAgent* agent = a.get()) {
            agent->crowdId_ = -1;
            agent->reported_ = false;
        }
    // The crowd works on the mesh, so it has to go first.
    crowd_.reset();
    mesh_.reset();

    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<NavMeshCache> cache;
    if (!cacheDirectory_.empty()) cache = std::make_unique<NavMeshCache>(cacheDirectory_);
    mesh_ = NavMeshLoader::Load(geometry, settings.build, cache.get(), report_);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!report_.warnings.empty())
        Debug::LogWarning("Navigation, scene '" + scene.name + "': " + report_.warnings);
    if (!mesh_) {
        if (report_.outcome == NavBuildResult::Outcome::Failed)
            Debug::LogError(Format("Navigation, scene '{0}': the navmesh could not be built: {1}", scene.name,
                                   report_.message));
        else
            Debug::Log(Format("Navigation, scene '{0}' has no navmesh: {1}", scene.name, report_.message));
        PlaceAll();  // reports the missing mesh for agents already enabled
        return;
    }
    Debug::Log(Format("Navigation, scene '{0}': navmesh of {1} polygons {2} in {3} ms", scene.name,
                      mesh_->polygonCount(), report_.fromCache ? "read from the cache" : "built",
                      static_cast<int>(ms + 0.5)));
    crowd_ = std::make_unique<Crowd>(*mesh_, settings.maxAgents);
    PlaceAll();
}

void NavigationService::PlaceAll() {
    for (const Ref<NavMeshAgent>& a : agents_)
        if (NavMeshAgent* agent = a.get()) Place(*agent);
}

void NavigationService::Register(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), Ref<NavMeshAgent>(&agent)) == agents_.end())
        agents_.emplace_back(&agent);
    // Before the scene has loaded (agents enable while their scene activates) placement waits for the build.
    if (runtime_.scenes().activeScene().handle == sceneHandle_) Place(agent);
}

// Filling the gap with the last element avoids shifting the rest, so the order of agents_ is not
// kept.
void NavigationService::Unregister(NavMeshAgent& agent) {
    if (crowd_ && agent.crowdId_ >= 0) crowd_->RemoveAgent(agent.crowdId_);
    agent.crowdId_ = -1;
    auto it = std::find(agents_.begin(), agents_.end(), Ref<NavMeshAgent>(&agent));
    if (it != agents_.end()) {
        *it = agents_.back();
        agents_.pop_back();
    }
}

void NavigationService::ReportNoMesh(NavMeshAgent& agent) {
    if (agent.reported_) return;
    agent.reported_ = true;
    Debug::LogWarning(Format("NavMeshAgent '{0}': scene '{1}' has no navmesh ({2})", agent.name(), sceneName_,
                             report_.message));
}

bool NavigationService::Place(NavMeshAgent& agent) {
    if (agent.crowdId_ >= 0) return true;
    Vector3 at = agent.transform().position();
    // Stored even when placement fails: OnFrame then tries again only once the agent has moved
    // more than kMovedDistance from here, not on each frame.
    agent.lastPosition_ = at;
    if (!crowd_) {
        ReportNoMesh(agent);
        return false;
    }
    nav::AgentParams params{agent.speed, agent.acceleration, agent.stoppingDistance, agent.stopped_};
    agent.crowdId_ = crowd_->AddAgent(at, params);
    if (agent.crowdId_ < 0) {
        if (!agent.reported_) {
            agent.reported_ = true;
            // A refused agent has two reported causes, told apart by the count: a full crowd, or
            // else no mesh near the point.
            if (crowd_->agentCount() >= crowd_->maxAgents())
                Debug::LogWarning(Format("NavMeshAgent '{0}': the crowd is full ({1} agents)", agent.name(),
                                         crowd_->maxAgents()));
            else
                Debug::LogWarning(Format("NavMeshAgent '{0}': no navmesh within reach of {1}", agent.name(),
                                         at.ToString()));
        }
        return false;
    }
    // A success rearms the warning, so a later failure of this agent is logged again.
    agent.reported_ = false;
    if (agent.updatePosition) {
        agent.transform().SetPosition(crowd_->position(agent.crowdId_));
        // Read back from the transform, not copied from the crowd, so the next frame compares like
        // with like and does not take a conversion difference for an outside move.
        agent.lastPosition_ = agent.transform().position();
    }
    return true;
}

void NavigationService::OnFrame() {
    EnsureScene();
    // Dropping dead references first is what lets the loops below dereference without a test.
    agents_.erase(
        std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavMeshAgent>& a) { return !a; }),
        agents_.end());
    if (!crowd_) return;
    for (const Ref<NavMeshAgent>& a : agents_) {
        NavMeshAgent& agent = *a;
        Vector3 at = agent.transform().position();
        // With updatePosition off the transform does not follow the crowd, so a distance between
        // them is expected and must not cause a warp.
        bool moved = agent.updatePosition && Vector3::Distance(at, agent.lastPosition_) > kMovedDistance;
        if (agent.crowdId_ < 0) {
            // An unplaced agent gets another try when it moves, for example after being carried
            // from off the mesh onto it.
            if (moved) Place(agent);
            continue;
        }
        const int id = agent.crowdId_;
        if (moved) {
            // Something else moved the object (a teleport, a network correction): continue from there.
            bool hadPath = crowd_->hasPath(id);
            // Path state and goal are read before the warp, then the goal is set again so the
            // agent replans from its new place. An agent without a path gets no new goal.
            Vector3 goal = crowd_->destination(id);
            if (crowd_->Warp(id, at) && hadPath) crowd_->SetDestination(id, goal);
        }
        // Sent on each frame, so a change to the agent's fields takes effect in the update that
        // follows.
        crowd_->SetParams(id, {agent.speed, agent.acceleration, agent.stoppingDistance, agent.stopped_});
    }
    const float dt = runtime_.time().deltaTime;
    crowd_->Update(dt);
    // A second pass is needed because positions and velocities are valid for this frame only after
    // the crowd's update.
    for (const Ref<NavMeshAgent>& a : agents_) {
        NavMeshAgent& agent = *a;
        if (agent.crowdId_ < 0) continue;
        Transform& t = agent.transform();
        if (agent.updatePosition) {
            t.SetPosition(crowd_->position(agent.crowdId_));
            agent.lastPosition_ = t.position();
        }
        Vector3 v = crowd_->velocity(agent.crowdId_);
        // Only the horizontal heading counts, so an agent on a slope does not pitch: a velocity of
        // (1, 2, 0) faces it along (1, 0, 0).
        v.y = 0.0f;
        // The limit on the squared length equals a speed of 0.01; below it the direction is mostly
        // noise and the rotation stays. The turn is capped per frame: an angularSpeed of 120 with
        // dt of 0.05 allows 6.
        if (agent.updateRotation && v.sqrMagnitude() > 1e-4f && dt > 0.0f)
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(v),
                                                    agent.angularSpeed * dt));
    }
}

}  // namespace kora::nav
