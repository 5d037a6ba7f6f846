// Navigation on the shared test map (content/scenes/PhysicsTestMap.json), built from its colliders.

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_service.h"
#include "temp_dir.h"

namespace kora::nav {
namespace {

// Ground-plane distance, leaving out the small height error of the mesh.
float Flat(Vector3 a, Vector3 b) {
    return Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

class TestMapNavigation : public ::testing::Test {
  protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can use the mesh
    // without checking it again. No geometry source is set, so the mesh comes from the scene's
    // colliders.
    void SetUp() override {
        RuntimeOptions o;
        o.name = "map";
        o.consoleLog = false;
        o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
        runtime_ = std::make_unique<Runtime>(o);
        Runtime::Scope scope(*runtime_);
        service_ = &runtime_->Service<NavigationService>();
        // Has to come before the load, which already reads and writes the cache.
        service_->SetCacheDirectory(cache_.path().string());
        ASSERT_TRUE(runtime_->scenes().LoadSceneNow("PhysicsTestMap"));
        ASSERT_TRUE(service_->mesh()) << service_->lastReport().message;
    }
    // Declared before the runtime and so destroyed after it: the folder is removed only once the
    // runtime has shut down.
    test::TempDir cache_;
    std::unique_ptr<Runtime> runtime_;
    NavigationService* service_ = nullptr;
};

TEST_F(TestMapNavigation, ReachesWhatTheMapConnects) {
    Runtime::Scope scope(*runtime_);
    EXPECT_FLOAT_EQ(service_->mesh()->agentRadius(), 0.4f) << "from the scene's settings";
    struct Case {
        const char* name;
        Vector3 from, to;
        NavMeshPathStatus status;
        float minLength;
    } cases[] = {
        {"round the wall",
         {3, 0, 0},
         {9, 0, 0},
         NavMeshPathStatus::PathComplete,
         2 * std::sqrt(9.0f + 16.0f)},
        {"up the stairs", {2, 0, -2}, {5, 1.2f, -6}, NavMeshPathStatus::PathComplete, 3},
        {"up the ramp", {-12, 0, -12}, {-3.3f, 3, -12}, NavMeshPathStatus::PathComplete, 8},
        {"across the gap", {0, 0, 0}, {0, 0, 16}, NavMeshPathStatus::PathPartial, 9},
    };
    // The minimum lengths rule out shortcuts. Round the wall the straight line is 6, but the path
    // must exceed 2 * sqrt(9 + 16) = 10.
    for (const Case& c : cases) {
        NavMeshPath path;
        // The gap case also returns true, since a path that stops short still counts as found.
        EXPECT_TRUE(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path)) << c.name;
        EXPECT_EQ(path.status, c.status) << c.name;
        float length = 0;
        for (size_t i = 1; i < path.corners.size(); ++i)
            length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
        EXPECT_GT(length, c.minLength) << c.name;
    }
    NavMeshPath gap;
    NavMesh::CalculatePath({0, 0, 0}, {0, 0, 16}, NavMesh::AllAreas, gap);
    ASSERT_FALSE(gap.corners.empty());
    // With the bound below, this puts the last corner between z = 9 and z = 10, well short of the
    // goal at 16.
    EXPECT_LT(gap.corners.back().z, 10.0f) << "stops at the near edge of the pit";
    EXPECT_GT(gap.corners.back().z, 9.0f);
}

TEST_F(TestMapNavigation, SamplesTheFloorNotTheLooseCrate) {
    Runtime::Scope scope(*runtime_);
    NavMeshHit hit;
    // The point is 1.2 above the floor, inside the reach of 2, and the result must lie straight
    // below it.
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1.2f, 1}, hit, 2, 1));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_LT(Flat(hit.position, {1, 0, 1}), 0.01f);
    // The loose crate has a rigid body: it moves, so it is no part of the mesh.
    ASSERT_TRUE(NavMesh::SamplePosition({-3, 0.3f, 6}, hit, 1, 1));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    // No sideways shift means that the floor under the crate was not cut out of the mesh.
    EXPECT_LT(Flat(hit.position, {-3, 0, 6}), 0.01f);
    // The ladder is a trigger volume: the floor under it stays walkable.
    ASSERT_TRUE(NavMesh::SamplePosition({10, 0.2f, -6.8f}, hit, 1, 1));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
}

TEST_F(TestMapNavigation, AgentsWalkAndTheCacheServesTheNextLoad) {
    Runtime::Scope scope(*runtime_);
    // The folder is new for each test, so the load in SetUp had nothing to read and must have
    // built the mesh.
    EXPECT_FALSE(service_->lastReport().fromCache);
    GameObject* go = runtime_->CreateGameObject("Bot");
    go->transform().SetPosition({3, 0, 0});
    auto* agent = go->AddComponent<NavMeshAgent>();
    // Set before the walk begins; the final check allows exactly this distance plus a small
    // rounding margin.
    agent->stoppingDistance = 1;
    ASSERT_TRUE(agent->SetDestination({9, 0, 0}));
    runtime_->Run(10, 1.0f / 60.0f);
    EXPECT_LE(Flat(go->transform().position(), {9, 0, 0}), 1.0f + 1e-3f);

    // The same scene gives the same geometry and settings, so this second load finds the mesh
    // stored by the first.
    ASSERT_TRUE(runtime_->scenes().LoadSceneNow("PhysicsTestMap"));
    EXPECT_TRUE(service_->lastReport().fromCache);
    EXPECT_TRUE(runtime_->log().Contains("read from the cache"));
}

}  // namespace
}  // namespace kora::nav
