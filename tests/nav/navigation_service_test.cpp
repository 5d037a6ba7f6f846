/*
 * Runs navigation inside complete runtimes: a scene is loaded, the navigation service builds its
 * mesh or reads it from the cache, and agents then move as the runtime ticks. NavRuntime sets the
 * cache folder and the geometry source before any scene loads, since loading is what makes the
 * mesh. Calls that name no runtime, such as those on NavMesh, are made with a Runtime::Scope open
 * on the one they should use. The last two tests check the default cache folder and the parsing of
 * scene settings, without loading a scene.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_service.h"
#include "temp_dir.h"
#include "test_maps.h"

namespace kora::nav {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Distance on the ground plane. Height is left out because the mesh only approximates the floor's
// y, and checks of arrival should not depend on it.
float Flat(Vector3 a, Vector3 b) {
    return Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

// A runtime on the nav tests' scenes; the scene name picks the geometry, as a map's colliders would.
class NavRuntime {
  public:
    // `ownGeometry` false keeps the default source: the scene's colliders in the physics world.
    NavRuntime(const std::string& name, const std::filesystem::path& cache, bool ownGeometry = true) {
        RuntimeOptions o;
        o.name = name;
        o.consoleLog = false;
        o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/tests/nav/content");
        runtime = std::make_unique<Runtime>(o);
        // Covers only the constructor, so each test opens its own scope before it makes calls that
        // need a current runtime.
        Runtime::Scope scope(*runtime);
        service = &runtime->Service<NavigationService>();
        // Set before the first load, so that meshes are stored in the test's own folder and not in
        // the default one.
        service->SetCacheDirectory(cache.string());
        if (ownGeometry)
            service->SetGeometrySource([](Scene& scene, NavGeometry& g) {
                // Other scene names leave the geometry empty, which is how the NavEmpty scene ends
                // up without a mesh.
                if (scene.name == "NavWall" || scene.name == "NavWide") g = test::FloorWithWall();
            });
    }
    bool Load(const char* scene) {
        Runtime::Scope scope(*runtime);
        return runtime->scenes().LoadSceneNow(scene);
    }
    // Null when either the object or its agent component is missing, so most callers assert the
    // result before use.
    NavMeshAgent* Agent(const char* name) {
        Runtime::Scope scope(*runtime);
        GameObject* go = runtime->scenes().Find(name);
        return go ? go->GetComponent<NavMeshAgent>() : nullptr;
    }
    const Logger& log() { return runtime->log(); }
    std::unique_ptr<Runtime> runtime;
    // Borrowed from the runtime above and not to be used after that runtime is gone.
    NavigationService* service = nullptr;
};

// The folder belongs to the fixture, so it outlives every NavRuntime declared in a test body and
// is removed only after they have shut down.
class NavigationServiceTest : public ::testing::Test {
  protected:
    test::TempDir cache_;
};

TEST_F(NavigationServiceTest, AgentWalksRoundTheWallAndStops) {
    NavRuntime r("walker", cache_.path());
    ASSERT_TRUE(r.Load("NavWall"));
    NavMeshAgent* agent = r.Agent("Walker");
    ASSERT_TRUE(agent);
    Runtime::Scope scope(*r.runtime);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.15f) << "placed on the floor";
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_TRUE(agent->hasPath());
    float travelled = 0;
    Vector3 last = agent->transform().position();
    int frames = 0;
    // At 60 ticks per second this allows 20 seconds of walking before the test gives up.
    for (; frames < 20 * 60; ++frames) {
        r.runtime->Tick(kDt);
        Vector3 p = agent->transform().position();
        travelled += Flat(p, last);
        last = p;
        // The wall reaches 0.2 from the centre in x and 6 in z. Adding 0.45 of clearance gives
        // 0.65 and 6.45, so the agent's centre must stay out of a box larger than the wall itself.
        ASSERT_FALSE(std::fabs(p.x) < 0.65f && std::fabs(p.z) < 6.45f)
            << "through the wall at frame " << frames;
        ASSERT_LE(agent->velocity().magnitude(), agent->speed + 1e-3f);
        // Standing still counts as arrival only after the first eleven frames, so an agent that
        // has not yet picked up speed does not end the loop.
        if (frames > 10 && agent->velocity() == Vector3{}) break;
    }
    EXPECT_LT(frames, 20 * 60) << "never stopped";
    // Together the two bounds place the agent between 0.2 and 0.5 from the goal: it must come
    // within the stopping distance but not run on to the goal itself.
    EXPECT_LE(Flat(agent->transform().position(), {5, 0, 0}), 0.5f + 1e-3f);
    EXPECT_GT(Flat(agent->transform().position(), {5, 0, 0}), 0.2f) << "stopped at the stopping distance";
    EXPECT_LE(agent->remainingDistance(), 0.5f + 1e-3f);
    // The direct line is 10 long, while rounding the wall takes at least 15.6. Stopping up to 0.5
    // early still leaves more than 15.
    EXPECT_GT(travelled, 15.0f) << "went round, not through";
    Vector3 facing = agent->transform().forward();
    Vector3 toGoal = Vector3(5, 0, 0) - agent->transform().position();
    // Only the heading matters, so the height difference is dropped before normalizing. A dot
    // product above 0.8 allows roughly 37 degrees of error.
    toGoal.y = 0;
    EXPECT_GT(Vector3::Dot(facing, toGoal.normalized()), 0.8f) << "turned along its last leg, to the goal";
    EXPECT_TRUE(r.log().Contains("Navigation, scene 'NavWall': navmesh of"));
}

// The scene's solid colliders make the mesh: the wall blocks, the trigger volume does not, the crate does.
TEST_F(NavigationServiceTest, MeshComesFromTheSceneColliders) {
    // Passing false leaves the service's default geometry source in place, which is what this test
    // is about.
    NavRuntime r("colliders", cache_.path(), false);
    ASSERT_TRUE(r.Load("NavColliders"));
    Runtime::Scope scope(*r.runtime);
    ASSERT_TRUE(r.service->mesh()) << r.service->lastReport().message;
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GE(path.corners.size(), 3u) << "round the wall";
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.5f, -5}, hit, 1.0f, 1)) << "inside the trigger volume";
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    // The floor directly below is returned with no sideways shift, so the trigger volume has cut
    // no hole in the mesh.
    EXPECT_LT(Flat(hit.position, {-5, 0, -5}), 0.01f);
    // The query starts near floor height with a reach of 3. Getting a point at height 1 shows that
    // the crate's top is nearer than any remaining floor.
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0.2f, 5}, hit, 3.0f, 1));
    EXPECT_NEAR(hit.position.y, 1.0f, 0.15f) << "no floor under the crate, only its top";
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 1, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial) << "a 1 m crate is too high to climb";

    NavMeshAgent* agent = r.Agent("Walker");
    // The null check comes first in the same condition, so a missing agent fails the assertion and
    // is never dereferenced.
    ASSERT_TRUE(agent && agent->SetDestination({5, 0, 0}));
    r.runtime->Run(10, kDt);
    EXPECT_LE(Flat(agent->transform().position(), {5, 0, 0}), 0.2f + 1e-3f);
}

TEST_F(NavigationServiceTest, SceneWithoutGeometryHasNoNavmeshAndSaysSo) {
    NavRuntime r("empty", cache_.path());
    ASSERT_TRUE(r.Load("NavEmpty"));
    Runtime::Scope scope(*r.runtime);
    NavMeshAgent* agent = r.Agent("Lost");
    ASSERT_TRUE(agent);
    EXPECT_EQ(r.service->mesh(), nullptr);
    EXPECT_TRUE(r.log().Contains("Navigation, scene 'NavEmpty' has no navmesh: no geometry"));
    // The message is already in the log after loading, before any call on the agent.
    EXPECT_EQ(r.log().CountContaining("NavMeshAgent 'Lost': scene 'NavEmpty' has no navmesh"), 1u);
    // Repeated requests and ticks must add no further message, which keeps a game that retries
    // every frame from flooding its log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
        r.runtime->Tick(kDt);
    }
    EXPECT_EQ(r.log().CountContaining("NavMeshAgent 'Lost'"), 1u) << "reported once, not every call";
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->Warp({0, 0, 0}));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    // The temporary folder is never created by the fixture, so finding it here would mean that the
    // service had written something.
    EXPECT_FALSE(std::filesystem::exists(cache_.path())) << "nothing cached for no geometry";
}

TEST_F(NavigationServiceTest, SecondLoadReadsTheCache) {
    NavRuntime first("first", cache_.path());
    ASSERT_TRUE(first.Load("NavWall"));
    EXPECT_FALSE(first.service->lastReport().fromCache);
    EXPECT_TRUE(first.log().Contains("built in"));

    // A separate runtime shares nothing with the first but the folder, so its hit has to come from
    // disk.
    NavRuntime second("second", cache_.path());
    ASSERT_TRUE(second.Load("NavWall"));
    EXPECT_TRUE(second.service->lastReport().fromCache);
    EXPECT_TRUE(second.log().Contains("read from the cache"));
    // The key follows from geometry and settings, so equal scenes must agree on it across
    // runtimes.
    EXPECT_EQ(second.service->lastReport().key, first.service->lastReport().key);

    ASSERT_TRUE(first.Load("NavWall"));  // the same scene again in the same runtime
    EXPECT_TRUE(first.service->lastReport().fromCache);
    // The geometry source returns the same floor and wall for both scenes, so the miss can come
    // only from the different settings.
    ASSERT_TRUE(first.Load("NavWide"));  // same geometry, wider agent: another mesh
    EXPECT_FALSE(first.service->lastReport().fromCache);
}

TEST_F(NavigationServiceTest, SceneSettingsShapeTheAgentAndBadValuesWarn) {
    NavRuntime r("wide", cache_.path());
    ASSERT_TRUE(r.Load("NavWide"));
    Runtime::Scope scope(*r.runtime);
    ASSERT_TRUE(r.service->mesh());
    EXPECT_FLOAT_EQ(r.service->mesh()->agentRadius(), 1.0f);
    EXPECT_FLOAT_EQ(r.service->mesh()->agentHeight(), 2.0f) << "the bad height kept its default";
    EXPECT_EQ(r.service->crowd()->maxAgents(), 4);
    EXPECT_TRUE(r.log().Contains("navigation.agentHeight: expected a number"));
    EXPECT_TRUE(r.log().Contains("navigation.agentSpeed: unknown key"));
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({9.9f, 0, 0}, hit, 2, 1));
    // The floor ends at x = 10 and a radius of 1 moves the mesh edge to 9, which is 0.9 from the
    // sampled point and within its reach of 2.
    EXPECT_NEAR(hit.position.x, 9.0f, 0.25f) << "the edge is eroded by the wider radius";

    // Crowd capacity: the fifth agent is refused, and says why.
    std::vector<NavMeshAgent*> agents;
    // The agents stand 3 apart along z, from -8 to 4, all on open floor. The fifth is therefore
    // refused for lack of room in the crowd and not because of its position.
    for (int i = 0; i < 5; ++i) {
        GameObject* go = r.runtime->CreateGameObject("Extra" + std::to_string(i));
        go->transform().SetPosition({-6.0f, 0, -8.0f + 3.0f * i});
        agents.push_back(go->AddComponent<NavMeshAgent>());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(agents[i]->isOnNavMesh()) << i;
    EXPECT_FALSE(agents[4]->isOnNavMesh());
    EXPECT_TRUE(r.log().Contains("NavMeshAgent 'Extra4': the crowd is full (4 agents)"));
    r.runtime->Destroy(agents[0]);
    // The tick lets the destruction take effect before the freed place is asked for.
    r.runtime->Tick(kDt);
    // A refused agent is not shut out for good: SetDestination tries again to put it in the crowd.
    EXPECT_TRUE(agents[4]->SetDestination({-6, 0, 8})) << "takes the freed place when asked to move";
}

TEST_F(NavigationServiceTest, AgentsComeAndGoWithTheirObjects) {
    NavRuntime r("lifecycle", cache_.path());
    ASSERT_TRUE(r.Load("NavWall"));
    Runtime::Scope scope(*r.runtime);
    Crowd* crowd = r.service->crowd();
    ASSERT_TRUE(crowd);
    // The one agent is the scene's own Walker, and later counts build on it.
    EXPECT_EQ(crowd->agentCount(), 1);

    GameObject* go = r.runtime->CreateGameObject("Late");
    go->transform().SetPosition({-3, 1, 5});
    auto* late = go->AddComponent<NavMeshAgent>();
    EXPECT_TRUE(late->isOnNavMesh()) << "placed at once in a loaded scene";
    EXPECT_EQ(crowd->agentCount(), 2);
    go->SetActive(false);
    // Deactivating removes the agent at once, with no tick in between, and activating it again
    // below puts it back just as directly.
    EXPECT_FALSE(late->isOnNavMesh());
    EXPECT_EQ(crowd->agentCount(), 1);
    EXPECT_FALSE(late->SetDestination({3, 0, 5}));
    EXPECT_TRUE(r.log().Contains("NavMeshAgent 'Late': SetDestination needs an active and enabled agent"));
    go->SetActive(true);
    EXPECT_TRUE(late->isOnNavMesh());
    r.runtime->Destroy(go);
    // Unlike deactivation, destruction is checked only after a tick.
    r.runtime->Tick(kDt);
    EXPECT_EQ(crowd->agentCount(), 1);

    GameObject* far = r.runtime->CreateGameObject("Far");
    // The floor ends at x = 10, so this object starts about 30 away from the nearest mesh.
    far->transform().SetPosition({40, 0, 0});
    auto* off = far->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(off->isOnNavMesh());
    EXPECT_TRUE(r.log().Contains("NavMeshAgent 'Far': no navmesh within reach of"));
    // Warp also works for an agent that was never placed, and moves its object to the new spot.
    EXPECT_TRUE(off->Warp({8, 0, 8})) << "a warp onto the mesh places it";
    EXPECT_TRUE(off->isOnNavMesh());
    EXPECT_LT(Flat(far->transform().position(), {8, 0, 8}), 0.01f);
}

TEST_F(NavigationServiceTest, OutsideMovesAreFollowedAndStopHolds) {
    NavRuntime r("moves", cache_.path());
    ASSERT_TRUE(r.Load("NavWall"));
    Runtime::Scope scope(*r.runtime);
    NavMeshAgent* agent = r.Agent("Walker");
    ASSERT_TRUE(agent->SetDestination({-5, 0, 8}));
    r.runtime->Run(0.5f, kDt);
    // Written straight to the transform without telling the agent. The next tick has to take this
    // position over, or the agent would jump back to where it was walking.
    agent->transform().SetPosition({-8, 0, -8});  // a teleport by game code
    r.runtime->Tick(kDt);
    // The margin leaves room for the short step the agent may take during that one tick.
    EXPECT_LT(Flat(agent->transform().position(), {-8, 0, -8}), 0.2f) << "continues from where it was put";
    EXPECT_TRUE(agent->hasPath()) << "and keeps its destination";
    agent->SetIsStopped(true);
    r.runtime->Run(0.5f, kDt);  // brakes
    // Recorded only after the braking time, so the second run measures whether the agent stays put
    // and not how far it slides.
    Vector3 held = agent->transform().position();
    r.runtime->Run(0.5f, kDt);
    EXPECT_LT(Flat(agent->transform().position(), held), 1e-3f);
    // No new destination is given, so arriving below proves that the old one survived both the
    // teleport and the stop.
    agent->SetIsStopped(false);
    r.runtime->Run(8, kDt);
    EXPECT_LT(Flat(agent->transform().position(), {-5, 0, 8}), 0.5f + 1e-3f);
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavigationServiceTest, TwoRuntimesNeverShareNavigation) {
    // Both runtimes use the same cache folder on purpose: files may be shared, live state may not.
    NavRuntime a("a", cache_.path()), b("b", cache_.path());
    ASSERT_TRUE(a.Load("NavWall"));
    ASSERT_TRUE(b.Load("NavWall"));
    EXPECT_NE(a.service, b.service);
    NavMeshAgent* walkerA = a.Agent("Walker");
    NavMeshAgent* walkerB = b.Agent("Walker");
    {
        // Each scope sits in its own block, so the first closes before the other runtime becomes
        // current.
        Runtime::Scope scope(*a.runtime);
        ASSERT_TRUE(walkerA->SetDestination({-5, 0, 8}));
    }
    {
        Runtime::Scope scope(*b.runtime);
        ASSERT_TRUE(walkerB->SetDestination({-5, 0, -8}));
        // Added to the second runtime only, so agent counts of 1 and 2 show that the crowds are
        // separate.
        GameObject* extra = b.runtime->CreateGameObject("Extra");
        extra->AddComponent<NavMeshAgent>();
    }
    // Ticks alternate for six seconds of game time, with no scope held open. The walkers head for
    // opposite ends in z, so mixed-up state would send one of them to the wrong place.
    for (int i = 0; i < 6 * 60; ++i) {
        a.runtime->Tick(kDt);
        b.runtime->Tick(kDt);
    }
    EXPECT_EQ(a.service->crowd()->agentCount(), 1);
    EXPECT_EQ(b.service->crowd()->agentCount(), 2);
    EXPECT_LT(Flat(walkerA->transform().position(), {-5, 0, 8}), 0.6f);
    EXPECT_LT(Flat(walkerB->transform().position(), {-5, 0, -8}), 0.6f);
}

TEST(NavigationCache, DefaultFolderFollowsTheEnvironment) {
    ASSERT_EQ(setenv("KORA_NAV_CACHE", "/tmp/kora-nav-elsewhere", 1), 0);
    EXPECT_EQ(NavigationService::DefaultCacheDirectory(), "/tmp/kora-nav-elsewhere");
    // Reached even if the check above fails, since EXPECT does not leave the test, and needed so
    // that the rest sees the fallback.
    unsetenv("KORA_NAV_CACHE");
    RuntimeOptions o;
    o.consoleLog = false;
    Runtime runtime(o);
    // The override was read without a runtime, but the fallback is built on the application's data
    // path and is read here with one in scope.
    Runtime::Scope scope(runtime);
    EXPECT_EQ(std::filesystem::path(NavigationService::DefaultCacheDirectory()),
              std::filesystem::path(Application::persistentDataPath()) / "navmesh");
}

TEST(NavSceneSettings, ReadsKnownKeysAndReportsTheRest) {
    std::vector<std::string> warnings;
    // The gravity key lies outside the navigation section and must pass without a warning: only
    // keys inside that section are judged.
    auto s =
        ReadNavSceneSettings(nlohmann::json::parse(R"({"gravity": -9.8, "navigation": {"agentRadius": 0.3,
        "agentHeight": 1.8, "agentClimb": 0.25, "agentSlope": 40, "cellSize": 0.15, "cellHeight": 0.05,
        "maxAgents": 16}})"),
                             warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FLOAT_EQ(s.build.agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(s.build.agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(s.build.agentMaxClimb, 0.25f);
    EXPECT_FLOAT_EQ(s.build.agentMaxSlope, 40.0f);
    EXPECT_FLOAT_EQ(s.build.cellSize, 0.15f);
    EXPECT_FLOAT_EQ(s.build.cellHeight, 0.05f);
    EXPECT_EQ(s.maxAgents, 16);

    // The agent limits fail for three reasons: 0 is too small, 2.5 is not whole and 100000 is too
    // large.
    struct Case {
        const char* json;
        const char* warning;
    } cases[] = {
        {R"({"navigation": 3})", "navigation: expected an object"},
        {R"({"navigation": {"agentRadius": "big"}})", "navigation.agentRadius: expected a number"},
        {R"({"navigation": {"maxAgents": 0}})", "navigation.maxAgents: expected a whole number"},
        {R"({"navigation": {"maxAgents": 2.5}})", "navigation.maxAgents: expected a whole number"},
        {R"({"navigation": {"maxAgents": 100000}})", "navigation.maxAgents: expected a whole number"},
        {R"({"navigation": {"radius": 1}})", "navigation.radius: unknown key"},
    };
    for (const Case& c : cases) {
        // The reader is handed the same list each time, so it is emptied to make the count of one
        // belong to this case.
        warnings.clear();
        auto d = ReadNavSceneSettings(nlohmann::json::parse(c.json), warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.json;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // A rejected value leaves the default in place; it is neither clamped nor partly applied.
        EXPECT_FLOAT_EQ(d.build.agentRadius, NavBuildSettings{}.agentRadius) << c.json;
        EXPECT_EQ(d.maxAgents, NavSceneSettings{}.maxAgents) << c.json;
    }
    warnings.clear();
    // Settings with no navigation section at all are normal and give no warning.
    ReadNavSceneSettings(nlohmann::json::object(), warnings);
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace kora::nav
