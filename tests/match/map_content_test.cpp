#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/object_pooling.h"
#include "match/spawn_point.h"
#include "match_cluster.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/navigation_service.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace kora::test {
namespace {

// The catalogue's maps, read from the game's own content.
std::vector<SceneInfo> CatalogueMaps() {
    MatchCluster c(1);
    return c.With(0, [] {
        gx_GameData* data = gx_GameData::Instance();
        return data != nullptr ? data->AllScenes : std::vector<SceneInfo>{};
    });
}

// Every map the catalogue offers has a scene that loads without an error and carries what a match needs: the
// dispatcher, the HUD, the result screen and the match object with its overview camera.
TEST(MapContent, EveryCatalogueMapHasASceneWithTheMatchObject) {
    const std::vector<SceneInfo> maps = CatalogueMaps();
    ASSERT_GE(maps.size(), 2u);
    for (const SceneInfo& map : maps) {
        SCOPED_TRACE(map.RealSceneName);
        MatchCluster c(1);
        EXPECT_TRUE(c.runtime(0).content().Exists(map.m_Scene)) << map.m_Scene;
        ASSERT_TRUE(c.With(0, [&] { return c.runtime(0).scenes().LoadSceneNow(map.RealSceneName); }));
        EXPECT_EQ(c.ActiveScene(0), map.RealSceneName);
        EXPECT_EQ(c.LogCount(0, "[error]"), 0u);
        gx_GameManager* gm = c.Get<gx_GameManager>(0);
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->m_RoomCamera);
        EXPECT_NE(c.Get<gx_RoundTime>(0), nullptr);
        EXPECT_NE(c.Get<gx_RoomSettings>(0), nullptr);
        EXPECT_NE(c.Get<gx_RoomMenu>(0), nullptr);
        EXPECT_NE(c.Get<gx_GameFinish>(0), nullptr);
        gx_UIReferences* hud = c.Get<gx_UIReferences>(0);
        ASSERT_NE(hud, nullptr);
        EXPECT_TRUE(hud->TimeText && hud->Team1ScoreText && hud->Team2ScoreText && hud->FFAScoreText &&
                    hud->WaitingPlayersText && hud->FinalUI && hud->FinalWinnerText && hud->FinalCountText);
        // What shots and deaths need on every map: the pool's keys, and bodies that never block the living.
        gx_ObjectPooling* pool = c.Get<gx_ObjectPooling>(0);
        ASSERT_NE(pool, nullptr) << map.RealSceneName;
        for (const char* key :
             {"bullet", "blood", "deathicon", "decal", "decalw", "decalc", "decalm", "decals", "decalwt"}) {
            bool found = false;
            for (const auto& entry : pool->PoolObjectList)
                found = found || entry.Name == key;
            EXPECT_TRUE(found) << map.RealSceneName << " pools no " << key;
        }
        c.With(0, [&] {
            EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"),
                                                         LayerMask::NameToLayer("Ragdoll")))
                << map.RealSceneName;
            return 0;
        });
    }
}

// Every map is playable: each team has spawn points, every spawn point stands on the navmesh and every one is
// reachable from every other, so players and (later) bots of both teams can reach each other.
TEST(MapNavigation, SpawnPointsOfEveryTeamAreOnTheNavmeshAndConnected) {
    for (const SceneInfo& map : CatalogueMaps()) {
        SCOPED_TRACE(map.RealSceneName);
        MatchCluster c(1);
        c.LoadMap(0, map.RealSceneName);
        Runtime::Scope scope(c.runtime(0));
        auto& nav = c.runtime(0).Service<nav::NavigationService>();
        nav.SetCacheDirectory("");
        ASSERT_NE(nav.mesh(), nullptr);
        int delta = 0, recon = 0, all = 0;
        std::vector<Vector3> onMesh;
        for (gx_SpawnPoint* p : FindObjectsOfType<gx_SpawnPoint>()) {
            NavMeshHit hit;
            const bool found =
                NavMesh::SamplePosition(p->transform().position(), hit, 1.0f, NavMesh::AllAreas);
            EXPECT_TRUE(found) << p->gameObject().name();
            if (found) onMesh.push_back(hit.position);
            delta += p->m_Team == Team::Delta;
            recon += p->m_Team == Team::Recon;
            all += p->m_Team == Team::All;
        }
        EXPECT_GE(delta, 1);
        EXPECT_GE(recon, 1);
        EXPECT_GE(all, 1);
        ASSERT_FALSE(onMesh.empty());
        for (size_t i = 1; i < onMesh.size(); ++i) {
            NavMeshPath path;
            EXPECT_TRUE(NavMesh::CalculatePath(onMesh[0], onMesh[i], NavMesh::AllAreas, path) &&
                        path.status == NavMeshPathStatus::PathComplete)
                << "no path from spawn 0 to spawn " << i;
        }
    }
}

// Harbor's dock carries floor patches the footsteps tell apart: a body standing on each reads its surface
// tag.
TEST(MapContent, HarborHasAMetalAndAWaterFloorPatchOnTheDock) {
    MatchCluster c(1);
    c.LoadMap(0, "Harbor");
    Runtime::Scope scope(c.runtime(0));
    for (const char* tag : {"Metal", "Water"}) {
        bool found = false;
        for (Collider* collider : FindObjectsOfType<Collider>()) {
            const GameObject& patch = collider->gameObject();
            if (!patch.CompareTag(tag) || collider->isTrigger) continue;
            const Vector3 top = patch.transform().position() + Vector3(0, 0.5f, 0);
            RaycastHit hit;
            // Ground level, and the first thing under a foot there.
            found = found || (patch.transform().position().y < 0.1f &&
                              Physics::Raycast(top, Vector3::down, hit, 1) && hit.collider() == collider);
        }
        EXPECT_TRUE(found) << "no " << tag << " floor patch";
    }
}

}  // namespace
}  // namespace kora::test
