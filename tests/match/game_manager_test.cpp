/*
 * Runs the game managers of one to three simulated clients in one process and checks how spawning,
 * match state, actor lookup and camera choice behave on the acting client and on its peers. A test
 * starts a MatchCluster with StartAll, acts for one client inside c.With, and calls Step or
 * StepSeconds before it reads what another client holds. Client indexes start at 0, and client 0
 * is the master until it leaves the room. Checks within a test build on the state left by the
 * earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "core/event_handler.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/spawn_point.h"
#include "match_cluster.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

// Reads the team from the player properties as client `c` holds them, so asking one client about
// another's actor checks what has reached it. An unknown actor and a missing team property both
// give an empty string, which equals no team name the tests expect.
std::string TeamOf(net::NetworkClient& c, int32_t actor) {
    const auto* p = c.FindPlayerData(actor);
    if (p == nullptr) return "";
    return PropertyValues::String(p->properties, PropertiesKeys::TeamKey).value_or("");
}

// The nearest spawn point of `list` to `position`, by horizontal distance.
Transform* Nearest(const std::vector<Ref<Transform>>& list, Vector3 position, float& distance) {
    // An empty list leaves the result null and the distance at 1e9, so callers check the pointer
    // before they use it.
    Transform* best = nullptr;
    distance = 1e9f;
    for (const auto& ref : list) {
        Vector3 d = ref->position() - position;
        // Height is dropped because a spawned body starts above its point and then settles; the
        // tests check it separately.
        d.y = 0;
        if (d.magnitude() < distance) {
            distance = d.magnitude();
            best = ref.get();
        }
    }
    return best;
}

// Spawns 12 times for each of three team values without removing the body in between, so every
// spawn after the first also has to replace the previous object on both clients.
TEST(GameManager, SpawnsFromTheTeamListWithItsTemplateOnEveryClient) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll({}));
    gx_GameManager& gm = c.gm(0);
    ASSERT_EQ(gm.DeltaSpawnPoint.size(), 3u);
    ASSERT_EQ(gm.ReconSpawnPoint.size(), 3u);
    ASSERT_EQ(gm.AllSpawnPoints.size(), 8u);

    struct Case {
        Team team;
        const char* model;
        const std::vector<Ref<Transform>>* list;
    };
    // Team::All draws from all eight points, not just the three of one team, but shares the Recon
    // model.
    const Case cases[] = {{Team::Delta, "SoldierDelta", &gm.DeltaSpawnPoint},
                          {Team::Recon, "SoldierRecon", &gm.ReconSpawnPoint},
                          {Team::All, "SoldierRecon", &gm.AllSpawnPoints}};
    for (const Case& k : cases) {
        for (int round = 0; round < 12; ++round) {
            c.With(0, [&] { gm.SpawnPlayer(k.team); });
            // The new object and the team property need a few steps to reach client 1, which is
            // read below.
            c.Step(3);
            GameObject* player = gm.OurPlayer.get();
            ASSERT_NE(player, nullptr);
            // Player objects carry their owner's nick name from creation on; the template shows in its view.
            EXPECT_EQ(player->name(), "player0");
            EXPECT_EQ(gm.LocalActor.ActorView->TemplateName(), k.model);
            const Vector3 p = player->transform().position();
            float distance = 0;
            Transform* point = Nearest(*k.list, p, distance);
            ASSERT_NE(point, nullptr);
            // The sideways offset may be up to 3 m. The nearest point need not be the one that was
            // picked, but it can only be closer, so the bound holds either way; the small term
            // absorbs rounding.
            EXPECT_LE(distance, 3.0f + 1e-4f) << NameOf(k.team);
            // Created 0.55 m above the point; the movement controller may already be settling it onto the
            // ground.
            EXPECT_LE(p.y, point->position().y + 0.55f + 1e-4f);
            EXPECT_GE(p.y, point->position().y - 0.05f);
            // The object exists on the other client, and the old one is gone everywhere.
            const int viewId = gm.LocalActor.ActorView->ViewID();
            EXPECT_NE(c.client(1).FindView(viewId), nullptr);
            const auto playerViews = c.With(0, [] {
                size_t n = 0;
                // The comparison adds 0 or 1 for each view. Ids below kViewsPerActor belong to the
                // scene, so a total of 1 shows that the body of the previous round is gone.
                for (net::NetView* v : FindObjectsOfType<net::NetView>())
                    n += v->ViewID() >= net::kViewsPerActor;
                return n;
            });
            EXPECT_EQ(playerViews, 1u) << "the scene's own views aside, only the new player object";
            EXPECT_EQ(gm.LocalPlayerTeam, k.team);
            EXPECT_EQ(TeamOf(c.client(1), c.client(0).LocalActorNr()), NameOf(k.team));
        }
    }
    EXPECT_TRUE(gm.EnterInGamePlay);
    EXPECT_TRUE(c.With(0, [] { return gx_GameManager::Shared().Joined; }));
    EXPECT_FALSE(gm.m_RoomCamera->gameObject().activeSelf());
}

// With the random spread switched off, a body has to stand directly over one of the three Delta
// points, which lets the fixed lift be checked on its own.
TEST(GameManager, SpawnOffsetIsScaledBySpawnSpaceAndLiftedByAFixedHeight) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    gx_GameManager& gm = c.gm(0);
    for (const auto& point : gm.DeltaSpawnPoint) {
        point->gameObject().GetComponent<gx_SpawnPoint>()->SpawnSpace = 0;
        // Raising the points keeps the body clear of the ground for the one step that follows, so
        // its height still reflects where it was created.
        point->SetPosition(point->position() + Vector3(0, 2.0f, 0));
    }
    for (int i = 0; i < 10; ++i) {
        c.With(0, [&] { gm.SpawnPlayer(Team::Delta); });
        c.Step();
        const Vector3 p = gm.OurPlayer->transform().position();
        bool exact = false;
        // Exact across; the body was created 0.55 m up and its controller has begun one fall step since.
        for (const auto& point : gm.DeltaSpawnPoint) {
            // d.y is how far the body has dropped since creation. For a point at height 2 the body
            // starts at 2.55; found at 2.50, it gives 0.05 and passes, while a body above its
            // starting height gives a negative value and fails.
            const Vector3 d = point->position() + Vector3(0, 0.55f, 0) - p;
            exact = exact || (Vector2(d.x, d.z).magnitude() < 1e-4f && d.y >= -1e-4f && d.y < 0.25f);
        }
        EXPECT_TRUE(exact) << p.x << " " << p.y << " " << p.z;
    }
}

// A refused spawn is not a plain no-op: the current body is removed on both clients and the room
// camera comes back, while the team stays as it was.
TEST(GameManager, RefusesToSpawnOnceTheRoundIsOver) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll({}));
    gx_GameManager& gm = c.gm(0);
    c.JoinTeam(0, 1);
    c.Step(5);
    ASSERT_TRUE(gm.OurPlayer);
    // Taken before the refused spawn, since the view goes away with the body and client 1 is asked
    // for the same id afterwards.
    const int viewId = gm.LocalActor.ActorView->ViewID();
    gm.GameFinish = true;
    c.With(0, [&] { gm.SpawnPlayer(Team::Recon); });
    c.Step(5);
    EXPECT_FALSE(gm.OurPlayer);
    EXPECT_EQ(c.client(1).FindView(viewId), nullptr);
    EXPECT_TRUE(gm.m_RoomCamera->gameObject().activeSelf());
    // The request was for Recon, so Delta in both the property and the local field shows that the
    // refusal comes before any team change.
    EXPECT_EQ(TeamOf(c.client(1), c.client(0).LocalActorNr()), "Delta");
    EXPECT_EQ(gm.LocalPlayerTeam, Team::Delta);

    // Spectators spawn nothing either.
    gm.GameFinish = false;
    // GameFinish has just been cleared, so spectator mode alone has to stop this spawn.
    c.menu(0).SpectatorMode = true;
    c.With(0, [&] { gm.SpawnPlayer(Team::Recon); });
    c.Step(2);
    EXPECT_FALSE(gm.OurPlayer);
}

// The cursor starts at 0 and moves before the point is read, wrapping at the list's end: with
// three Delta points, four calls give the indexes 1, 2, 0, 1.
TEST(GameManager, SequentialSpawnPointsAdvanceBeforeReading) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    gx_GameManager& gm = c.gm(0);
    std::vector<Transform*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(gm.GetAnTeamSpawnPoint(Team::Delta, true));
    EXPECT_EQ(got, (std::vector<Transform*>{gm.DeltaSpawnPoint[1].get(), gm.DeltaSpawnPoint[2].get(),
                                            gm.DeltaSpawnPoint[0].get(), gm.DeltaSpawnPoint[1].get()}));
    // Recon and the whole list share one cursor.
    EXPECT_EQ(gm.GetAnTeamSpawnPoint(Team::Recon, true), gm.ReconSpawnPoint[1].get());
    // The Recon call moved the shared cursor from 0 to 1, so this call moves it to 2 and reads
    // index 2 of the whole list.
    EXPECT_EQ(gm.GetAnTeamSpawnPoint(Team::All, true), gm.AllSpawnPoints[2].get());
    EXPECT_EQ(gm.currentDeltaSpawnPoint, 1);
    for (int i = 0; i < 20; ++i) {
        // Without the sequential flag no particular index is expected, so twenty draws are checked
        // only for belonging to the Recon list.
        Transform* t = c.With(0, [&] { return gm.GetAnTeamSpawnPoint(Team::Recon, false); });
        EXPECT_NE(std::find(gm.ReconSpawnPoint.begin(), gm.ReconSpawnPoint.end(), Ref<Transform>(t)),
                  gm.ReconSpawnPoint.end());
    }
}

TEST(GameManager, OnlyTheMastersStateChangeTakesEffect) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll({}));
    ASSERT_EQ(c.gm(0).GameMatchState, MatchState::Playing);
    ASSERT_EQ(c.gm(1).GameMatchState, MatchState::Playing);
    c.With(1, [&] { c.gm(1).SetGameState(MatchState::Finishing); });
    c.Step(10);
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Playing);
    EXPECT_EQ(c.gm(1).GameMatchState, MatchState::Playing);
    // A client that is not the master cannot force the state by calling the method itself.
    c.With(1, [&] {
        // Calling the RPC directly goes around SetGameState, so the receiving method has to check
        // the sender. The target includes the sender, which is why client 1's own state must hold
        // as well.
        c.gm(1).GetComponent<net::NetView>()->RPC("RPCMatchState", net::RpcTarget::All,
                                                  MatchState::Finishing);
        c.gm(1).GetComponent<net::NetView>()->RPC("RpcStartTime", net::RpcTarget::AllBuffered, 3);
    });
    c.Step(10);
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Playing);
    EXPECT_EQ(c.gm(1).GameMatchState, MatchState::Playing);
    // Actor numbers start at 1 while client indexes start at 0, so client 1 appears in the log as
    // actor 2.
    EXPECT_EQ(c.LogCount(0, "RPCMatchState from actor 2 refused: not the master client"), 1u);
    EXPECT_EQ(c.LogCount(0, "RpcStartTime from actor 2 refused: not the master client"), 1u);
    c.With(0, [&] { c.gm(0).SetGameState(MatchState::Waiting); });
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Waiting);  // at once on the master
    c.Step(10);
    EXPECT_EQ(c.gm(1).GameMatchState, MatchState::Waiting);
}

TEST(GameManager, LateJoinerIsSyncedAndAMasterThatLeavesHandsOverWithoutAStateChange) {
    MatchCluster c(3);
    // Only the first two clients start here; the third enters two seconds later, into a round
    // already in play.
    ASSERT_TRUE(c.StartAll({}, 2));
    c.StepSeconds(2);
    ASSERT_TRUE(c.Enter(2, {}));
    c.LoadMap(2);
    c.Step(10);
    EXPECT_EQ(c.LogCount(0, "Player connected: player2"), 1u);
    EXPECT_EQ(c.LogCount(2, "Game sync by master, match state: Playing"), 1u);
    EXPECT_EQ(c.LogCount(1, "Game sync by master"), 1u);  // its own join only
    EXPECT_TRUE(c.clock(2).Initialized);
    // Both clocks count from the same reference, so the late joiner sees the round end together
    // with the others.
    EXPECT_FLOAT_EQ(c.clock(2).m_Reference, c.clock(0).m_Reference);
    EXPECT_EQ(c.clock(2).RoundDuration, 600);

    c.With(0, [&] { c.client(0).LeaveRoom(); });
    c.Step(10);
    EXPECT_EQ(c.LogCount(1, "The old masterclient left, we have a new masterclient: player1"), 1u);
    EXPECT_EQ(c.LogCount(2, "Player disconnected: player0"), 1u);
    // Losing the master must not restart or end the round: both remaining clients stay in Playing
    // until the new master changes the state.
    EXPECT_EQ(c.gm(1).GameMatchState, MatchState::Playing);
    EXPECT_EQ(c.gm(2).GameMatchState, MatchState::Playing);
    // Master duties continue on the new master.
    c.With(1, [&] { c.gm(1).SetGameState(MatchState::Finishing); });
    c.Step(10);
    EXPECT_EQ(c.gm(2).GameMatchState, MatchState::Finishing);
}

TEST(GameManager, ActorRegistryKeepsRecordsByNameAndLookupsFallBackToTheLocalPlayer) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll({}));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.Step(10);
    gx_GameManager& gm = c.gm(0);
    // Client 0's own copy of player1: the view id is the same on both clients, but the object
    // lives in client 0's runtime.
    net::NetView* remote = c.client(0).FindView(c.gm(1).LocalActor.ActorView->ViewID());
    ASSERT_NE(remote, nullptr);
    remote->gameObject().SetName("player1");
    // The first flag tells alive from dead, the second a player from a bot. The registry keys its
    // record by the object's name, hence the name set just before.
    c.With(0, [&] { gx_EventHandler::OnRemoteActorChange(&remote->transform(), true, true); });
    ASSERT_EQ(gm.OthersActorsInScene.size(), 1u);

    Runtime::Scope scope(c.runtime(0));
    EXPECT_EQ(gm.FindActor(remote->ViewID()), &remote->transform());
    EXPECT_EQ(gm.FindActor(c.client(1).LocalPlayer()), &remote->transform());
    EXPECT_EQ(c.With(0, [&] { return gm.FindActor(std::string_view("player1")); }),
              &gm.OthersActorsInScene[0]);
    // The local player answers last.
    EXPECT_EQ(gm.FindActor(gm.LocalActor.ActorView->ViewID()), gm.LocalActor.Actor.get());
    EXPECT_EQ(gm.FindActor(c.client(0).LocalPlayer()), gm.LocalActor.Actor.get());
    EXPECT_EQ(c.With(0, [&] { return gm.FindActor(std::string_view("player0")); }), &gm.LocalActor);
    EXPECT_EQ(gm.FindActor(424242), nullptr);
    EXPECT_EQ(c.With(0, [&] { return gm.FindActor(std::string_view("nobody")); }), nullptr);

    // A death keeps the record; a respawn of the same name refills it; an unknown death adds nothing.
    c.With(0, [&] { gx_EventHandler::OnRemoteActorChange(&remote->transform(), false, true); });
    EXPECT_FALSE(gm.OthersActorsInScene[0].isAlive);
    GameObject* bot = c.With(0, [&] { return c.runtime(0).CreateGameObject("Bot (die)"); });
    // This name was never registered, so its death must leave the list at one record.
    c.With(0, [&] { gx_EventHandler::OnRemoteActorChange(&bot->transform(), false, false); });
    EXPECT_EQ(gm.OthersActorsInScene.size(), 1u);
    c.With(0, [&] { gx_EventHandler::OnRemoteActorChange(&remote->transform(), true, true); });
    EXPECT_TRUE(gm.OthersActorsInScene[0].isAlive);
    EXPECT_EQ(gm.OthersActorsInScene.size(), 1u);

    // A bot is a room object the master owns: looking up the master's body never finds it.
    GameObject* living = c.With(0, [&] {
        GameObject* body = c.runtime(0).CreateGameObject("Bot (alive)");
        body->AddComponent<net::NetView>()->viewId = 990;
        gx_EventHandler::OnRemoteActorChange(&body->transform(), true, false);
        return body;
    });
    // Makes the next check meaningful: the bot's view has the same owner number as the master
    // player, so a lookup by owner alone could return the bot.
    ASSERT_EQ(living->GetComponent<net::NetView>()->OwnerActorNr(), c.client(0).LocalPlayer().ActorNumber());
    EXPECT_EQ(gm.FindActor(c.client(0).LocalPlayer()), gm.LocalActor.Actor.get());
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST(GameManager, RenderedCameraIsReplacedOnlyByADeeperOneOrWhenTheStoredOneStops) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    Runtime::Scope scope(c.runtime(0));
    gx_GameManager& gm = c.gm(0);
    auto make = [&](const char* name, float depth) {
        Camera* cam = c.runtime(0).CreateGameObject(name)->AddComponent<Camera>();
        cam->depth = depth;
        return cam;
    };
    Camera* view = make("View", 0);
    Camera* shallow = make("Shallow", -1);
    Camera* deep = make("Deep", 2);
    gm.SetCameraRendered(view);
    EXPECT_EQ(gm.CameraRendered(), view);
    gm.SetCameraRendered(shallow);
    EXPECT_EQ(gm.CameraRendered(), view);
    gm.SetCameraRendered(deep);
    EXPECT_EQ(gm.CameraRendered(), deep);
    // Once the stored camera is disabled its depth no longer counts, so even the camera at depth
    // -1 may replace the one at depth 2.
    deep->SetEnabled(false);
    gm.SetCameraRendered(shallow);
    EXPECT_EQ(gm.CameraRendered(), shallow);
}

TEST(GameManager, AutomaticTeamChoiceBalancesTheTeamsAfterThreeSeconds) {
    RoomSetup setup;
    setup.autoTeam = true;
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(setup));
    // The two waits fall on either side of the three-second delay: no body after 2.5 s, a team and
    // a body after 3.5 s.
    c.StepSeconds(2.5f);
    EXPECT_FALSE(c.gm(0).OurPlayer);
    c.StepSeconds(1.0f);
    EXPECT_EQ(c.gm(0).LocalPlayerTeam, Team::Delta);
    EXPECT_EQ(c.gm(1).LocalPlayerTeam, Team::Recon);
    EXPECT_TRUE(c.gm(1).OurPlayer);
    EXPECT_TRUE(c.menu(1).isPlaying);
}

}  // namespace
}  // namespace kora::test
