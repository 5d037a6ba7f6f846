/*
 * Walks crowd agents over small meshes and checks where they end up, how they stop and which input
 * they refuse. Each test calls Use once, which builds a mesh from test geometry, loads it and
 * makes the crowd on it. The test then adds agents, sets goals and steps Update, normally by kDt,
 * reading position, velocity and remaining distance between steps. Ids returned by AddAgent tie
 * these calls together, and -1 means that no agent was made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/nav/crowd.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_data.h"
#include "test_maps.h"

namespace kora::nav {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The mesh surface sits up to a cell height above the geometry, so goals are compared on the ground plane.
float Flat(Vector3 a, Vector3 b) {
    return Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

class CrowdTest : public ::testing::Test {
  protected:
    // Must run before anything touches crowd_, which is null until then. The crowd has room for 8
    // agents, the number CapacityAndSlotReuse fills up.
    void Use(const NavGeometry& g) {
        NavBuildResult r = NavMeshBuilder::Build(g, {});
        ASSERT_TRUE(r.built()) << r.error;
        std::string error;
        mesh_ = NavMeshData::Load(r.data, error);
        ASSERT_TRUE(mesh_) << error;
        crowd_ = std::make_unique<Crowd>(*mesh_, 8);
    }
    // Steps until the agent stops with a path or `seconds` pass; returns the frames stepped.
    int RunUntilArrived(int id, float seconds) {
        int frames = 0;
        for (; frames < static_cast<int>(seconds / kDt); ++frames) {
            crowd_->Update(kDt);
            // Both conditions are needed: an agent inside the limit may still be coasting, and one
            // at rest may not have set off yet. Running out of time is no failure here, so callers
            // check the final position themselves.
            if (crowd_->remainingDistance(id) <= Mathf::Max(stopping_, Crowd::kArriveDistance) &&
                crowd_->velocity(id).sqrMagnitude() == 0.0f)
                break;
        }
        return frames;
    }
    // Declared before crowd_ because members are destroyed in reverse order: the crowd, made from
    // *mesh_, goes first.
    std::unique_ptr<NavMeshData> mesh_;
    std::unique_ptr<Crowd> crowd_;
    // Has to equal the stoppingDistance given to the agent under test, or RunUntilArrived waits
    // for the wrong limit. It stays 0 for agents with default parameters.
    float stopping_ = 0.0f;
};

TEST_F(CrowdTest, AgentWalksAroundTheWallToTheGoal) {
    Use(test::FloorWithWall());
    int id = crowd_->AddAgent({-5, 0.5f, 0}, {});
    ASSERT_GE(id, 0);
    EXPECT_NEAR(crowd_->position(id).y, 0.0f, 0.15f) << "placed on the floor";
    ASSERT_TRUE(crowd_->SetDestination(id, {5, 0, 0}));
    EXPECT_TRUE(crowd_->hasPath(id));
    EXPECT_EQ(crowd_->pathStatus(id), NavMeshPathStatus::PathComplete);
    // The straight line is 10 long. Round a wall that reaches 6 to each side, the way is at least
    // 2 * sqrt(5 * 5 + 6 * 6), about 15.6.
    EXPECT_GT(crowd_->remainingDistance(id), 15.0f) << "the way round, not the straight line";
    for (int f = 0; f < 20 * 60; ++f) {
        crowd_->Update(kDt);
        Vector3 p = crowd_->position(id);
        // The wall reaches 0.2 in x and 6 in z from the origin, and the agent's centre must stay a
        // further 0.45 away, just under its radius of 0.5 to leave some tolerance.
        ASSERT_FALSE(std::fabs(p.x) < 0.2f + 0.45f && std::fabs(p.z) < 6.0f + 0.45f)
            << "frame " << f << ": inside the wall at " << p.x << "," << p.z;
        if (crowd_->velocity(id).sqrMagnitude() == 0.0f && crowd_->remainingDistance(id) < 0.1f) break;
    }
    EXPECT_LT(Flat(crowd_->position(id), {5, 0, 0}), Crowd::kArriveDistance + 1e-3f);
    EXPECT_TRUE(crowd_->hasPath(id));
    EXPECT_EQ(crowd_->velocity(id), Vector3{});
}

TEST_F(CrowdTest, StopsWithinTheStoppingDistanceWithoutCoasting) {
    Use(test::OpenFloor());
    for (float stopping : {0.0f, 1.0f, 3.0f}) {
        stopping_ = stopping;
        AgentParams params;
        params.stoppingDistance = stopping;
        params.speed = 6.0f;
        // Braking from speed 6 at 6 takes 6 * 6 / (2 * 6) = 3 units. An agent that began to brake
        // only at the stopping distance would therefore end well inside it.
        params.acceleration = 6.0f;
        int id = crowd_->AddAgent({-8, 0, -1}, params);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, -1}));
        RunUntilArrived(id, 15);
        float d = Flat(crowd_->position(id), {8, 0, -1});
        EXPECT_LE(d, Mathf::Max(stopping, Crowd::kArriveDistance) + 1e-3f) << "stopping " << stopping;
        // For a stopping distance of 3 the agent must rest more than 2.7 from the goal. For 0 the
        // bound is negative and holds anyway, so it tells something only for 1 and 3.
        EXPECT_GT(d, stopping - 0.3f) << "stopping " << stopping << ": braked late and ran on";
        EXPECT_EQ(crowd_->velocity(id), Vector3{}) << "stopping " << stopping;
        for (int f = 0; f < 60; ++f)
            crowd_->Update(kDt);
        EXPECT_NEAR(Flat(crowd_->position(id), {8, 0, -1}), d, 1e-3f) << "stays stopped";
        // The next pass starts and ends at the same points, and an agent left resting near the
        // goal would be in its way.
        crowd_->RemoveAgent(id);
    }
}

TEST_F(CrowdTest, RemainingDistanceFallsOnAnOpenFloor) {
    Use(test::OpenFloor());
    int id = crowd_->AddAgent({-7, 0, 3}, {});
    ASSERT_TRUE(crowd_->SetDestination(id, {6, 0, -4}));
    float previous = crowd_->remainingDistance(id);
    // Nothing stands between the points, so the path is the straight line: sqrt(13 * 13 + 7 * 7),
    // about 14.8.
    EXPECT_NEAR(previous, Vector3::Distance({-7, 0, 3}, {6, 0, -4}), 0.2f);
    int falls = 0;
    for (int f = 0; f < 10 * 60; ++f) {
        crowd_->Update(kDt);
        float now = crowd_->remainingDistance(id);
        ASSERT_LE(now, previous + 1e-4f) << "frame " << f;
        // Counts the frames with a real decrease. Without this count an agent that never moved
        // would pass the check above, which only forbids a rise.
        falls += now < previous;
        previous = now;
    }
    EXPECT_GT(falls, 100);
    EXPECT_LE(previous, Crowd::kArriveDistance);
}

// A path longer than an agent's corridor is followed to its end: the crowd replans the rest on the way.
TEST_F(CrowdTest, LongPathIsWalkedToTheEnd) {
    Use(test::LongSlalom());
    AgentParams fast;
    fast.speed = 8;
    fast.acceleration = 20;
    int id = crowd_->AddAgent({-145, 0, 0}, fast);
    ASSERT_TRUE(crowd_->SetDestination(id, {145, 0, 0}));
    // Read before the first step: the status and the distance must describe the whole way, not
    // just the part that fits the corridor. The ends are 290 apart in a straight line, and the
    // slalom adds to that.
    EXPECT_EQ(crowd_->pathStatus(id), NavMeshPathStatus::PathComplete);
    EXPECT_GT(crowd_->remainingDistance(id), 290.0f);
    RunUntilArrived(id, 120);
    EXPECT_LT(Flat(crowd_->position(id), {145, 0, 0}), Crowd::kArriveDistance + 1e-3f);
}

TEST_F(CrowdTest, UnreachableAndOffMeshGoals) {
    Use(test::TwoFloorsWithGap());
    int id = crowd_->AddAgent({-5, 0, 0}, {});
    ASSERT_GE(id, 0);
    // The goal lies on the mesh, only on the other floor, so it is accepted and the path leads to
    // the nearest place the agent can reach.
    ASSERT_TRUE(crowd_->SetDestination(id, {5, 0, 0}));
    EXPECT_EQ(crowd_->pathStatus(id), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(crowd_->hasPath(id));
    RunUntilArrived(id, 10);
    EXPECT_LT(crowd_->position(id).x, -0.9f) << "stays on its own floor";
    EXPECT_GT(crowd_->position(id).x, -2.0f) << "and gets as near as it can";

    // A goal with no mesh near it is refused, and the refusal also drops the partial path the
    // agent had until now.
    EXPECT_FALSE(crowd_->SetDestination(id, {5, 40, 0}));
    EXPECT_EQ(crowd_->pathStatus(id), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(crowd_->hasPath(id));
    EXPECT_EQ(crowd_->AddAgent({-5, 30, 0}, {}), -1) << "nothing walkable within reach";
    EXPECT_FALSE(crowd_->SetDestination(id + 1, {-3, 0, 0})) << "unknown agent";
}

// Non-finite input from game code is refused rather than spread into positions.
TEST_F(CrowdTest, NonFiniteInputIsRefused) {
    Use(test::OpenFloor());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(crowd_->AddAgent({nan, 0, 0}, {}), -1);
    // Bad parameters do not keep the agent from being added, unlike a bad position. It can take a
    // path but has no speed to follow it.
    AgentParams bad;
    bad.speed = nan;
    bad.acceleration = inf;
    bad.stoppingDistance = -3;
    int id = crowd_->AddAgent({-5, 0, 0}, bad);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(crowd_->SetDestination(id, {inf, 0, 0}));
    EXPECT_EQ(crowd_->pathStatus(id), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(crowd_->Warp(id, {0, nan, 0}));
    ASSERT_TRUE(crowd_->SetDestination(id, {5, 0, 0}));
    // Steps of infinite or NaN length come between valid ones and must leave nothing behind in the
    // agent's state.
    crowd_->Update(inf);
    crowd_->Update(nan);
    for (int f = 0; f < 30; ++f)
        crowd_->Update(kDt);
    EXPECT_TRUE(std::isfinite(crowd_->position(id).x));
    EXPECT_LT(Flat(crowd_->position(id), {-5, 0, 0}), 1e-3f) << "a NaN speed counts as 0";
    NavMeshPath path;
    // The mesh query is called directly here, once with a bad start and once with a bad end, as it
    // can be used without a crowd.
    EXPECT_FALSE(mesh_->CalculatePath({nan, 0, 0}, {5, 0, 0}, -1, path));
    EXPECT_FALSE(mesh_->CalculatePath({0, 0, 0}, {5, inf, 0}, -1, path));
}

TEST_F(CrowdTest, StoppedAgentHoldsAndResumes) {
    Use(test::OpenFloor());
    AgentParams params;
    params.stopped = true;
    int id = crowd_->AddAgent({-5, 0, 0}, params);
    ASSERT_TRUE(crowd_->SetDestination(id, {5, 0, 0}));
    const Vector3 start = crowd_->position(id);
    for (int f = 0; f < 60; ++f)
        crowd_->Update(kDt);
    EXPECT_LT(Vector3::Distance(crowd_->position(id), start), 1e-3f);
    // Stopping keeps the path, so clearing the flag is enough to walk on without a new
    // SetDestination.
    EXPECT_TRUE(crowd_->hasPath(id));
    params.stopped = false;
    crowd_->SetParams(id, params);
    for (int f = 0; f < 60; ++f)
        crowd_->Update(kDt);
    EXPECT_GT(crowd_->position(id).x, -4.0f);
    float speed = crowd_->velocity(id).magnitude();
    EXPECT_GT(speed, 1.0f);
    EXPECT_LE(speed, params.speed + 1e-3f);
}

TEST_F(CrowdTest, WarpAndResetDropThePath) {
    Use(test::OpenFloor());
    int id = crowd_->AddAgent({-5, 0, 0}, {});
    ASSERT_TRUE(crowd_->SetDestination(id, {5, 0, 0}));
    for (int f = 0; f < 30; ++f)
        crowd_->Update(kDt);
    // The point is 1 above the floor, within reach of the mesh, so the warp succeeds. Flat then
    // leaves the height out of the comparison.
    ASSERT_TRUE(crowd_->Warp(id, {2, 1, 7}));
    EXPECT_LT(Flat(crowd_->position(id), {2, 0, 7}), 0.01f);
    EXPECT_FALSE(crowd_->hasPath(id));
    EXPECT_EQ(crowd_->velocity(id), Vector3{});
    for (int f = 0; f < 30; ++f)
        crowd_->Update(kDt);
    EXPECT_LT(Flat(crowd_->position(id), {2, 0, 7}), 0.01f) << "no path, no motion";
    // A refused warp must leave the agent where it was, not halfway or at the origin.
    EXPECT_FALSE(crowd_->Warp(id, {50, 0, 0})) << "off the mesh";
    EXPECT_LT(Flat(crowd_->position(id), {2, 0, 7}), 0.01f);

    ASSERT_TRUE(crowd_->SetDestination(id, {-5, 0, 0}));
    crowd_->ResetPath(id);
    EXPECT_FALSE(crowd_->hasPath(id));
    // No path reads as distance 0, the same as having arrived, so callers need hasPath to tell the
    // two apart.
    EXPECT_EQ(crowd_->remainingDistance(id), 0.0f);
    Vector3 before = crowd_->position(id);
    for (int f = 0; f < 60; ++f)
        crowd_->Update(kDt);
    EXPECT_LT(Vector3::Distance(crowd_->position(id), before), 0.2f);
}

TEST_F(CrowdTest, CapacityAndSlotReuse) {
    Use(test::OpenFloor());
    std::vector<int> ids;
    for (int i = 0; i < crowd_->maxAgents(); ++i) {
        // Eight agents at x = -8, -6 and so on up to 6: 2 apart, so that bodies of radius 0.5 do
        // not touch.
        ids.push_back(crowd_->AddAgent({-8.0f + 2.0f * i, 0, 0}, {}));
        ASSERT_GE(ids.back(), 0);
    }
    EXPECT_EQ(crowd_->AddAgent({0, 0, 5}, {}), -1) << "full";
    // A freed id is handed out again, so an id kept after RemoveAgent may later name a different
    // agent.
    crowd_->RemoveAgent(ids[3]);
    EXPECT_FALSE(crowd_->valid(ids[3]));
    int again = crowd_->AddAgent({0, 0, 5}, {});
    EXPECT_EQ(again, ids[3]);
    EXPECT_FALSE(crowd_->hasPath(again)) << "a reused slot starts clean";
    EXPECT_EQ(crowd_->agentCount(), crowd_->maxAgents());
}

// Agents walking at each other get past without passing through one another.
TEST_F(CrowdTest, AgentsKeepApart) {
    Use(test::OpenFloor());
    int a = crowd_->AddAgent({-6, 0, 0}, {});
    // The 0.1 in z keeps the two from meeting exactly head on.
    int b = crowd_->AddAgent({6, 0, 0.1f}, {});
    ASSERT_TRUE(crowd_->SetDestination(a, {6, 0, 0}));
    ASSERT_TRUE(crowd_->SetDestination(b, {-6, 0, 0}));
    float closest = 100;
    for (int f = 0; f < 8 * 60; ++f) {
        crowd_->Update(kDt);
        closest = Mathf::Min(closest, Vector3::Distance(crowd_->position(a), crowd_->position(b)));
    }
    // Two radii of 0.5 touch at a centre distance of 1, so the bound lets them overlap by less
    // than 0.3 while they squeeze past.
    EXPECT_GT(closest, 0.7f) << "radius 0.5 each";
    EXPECT_LT(Vector3::Distance(crowd_->position(a), {6, 0, 0}), 0.5f);
    EXPECT_LT(Vector3::Distance(crowd_->position(b), {-6, 0, 0}), 0.5f);
}

}  // namespace
}  // namespace kora::nav
