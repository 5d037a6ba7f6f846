// Bots over the match cluster: three clients agree on every bot, each kill counts once, the kill limit and
// the winner count bots, a joiner sees the bots as they are, forged calls are refused and a master that
// leaves hands its bots over.
#include <gtest/gtest.h>

#include <map>

#include "bots_fixture.h"
#include "core/event_handler.h"
#include "core/player_properties.h"
#include "platform/engine/engine.h"
#include "player/player_damage_manager.h"

namespace kora::test {
namespace {

struct Line {
    std::string killer, victim, team;
};

std::map<std::string, std::pair<int, int>> Table(MatchCluster& c, int i) {
    std::map<std::string, std::pair<int, int>> t;
    for (const auto& r : Manager(c, i).BotsStatistics)
        t[r->Name] = {r->Kills, r->Deaths};
    return t;
}

// Every copy of every living bot of the master on client i: where it stands, its health and its weapon.
void ExpectCopiesAgree(MatchCluster& c, int i) {
    for (gx_AIShooterAgent* bot : Bots(c, 0)) {
        gx_AIShooterAgent* copy = BotCopy(c, i, ViewOf(*bot));
        ASSERT_NE(copy, nullptr) << bot->AIName();
        // A bot whose seat a player took has no record left to learn its name from.
        if (Manager(c, 0).FindRecord(bot->AIName())) {
            EXPECT_EQ(copy->AIName(), bot->AIName());
            EXPECT_EQ(copy->AITeam, bot->AITeam);
        }
        EXPECT_LE(Vector3::Distance(copy->transform().position(), bot->transform().position()), 0.5f)
            << bot->AIName();
        EXPECT_EQ(copy->AIHealth->Health, bot->AIHealth->Health) << bot->AIName();
        EXPECT_EQ(copy->AIWeapon->WeaponID, bot->AIWeapon->WeaponID) << bot->AIName();
        EXPECT_EQ(copy->AIWeapon->ShotsFired, 0) << "only the master's copy shoots";
    }
}

TEST(BotsMatch, ThreeClientsAgreeOnEveryBotAndEachKillCountsOnceInTheKillersColour) {
    std::vector<Line> feed;  // outlives the cluster, whose teardown may still raise feed lines
    MatchCluster c(3, 0.02f, 0.03);
    RoomSetup setup;
    setup.withBots = true;
    setup.timeRoom = 30;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.JoinTeam(2, 1);
    c.With(0, [&] {
        gx_EventHandler::OnKillFeed().Add([&](const std::string& kl, const std::string& kd,
                                              const std::string&, const std::string& team, int, int) {
            feed.push_back({kl, kd, team});
        });
    });
    c.StepSeconds(8);
    for (int i : {1, 2})
        ExpectCopiesAgree(c, i);
    int copies = 0;
    for (int i : {1, 2})
        for (gx_AIShooterAgent* bot : Bots(c, i, true))
            copies += bot->AIWeapon->CopiesShown;
    EXPECT_GT(copies, 0) << "the followers show the master's shots";

    // Once the round is over the bots stand still and every table settles to the master's.
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish; }, 3000));
    c.StepSeconds(1);
    const auto master = Table(c, 0);
    EXPECT_EQ(Table(c, 1), master);
    EXPECT_EQ(Table(c, 2), master);
    int deaths = 0;
    for (const auto& [name, kd] : master)
        deaths += kd.second;
    EXPECT_GT(deaths, 0);
    int kills = 0;
    for (const auto& [name, kd] : master)
        kills += kd.first;
    EXPECT_LE(kills, static_cast<int>(c.LogCount(0, " died: ")));  // no kill without its death
    // Bot kills in the master's feed wear the killer's team.
    int botKills = 0;
    for (const Line& l : feed) {
        const auto team = Manager(c, 0).TeamOfBot(l.killer);
        if (!team) continue;
        ++botKills;
        EXPECT_EQ(l.team, c.With(0, [&] { return PlayerProperties::GetTeamName(*team); }))
            << l.killer << " killed " << l.victim;
    }
    EXPECT_GT(botKills, 0);
}

TEST(BotsMatch, EachKillIsCreditedOnceWhoeverKills) {
    std::vector<Line> feed;  // outlives the cluster, whose teardown may still raise feed lines
    MatchCluster c(3);
    RoomSetup setup;
    setup.withBots = true;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(1, 2);            // Recon
    c.StepSeconds(6);            // past the spawn protection
    c.clock(0).isFinish = true;  // no fights but the test's
    c.Step(5);
    c.With(1, [&] {
        gx_EventHandler::OnKillFeed().Add([&](const std::string& kl, const std::string& kd,
                                              const std::string&, const std::string& team, int, int) {
            feed.push_back({kl, kd, team});
        });
    });
    std::vector<gx_AIShooterAgent*> delta, recon;
    for (gx_AIShooterAgent* b : Bots(c, 0))
        if (Manager(c, 0).FindRecord(b->AIName())) (b->AITeam == Team::Delta ? delta : recon).push_back(b);
    ASSERT_GE(delta.size(), 2u);
    ASSERT_GE(recon.size(), 1u);
    const std::string killer = delta[0]->AIName();
    auto kills = [&](const std::string& name) {
        std::vector<int> k;
        for (int i = 0; i < 3; ++i)
            k.push_back(Manager(c, i).FindRecord(name)->Kills);
        return k;
    };
    auto deaths = [&](const std::string& name) {
        std::vector<int> d;
        for (int i = 0; i < 3; ++i)
            d.push_back(Manager(c, i).FindRecord(name)->Deaths);
        return d;
    };

    // A bot kills the Recon player: the master credits the bot once; the victim's line wears Delta.
    c.With(0, [&] {
        SceneActors* actor = c.gm(0).FindActor("player1");
        ASSERT_NE(actor, nullptr);
        DamageData e;
        e.Damage = 500;
        e.From = killer;
        e.Cause = DamageCause::Bot;
        actor->Actor->gameObject().GetComponent<gx_PlayerDamageManager>()->GetDamage(e);
    });
    c.Step(10);
    EXPECT_EQ(kills(killer), (std::vector<int>{1, 1, 1}));
    ASSERT_FALSE(feed.empty());
    EXPECT_EQ(feed.back().killer, killer);
    EXPECT_EQ(feed.back().team, "Delta");

    // The player kills that bot from its own client: its kill, the bot's death, each once.
    c.StepSeconds(6);  // respawned and past the protection again
    const int ownView = c.With(1, [] { return gx_GameManager::Shared().m_view; });
    c.With(1, [&] {
        BotCopy(c, 1, ViewOf(*delta[0]))
            ->AIHealth->DoDamage(100, "x", Vector3(), ownView, false, Team::Recon, false);
    });
    c.Step(10);
    EXPECT_EQ(deaths(killer), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(feed.back().killer, "player1");
    EXPECT_EQ(feed.back().team, "Recon");
    EXPECT_EQ(c.With(1, [&] { return PlayerProperties::GetKills(c.client(1).LocalPlayer()); }), 1);

    // A Recon bot kills the other Delta bot on the master: one kill for it, one death for the victim.
    const std::string hunter = recon[0]->AIName();
    const int hunterView = ViewOf(*recon[0]);
    c.With(0,
           [&] { delta[1]->AIHealth->DoDamage(100, "x", Vector3(), hunterView, true, Team::Recon, false); });
    c.Step(10);
    EXPECT_EQ(kills(hunter), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(deaths(delta[1]->AIName()), (std::vector<int>{1, 1, 1}));
}

TEST(BotsMatch, EnemyListsHoldThePlayersOfTheOtherTeamAndTheEnemyBots) {
    MatchCluster c(1);
    RoomSetup setup;
    setup.withBots = true;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);  // Delta
    c.StepSeconds(6);  // one refresh of the lists after the player spawned
    c.clock(0).isFinish = true;
    Transform* player =
        c.With(0, [&] { return c.gm(0).OurPlayer ? &c.gm(0).OurPlayer->transform() : nullptr; });
    ASSERT_NE(player, nullptr);
    for (gx_AIShooterAgent* bot : Bots(c, 0)) {
        c.With(0, [&] { bot->UpdateList(); });
        bool hasPlayer = false;
        for (const Ref<Transform>& t : bot->PlayersInRoom) {
            hasPlayer |= t.get() == player;
            auto* other = t.get() ? t->root().gameObject().GetComponent<gx_AIShooterAgent>() : nullptr;
            if (other != nullptr) {
                EXPECT_NE(other->AITeam, bot->AITeam) << bot->AIName();
            }
        }
        EXPECT_EQ(hasPlayer, bot->AITeam == Team::Recon) << bot->AIName();
    }
}

TEST(BotsMatch, ABotAtTheKillLimitEndsAFreeForAllAndWinsIt) {
    MatchCluster c(1);
    RoomSetup setup;
    setup.mode = "FFA";
    setup.withBots = true;
    setup.maxPlayers = 4;
    setup.maxKills = 2;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 0);
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish; }, 6000));
    const auto leader = Manager(c, 0).LeadingBot();
    ASSERT_TRUE(leader.has_value());
    EXPECT_GE(leader->Kills, 2);
    EXPECT_EQ(c.With(0, [&] { return c.settings(0).GetWinnerName(); }), leader->Name);
}

TEST(BotsMatch, AJoinerSeesEachBotsWeaponAndHealthAndNoDeadBody) {
    MatchCluster c(2);
    RoomSetup setup;
    setup.withBots = true;
    ASSERT_TRUE(c.StartAll(setup, 1));
    c.JoinTeam(0, 1);
    c.Step(5);
    c.clock(0).isFinish = true;  // the bots hold still: nothing changes but what the test does
    auto bots = Bots(c, 0);
    ASSERT_GE(bots.size(), 3u);
    c.With(0, [&] {
        bots[0]->AIHealth->DoDamage(30, "test", Vector3(), -1, false, Team::All, false);
        bots[1]->AIHealth->DoDamage(100, "test", Vector3(), -1, false, Team::All, false);
    });
    const int deadView = ViewOf(*bots[1]);
    c.StepSeconds(3);  // the death is older than a fresh body's 2.2 s when the joiner replays it
    ASSERT_NE(BotCopy(c, 0, deadView), nullptr) << "the master keeps the body until the respawn";

    ASSERT_TRUE(c.Enter(1, setup));
    c.LoadMap(1);
    c.StepSeconds(0.5f);
    ExpectCopiesAgree(c, 1);
    EXPECT_EQ(BotCopy(c, 1, ViewOf(*bots[0]))->AIHealth->Health, 70);
    EXPECT_EQ(BotCopy(c, 1, deadView), nullptr);
    EXPECT_EQ(Table(c, 1), Table(c, 0));
}

TEST(BotsMatch, CallsFromAClientThatIsNotTheMasterAreRefused) {
    MatchCluster c(3);
    RoomSetup setup;
    setup.withBots = true;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(1, 2);
    c.Step(10);
    c.clock(0).isFinish = true;
    c.Step(5);
    gx_AIShooterAgent* bot = Bots(c, 0).at(0);
    const int view = ViewOf(*bot);
    const int ownView = c.With(1, [] { return gx_GameManager::Shared().m_view; });
    ASSERT_GT(ownView, 0);
    int otherView = 0;
    for (gx_AIShooterAgent* b : Bots(c, 0))
        if (ViewOf(*b) != view) otherView = ViewOf(*b);

    using Send = std::function<void(net::NetView & bot, net::NetView & manager)>;
    const auto others = net::RpcTarget::Others;
    const std::vector<std::pair<const char*, Send>> forged = {
        {"SyncBotStat",
         [&](net::NetView&, net::NetView& m) { m.RPC("SyncBotStat", others, bot->AIName(), 0, uint8_t(2)); }},
        {"SyncAllBotsStats",
         [&](net::NetView&, net::NetView& m) { m.RPC("SyncAllBotsStats", others, std::string()); }},
        {"SyncAIWeapon", [&](net::NetView& b, net::NetView&) { b.RPC("SyncAIWeapon", others, 0); }},
        {"RpcFire",
         [&](net::NetView& b, net::NetView&) { b.RPC("RpcFire", others, Vector3(), Vector3(0, 0, 5)); }},
        {"RpcReload", [&](net::NetView& b, net::NetView&) { b.RPC("RpcReload", others); }},
        {"FireGrenadeRPC",
         [&](net::NetView& b, net::NetView&) { b.RPC("FireGrenadeRPC", others, Vector3(), Vector3()); }},
        {"SyncTargetAI", [&](net::NetView& b, net::NetView&) { b.RPC("SyncTargetAI", others, ownView); }},
        {"ResetTarget", [&](net::NetView& b, net::NetView&) { b.RPC("ResetTarget", others); }},
        {"DestroyRpc", [&](net::NetView& b, net::NetView&) { b.RPC("DestroyRpc", others, Vector3()); }},
        {"RpcSync", [&](net::NetView& b, net::NetView&) { b.RPC("RpcSync", others, 1); }},
        {"RpcDoDamage",
         [&](net::NetView& b, net::NetView&) {  // as a bot
             b.RPC("RpcDoDamage", others, 50, std::string("x"), Vector3(), otherView, true, false);
         }},
        {"RpcDoDamage",
         [&](net::NetView& b, net::NetView&) {  // as another client's object
             b.RPC("RpcDoDamage", others, 50, std::string("x"), Vector3(), otherView, false, false);
         }},
        {"RpcDoDamage",
         [&](net::NetView& b, net::NetView&) {  // as the map
             b.RPC("RpcDoDamage", others, 50, std::string("[Burn]"), Vector3(), -1, false, false);
         }},
        {"RpcDoDamage",
         [&](net::NetView& b, net::NetView&) {  // a healing hit
             b.RPC("RpcDoDamage", others, -50, std::string("x"), Vector3(), ownView, false, false);
         }},
    };
    for (const auto& [method, send] : forged) {
        SCOPED_TRACE(method);
        const size_t before = c.LogCount(2, std::string(method) + " from actor");
        c.With(1, [&] {
            send(*BotCopy(c, 1, view)->GetComponent<net::NetView>(),
                 *Manager(c, 1).GetComponent<net::NetView>());
        });
        c.Step(3);
        EXPECT_EQ(c.LogCount(2, std::string(method) + " from actor"), before + 1);
        for (int i : {0, 2}) {
            gx_AIShooterAgent* copy = BotCopy(c, i, view);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->AIHealth->Health, 100);
            EXPECT_FALSE(copy->death());
            EXPECT_NE(Manager(c, i).FindRecord(copy->AIName()), nullptr);
        }
    }
    // The same client's hit as its own object counts, alike everywhere.
    c.With(1, [&] {
        BotCopy(c, 1, view)->AIHealth->DoDamage(10, "x", Vector3(), ownView, false, Team::Recon, false);
    });
    c.Step(3);
    for (int i : {0, 1, 2})
        EXPECT_EQ(BotCopy(c, i, view)->AIHealth->Health, 90);
}

TEST(BotsMatch, AMasterThatLeavesHandsItsBotsOverAndTheyFightOn) {
    MatchCluster c(3);
    RoomSetup setup;
    setup.withBots = true;
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.JoinTeam(2, 1);
    c.StepSeconds(3);
    const size_t bots = Bots(c, 1, true).size();
    ASSERT_GT(bots, 0u);
    // Only the master makes room objects.
    EXPECT_EQ(
        c.With(
            1,
            [&] { return c.client(1).InstantiateRoomObject("BotDelta", Vector3(), Quaternion::identity); }),
        nullptr);

    c.With(0, [&] { c.client(0).LeaveRoom(); });
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).IsMasterClient(); }));
    c.Freeze(0, true);
    c.Step(2);
    EXPECT_EQ(Bots(c, 1, true).size(), bots);
    EXPECT_EQ(c.LogCount(1, "takes over"), 1u);
    std::map<int, Vector3> before;
    for (gx_AIShooterAgent* b : Bots(c, 1))
        before[ViewOf(*b)] = b->transform().position();
    const size_t respawned = c.LogCount(1, "respawned");
    c.StepSeconds(15);
    int moved = 0, shots = 0;
    for (gx_AIShooterAgent* b : Bots(c, 1, true)) {
        shots += b->AIWeapon->ShotsFired;
        auto it = before.find(ViewOf(*b));
        if (it != before.end() && Vector3::Distance(it->second, b->transform().position()) > 1) ++moved;
        EXPECT_TRUE(c.With(1, [&] { return b->GetComponent<net::NetView>()->IsMine(); }));
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(shots, 0);
    EXPECT_GT(c.LogCount(1, "respawned"), respawned);
    // The remaining follower follows the new master's stream: the streamed place is a stream interval behind
    // the bot, and the copy eases towards it, trailing a running bot by about its speed / 7 (up to 1 m at the
    // run speed of 7 m/s); a copy without the stream would stand metres away after 15 s of fighting.
    for (gx_AIShooterAgent* b : Bots(c, 1)) {
        gx_AIShooterAgent* copy = BotCopy(c, 2, ViewOf(*b));
        ASSERT_NE(copy, nullptr);
        EXPECT_LE(Vector3::Distance(copy->correctPlayerPos, b->transform().position()), 0.5f) << b->AIName();
        EXPECT_LE(Vector3::Distance(copy->transform().position(), b->transform().position()), 1.5f)
            << b->AIName();
    }
}

}  // namespace
}  // namespace kora::test
