// The bot manager: seats and spawns, the seat a player takes, respawns, statistics and the snapshot.
#include <gtest/gtest.h>

#include "bots_fixture.h"
#include "core/game_data.h"
#include "core/player_properties.h"

namespace kora::test {
namespace {

// Each comparison adds 0 or 1, so a team without bots gives 0, which several cases below expect.
int CountTeam(MatchCluster& c, int i, Team team) {
    int n = 0;
    for (gx_AIShooterAgent* a : Bots(c, i))
        n += a->AITeam == team;
    return n;
}

// The seats come from halving the limit: 5 players give two seats a team with the odd place
// dropped, and 1 player gives none. Team modes make one bot per seat. In FFA no seats are built
// and the limit itself is the number of bots, all in Team::None.
TEST(BotManager, SeatsAndSpawnsFollowTheRoomsPlayerLimit) {
    struct Case {
        const char* mode;
        int maxPlayers;
        int delta, recon, none;  // bots made per team
        size_t seats;            // per team
    };
    const Case cases[] = {
        {"TDM", 5, 2, 2, 0, 2}, {"TDM", 1, 0, 0, 0, 0}, {"FFA", 1, 0, 0, 1, 0}, {"FFA", 3, 0, 0, 3, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " max " + std::to_string(k.maxPlayers));
        // A fresh cluster per case keeps one case's bots and seats out of the next case's counts.
        MatchCluster c(1);
        ASSERT_TRUE(StartWithBots(c, k.mode, k.maxPlayers));
        c.Step(5);
        gx_AIMananger& m = Manager(c, 0);
        // Holds in the TDM room of one as well: the manager is active even when it made no bots.
        EXPECT_TRUE(m.BotsActive());
        EXPECT_EQ(CountTeam(c, 0, Team::Delta), k.delta);
        EXPECT_EQ(CountTeam(c, 0, Team::Recon), k.recon);
        EXPECT_EQ(CountTeam(c, 0, Team::None), k.none);
        // The table has one record per bot whatever the team, so it must match the sum of the
        // three counts.
        EXPECT_EQ(m.BotsStatistics.size(), static_cast<size_t>(k.delta + k.recon + k.none));
        EXPECT_EQ(m.Team1PlayersSlots.size(), k.seats);
        EXPECT_EQ(m.Team2PlayersSlots.size(), k.seats);
        // Every bot has its own name from the pool and its record names its current view.
        for (const auto& r : m.BotsStatistics) {
            EXPECT_FALSE(r->Name.empty());
            gx_AIShooterAgent* bot = BotCopy(c, 0, r->ViewID);
            // The checks below go through the pointer, so a record with a stale view ends the test
            // here.
            ASSERT_NE(bot, nullptr);
            EXPECT_EQ(bot->AIName(), r->Name);
            EXPECT_EQ(bot->gameObject().name(), r->Name);
        }
    }
}

TEST(BotManager, APlayerTakesTheLastSeatOfALiveBotWhichFightsOnButIsNotRespawned) {
    std::vector<std::string> removed;  // outlives the cluster that raises into it
    MatchCluster c(1);
    ASSERT_TRUE(StartWithBots(c, "TDM", 2));  // one seat per team, one bot each
    c.Step(5);
    gx_AIMananger& m = Manager(c, 0);
    ASSERT_EQ(m.BotsStatistics.size(), 2u);
    // The event is reached through a static call, so client 0 has to be current while the listener
    // is added.
    c.With(0,
           [&] { gx_AIMananger::OnBotRemoved().Add([&](const std::string& n) { removed.push_back(n); }); });
    gx_AIShooterAgent* delta = nullptr;
    gx_AIShooterAgent* recon = nullptr;
    // With one bot on each side, anything that is not Delta can be taken as Recon; the assertion
    // below catches a missing side.
    for (gx_AIShooterAgent* a : Bots(c, 0))
        (a->AITeam == Team::Delta ? delta : recon) = a;
    ASSERT_TRUE(delta && recon);
    const std::string deltaName = delta->AIName();

    c.JoinTeam(0, 1);  // Delta
    c.Step(10);
    // Comparing the whole list also proves that only one bot was removed and that the Recon bot
    // kept its record.
    ASSERT_EQ(removed, std::vector<std::string>{deltaName});  // its row goes at once
    EXPECT_EQ(m.FindRecord(deltaName), nullptr);
    EXPECT_EQ(m.Team1PlayersSlots[0].Player, "player0");
    // Losing the seat removes the record but not the agent: the bot stays alive in the scene until
    // something kills it.
    EXPECT_FALSE(delta->death());
    // Taking the same team again changes nothing.
    c.With(0, [&] {
        m.OnNetworkPlayerPropertiesChanged(c.client(0).LocalPlayer(),
                                           {{"Team", net::Value(std::string("Delta"))}});
    });
    EXPECT_EQ(m.Team1PlayersSlots[0].Player, "player0");

    // Both bots die; only the one that kept its seat comes back.
    const float respawn = c.With(0, [] { return gx_GameData::Instance()->PlayerRespawnTime; });
    // The 200 damage is more than a bot's full health of 100. Team::All is neither bot's own team,
    // so the team damage block of TDM does not stop it. Both pointers are used before any respawn
    // can replace the objects.
    for (gx_AIShooterAgent* bot : {delta, recon})
        c.With(0, [&] { bot->AIHealth->DoDamage(200, "test", Vector3(), -1, false, Team::All, false); });
    c.StepSeconds(respawn + 1);
    EXPECT_EQ(CountTeam(c, 0, Team::Delta), 0);
    EXPECT_EQ(CountTeam(c, 0, Team::Recon), 1);
    // The empty Delta count alone could hide a respawn into another team, so the log is checked by
    // name too.
    EXPECT_EQ(c.LogCount(0, "Bot " + deltaName + " respawned"), 0u);
}

// Each death starts its own wait, so bots come back in the order they died and not in the order of
// the list.
TEST(BotManager, DeadBotsRespawnAfterTheRespawnTimeInDeathOrder) {
    MatchCluster c(1);
    ASSERT_TRUE(StartWithBots(c, "FFA", 3));
    c.Step(5);
    auto bots = Bots(c, 0);
    ASSERT_EQ(bots.size(), 3u);
    const float respawn = c.With(0, [] { return gx_GameData::Instance()->PlayerRespawnTime; });
    // The last bot in the list dies first, so a respawn in list order would fail. Names are copied
    // because the agents are replaced later.
    const std::string first = bots[2]->AIName();
    const std::string second = bots[0]->AIName();
    c.With(0, [&] { bots[2]->AIHealth->DoDamage(100, "test", Vector3(), -1, false, Team::All, false); });
    c.StepSeconds(1);
    c.With(0, [&] { bots[0]->AIHealth->DoDamage(100, "test", Vector3(), -1, false, Team::All, false); });
    // Count from the first death, with R as the respawn time. The second death is at 1, and this
    // step ends at R - 0.2, when nobody is due yet.
    c.StepSeconds(respawn - 1.2f);
    EXPECT_EQ(c.LogCount(0, "respawned"), 0u);
    // Now at R + 0.2: the first bot is due, while the second has to wait until R + 1.
    c.StepSeconds(0.4f);
    EXPECT_EQ(c.LogCount(0, "Bot " + first + " respawned"), 1u);
    EXPECT_EQ(c.LogCount(0, "Bot " + second + " respawned"), 0u);
    // Now at R + 1.2, past the second bot's time as well.
    c.StepSeconds(1);
    EXPECT_EQ(c.LogCount(0, "Bot " + second + " respawned"), 1u);
    // New objects, same names; the records follow the new views and count one death each.
    c.Step(2);
    gx_AIMananger& m = Manager(c, 0);
    // The name is the key that survives a respawn; the view id has to be read again from the
    // record.
    for (const std::string& name : {first, second}) {
        auto record = m.FindRecord(name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Deaths, 1);
        gx_AIShooterAgent* bot = BotCopy(c, 0, record->ViewID);
        ASSERT_NE(bot, nullptr);
        EXPECT_FALSE(bot->death());
    }
    // A respawn replaces the dead agent instead of adding one, so the total stays at three.
    EXPECT_EQ(Bots(c, 0).size(), 3u);
}

// A record is written as name, kills, deaths, score, team and view id, parted by commas, with a
// bar after each record including the last.
TEST(BotManager, SnapshotRoundTripsAndAnEmptyTableIsTheEmptyText) {
    auto record = [](std::string name, int k, int d, int s, Team t, int v) {
        return std::make_shared<BotsStats>(BotsStats{std::move(name), k, d, s, t, v});
    };
    const std::vector<gx_AIMananger::Record> table = {record("John", 3, 1, 150, Team::Delta, 17),
                                                      record("Sarah", 0, 2, 0, Team::Recon, 18)};
    const std::string text = gx_AIMananger::WriteSnapshot(table);
    // The team is written as its number, so Delta becomes 1 and Recon 2.
    EXPECT_EQ(text, "John,3,1,150,1,17|Sarah,0,2,0,2,18|");
    const auto back = gx_AIMananger::ReadSnapshot(text);
    // The closing bar must not be read as the start of a third record.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->Name, "Sarah");
    EXPECT_EQ(back[1]->Deaths, 2);
    EXPECT_EQ(back[1]->Team, Team::Recon);
    EXPECT_EQ(back[0]->ViewID, 17);
    EXPECT_EQ(gx_AIMananger::WriteSnapshot({}), "");
    EXPECT_TRUE(gx_AIMananger::ReadSnapshot("").empty());
    // A piece that is not six fields, or whose numbers are not numbers, is skipped; the rest stays.
    EXPECT_EQ(gx_AIMananger::ReadSnapshot("Bad,1|John,3,1,150,1,17|Eve,x,0,0,0,5||").size(), 1u);
}

TEST(BotManager, RemoteStatChangesAndSnapshotsComeFromTheMasterOnly) {
    MatchCluster c(2);
    ASSERT_TRUE(StartWithBots(c, "FFA", 2));
    c.Step(20);
    gx_AIMananger& follower = Manager(c, 1);
    ASSERT_EQ(follower.BotsStatistics.size(), 2u);
    EXPECT_EQ(c.LogCount(1, "Received bot info count: 2"), 1u);
    const std::string name = follower.BotsStatistics[0]->Name;
    // The handlers judge a call by the sender in this info, so building it by hand lets the test
    // call them directly as either player.
    const net::MessageInfo fromMaster{c.client(1).MasterClient()};
    const net::MessageInfo fromOther{c.client(1).LocalPlayer()};
    // Only the first call may count. Accepting the fourth would make the kills 2, and accepting
    // the last would empty the table.
    c.With(1, [&] {
        follower.SyncBotStat(name, 0, 0, fromMaster);  // kill
        follower.SyncBotStat(name, 0, 4, fromMaster);  // no such command
        follower.SyncBotStat("Nobody", 0, 0, fromMaster);
        follower.SyncBotStat(name, 0, 0, fromOther);  // not the master
        follower.SyncAllBotsStats("", fromOther);
    });
    auto r = follower.FindRecord(name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kills, 1);
    EXPECT_EQ(follower.BotsStatistics.size(), 2u);
    // The count is taken first because the log may already hold such lines; only the increase
    // matters.
    const size_t zeros = c.LogCount(1, "Received bot info count: 0");
    // The empty text from the master is a valid snapshot of no bots, so it clears the table
    // instead of being ignored.
    c.With(1, [&] { follower.SyncAllBotsStats("", fromMaster); });
    EXPECT_TRUE(follower.BotsStatistics.empty());
    EXPECT_EQ(c.LogCount(1, "Received bot info count: 0"), zeros + 1);
}

TEST(BotManager, TheLeadingBotIsTheFirstWithTheMostKills) {
    MatchCluster c(1);
    ASSERT_TRUE(StartWithBots(c, "FFA", 3));
    c.Step(5);
    gx_AIMananger& m = Manager(c, 0);
    ASSERT_EQ(m.BotsStatistics.size(), 3u);
    // Records 1 and 2 tie at 5 kills, and the earlier one must win, so a later record needs
    // strictly more kills to take the lead.
    const int kills[] = {2, 5, 5};
    for (int i = 0; i < 3; ++i)
        m.BotsStatistics[static_cast<size_t>(i)]->Kills = kills[i];
    // Comparing addresses shows that the result is the table's own record and not a copy.
    EXPECT_EQ(&m.GetBotWithMoreKills(), m.BotsStatistics[1].get());
    for (auto& r : m.BotsStatistics)
        r->Kills = 0;
    // With no kills at all the first record is still returned, so a non-empty table always has a
    // leader here.
    EXPECT_EQ(&m.GetBotWithMoreKills(), m.BotsStatistics[0].get());
}

}  // namespace
}  // namespace kora::test
