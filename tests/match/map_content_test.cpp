#include <gtest/gtest.h>

#include "match/spawn_point.h"
#include "match_cluster.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/navigation_service.h"

namespace kora::test {
namespace {

// The first map is playable: every spawn point stands on the navmesh and the two team areas are connected, so
// players and (later) bots can reach each other.
TEST(HarborMap, SpawnPointsAreOnTheNavmeshAndConnected) {
    MatchCluster c(1);
    c.LoadMap(0);
    Runtime::Scope scope(c.runtime(0));
    auto& nav = c.runtime(0).Service<nav::NavigationService>();
    nav.SetCacheDirectory("");
    ASSERT_NE(nav.mesh(), nullptr);
    const auto points = FindObjectsOfType<gx_SpawnPoint>();
    ASSERT_EQ(points.size(), 8u);
    int delta = 0, recon = 0;
    Vector3 deltaAt, reconAt;
    for (gx_SpawnPoint* p : points) {
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(p->transform().position(), hit, 1.0f, NavMesh::AllAreas))
            << p->gameObject().name();
        if (p->m_Team == Team::Delta) ++delta, deltaAt = hit.position;
        if (p->m_Team == Team::Recon) ++recon, reconAt = hit.position;
    }
    EXPECT_EQ(delta, 3);
    EXPECT_EQ(recon, 3);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(deltaAt, reconAt, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

}  // namespace
}  // namespace kora::test
