/*
 * Plays whole rounds with one to three clients in a MatchCluster and checks what players would
 * see, from waiting for teams to the return to the menu. Each client index has its own game
 * manager, clock, settings, HUD and network client, so a test can change something through one
 * client and read the result on another. Code that must run as a given client goes through With.
 * Changes need some steps to travel, so tests step the cluster before they compare clients. A few
 * tests write fields directly to check a calculation without the network.
 */
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match_cluster.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

// Reads the player from the given client's own data, so asking several clients about the same
// actor shows whether a property has spread. Missing player, missing key and unexpected type give
// different markers, which makes a failed comparison tell them apart. Integers come back as
// decimal text.
std::string PlayerProp(net::NetworkClient& c, int32_t actor, std::string_view key) {
    const auto* p = c.FindPlayerData(actor);
    if (p == nullptr) return "<none>";
    const auto it = p->properties.find(std::string(key));
    if (it == p->properties.end()) return "<absent>";
    if (const auto* s = it->second.As<std::string>()) return *s;
    if (const auto* i = it->second.As<int32_t>()) return std::to_string(*i);
    return "<other>";
}

// Returns 0 while no player is spawned or the view reference is empty. Tests compare the id before
// and after a wait: a changed id means the actor was spawned again.
int ViewOf(gx_GameManager& gm) {
    net::NetView* v = gm.LocalActor.ActorView.get();
    return gm.OurPlayer && v != nullptr ? v->ViewID() : 0;
}

// A missing label gets its own marker because the empty string is a valid expectation, for example
// once the waiting text has been cleared.
std::string Label(const Ref<Text>& t) {
    return t ? t->text : "<no label>";
}

TEST(WaitingGate, HoldsACaptureTheFlagMatchUntilBothTeamsHaveAPlayer) {
    RoomSetup setup;
    setup.mode = "CTF";
    MatchCluster c(3);
    // Only the first two of the three clients start here. Client 2 stays out until the match is
    // running, so it can act as the late joiner.
    ASSERT_TRUE(c.StartAll(setup, 2));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.gm(i).GameMatchState, MatchState::Waiting) << i;
        EXPECT_EQ(c.gm(i).WaitingPlayersAmount, 2);
        EXPECT_FALSE(c.clock(i).Initialized);
        EXPECT_EQ(Label(c.hud(i).WaitingPlayersText), "WAITING FOR PLAYERS <b>2 OF 2</b>") << i;
    }

    // One filled team is not enough: the state stays Waiting and the clock stays unset, and only
    // the label changes to ask for balance.
    c.JoinTeam(0, 1);
    c.Step(10);
    EXPECT_EQ(Label(c.hud(0).WaitingPlayersText), "Waiting for balance team players");
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Waiting);
    EXPECT_FALSE(c.clock(0).Initialized);

    c.JoinTeam(1, 2);
    c.Step(10);
    // Both ids must be non-zero before the wait. With a 0 here, the later inequality checks would
    // pass on a first spawn and prove no second one.
    const int before0 = ViewOf(c.gm(0));
    const int before1 = ViewOf(c.gm(1));
    ASSERT_NE(before0, 0);
    ASSERT_NE(before1, 0);
    EXPECT_NE(c.gm(0).GameMatchState, MatchState::Waiting);
    EXPECT_EQ(Label(c.hud(1).WaitingPlayersText), "Starting Match...");
    // Kept from client 0 so that client 1's clock can later be compared with this exact value, not
    // just with whatever client 0 holds by then.
    const float published = c.clock(0).m_Reference;
    EXPECT_TRUE(c.clock(0).Initialized);

    // Three seconds after the start call every client spawns again, on the published clock.
    c.StepSeconds(2.6f);
    EXPECT_EQ(ViewOf(c.gm(0)), before0);
    EXPECT_EQ(ViewOf(c.gm(1)), before1);
    // The two waits bracket the three seconds: at 2.6 s plus ten frames the old actors are still
    // there, and at 3.2 s plus those frames both have been replaced.
    c.StepSeconds(0.6f);
    EXPECT_NE(ViewOf(c.gm(0)), before0);
    EXPECT_NE(ViewOf(c.gm(1)), before1);
    EXPECT_TRUE(c.clock(1).Initialized);
    EXPECT_FLOAT_EQ(c.clock(1).m_Reference, published);
    EXPECT_EQ(Label(c.hud(1).WaitingPlayersText), "");

    // A late joiner who picks a team at once gets the buffered start and spawns again 3 s later.
    ASSERT_TRUE(c.Enter(2, setup));
    c.LoadMap(2);
    c.JoinTeam(2, 1);
    c.Step(5);
    const int first = ViewOf(c.gm(2));
    ASSERT_NE(first, 0);
    c.StepSeconds(2.5f);
    EXPECT_EQ(ViewOf(c.gm(2)), first);
    c.StepSeconds(0.7f);
    EXPECT_NE(ViewOf(c.gm(2)), first);
    // A removed player would also differ from the first id, since ViewOf gives 0 then. This check
    // makes sure a new actor really exists.
    EXPECT_NE(ViewOf(c.gm(2)), 0);
}

// Fractions round up, so 61.2 s counts as 62 s and shows 01:02, while an exact 59.0 stays 00:59.
// Minutes wrap at sixty with no hour part, which is why 3600 s shows 00:00.
TEST(RoundClock, LabelShowsWholeMinutesAndSecondsRoundedUp) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    gx_RoundTime& clock = c.clock(0);
    clock.Initialized = false;  // hold the computed value still
    const struct {
        float current;
        const char* shown;
    } cases[] = {{61.2f, "01:02"}, {59.0f, "00:59"}, {0.4f, "00:01"}, {3600.0f, "00:00"}, {0.0f, "00:00"}};
    for (const auto& k : cases) {
        clock.CurrentTime = k.current;
        c.Step();
        EXPECT_EQ(Label(clock.TimeText), k.shown) << k.current;
    }
    // The last case already left the time at 0, so the next frame brings no new value and must not
    // overwrite the text set by hand.
    clock.TimeText->text = "kept";
    clock.CurrentTime = 0;
    c.Step();
    EXPECT_EQ(Label(clock.TimeText), "kept");
}

// With a 5 s round the first expiry falls inside the seven seconds, so the reference moves forward
// and no client finishes. The second expiry comes at about 10 s, past that window, and ends the
// round.
TEST(RoundClock, ExpiredClockInsideTheFirstSevenSecondsRestartsTheRound) {
    RoomSetup setup;
    setup.timeRoom = 5;
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(setup));
    const float first = c.clock(0).m_Reference;
    c.StepSeconds(5.5f);
    EXPECT_GT(c.clock(0).m_Reference, first);
    EXPECT_FALSE(c.clock(0).isFinish);
    EXPECT_FALSE(c.clock(1).isFinish);
    // The restart is decided on client 0. These frames give the new reference time to reach client
    // 1 before the two clocks are compared.
    c.Step(5);
    EXPECT_FLOAT_EQ(c.clock(1).m_Reference, c.clock(0).m_Reference);
    // The restarted round runs out after the first seven seconds and ends.
    EXPECT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish && c.clock(1).isFinish; }, 400));
    // The master's match state reaches the other player with the next frame's relay.
    EXPECT_TRUE(c.StepUntil([&] { return c.gm(1).GameMatchState == MatchState::Finishing; }, 2));
}

// The scores are 1 and 2 in each pass. Limit 0 means no limit, limit 1 is reached and ends the
// round, and limit 3 is above both scores. Each pass builds a new cluster, so a finished round
// cannot leak into the next limit.
TEST(RoomSettings, KillLimitEndsATeamRoundAndBothMirrorsFollowOneChange) {
    for (int limit : {0, 1, 3}) {
        RoomSetup setup;
        setup.maxKills = limit;
        MatchCluster c(2);
        ASSERT_TRUE(c.StartAll(setup));
        c.With(0, [&] {
            // Both scores go out in one property change from client 0, and both clients, the
            // sender included, must then show them in their settings and HUD.
            c.client(0).SetRoomProperties(
                {{std::string(PropertiesKeys::Team1Score), 1}, {std::string(PropertiesKeys::Team2Score), 2}});
        });
        c.Step(10);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c.settings(i).Team_1_Score, 1);
            EXPECT_EQ(c.settings(i).Team_2_Score, 2);
            EXPECT_EQ(Label(c.hud(i).Team1ScoreText), "1");
            EXPECT_EQ(Label(c.hud(i).Team2ScoreText), "2");
            EXPECT_EQ(c.clock(i).isFinish, limit == 1) << "limit " << limit;
        }
        if (limit == 1) {
            // Team 2 leads 2 to 1. The banner uses the winner's name in capitals, and this match
            // style announces a return to the menu, not another round.
            EXPECT_EQ(Label(c.hud(1).FinalWinnerText), "RECON WON THIS ROUND!");
            EXPECT_EQ(Label(c.hud(1).FinalUIText), "Return to Menu");
            EXPECT_EQ(Label(c.hud(1).FinalCountText), "10");
            EXPECT_TRUE(c.gm(1).GameFinish);
            EXPECT_TRUE(c.menu(1).isFinish);
        }
    }
}

// Writes the scores straight into the local fields, so no frames are needed between cases. Equal
// scores must name nobody.
TEST(RoomSettings, WinnerNameByTeamScores) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    gx_RoomSettings& s = c.settings(0);
    const struct {
        int t1, t2;
        const char* winner;
    } cases[] = {{3, 1, "Delta"}, {1, 3, "Recon"}, {2, 2, "No One"}};
    for (const auto& k : cases) {
        s.Team_1_Score = k.t1;
        s.Team_2_Score = k.t2;
        EXPECT_EQ(c.With(0, [&] { return s.GetWinnerName(); }), k.winner);
    }
}

// The ratio is whole-number division: 5 kills and 2 deaths give 2. With no deaths it is the kill
// count, and with no kills it is the deaths as a negative number. Coins are also whole, need a
// score above the price of one coin, and are 0 for a zero price or a negative score.
TEST(GameFinish, FiguresScoresAndCoins) {
    EXPECT_EQ(gx_GameFinish::Kdr(5, 2), 2);
    EXPECT_EQ(gx_GameFinish::Kdr(5, 0), 5);
    EXPECT_EQ(gx_GameFinish::Kdr(0, 3), -3);
    EXPECT_EQ(gx_GameFinish::Coins(2500, 1000), 2);
    EXPECT_EQ(gx_GameFinish::Coins(1000, 1000), 0);
    EXPECT_EQ(gx_GameFinish::Coins(2500, 0), 0);
    EXPECT_EQ(gx_GameFinish::Coins(-5, 1000), 0);
    EXPECT_EQ(gx_GameFinish::TimePlayedClock(125), "02:05");

    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    c.JoinTeam(0, 1);
    c.Step(5);
    c.With(0, [&] {
        // The score of 2025 already contains the 25 points for the one headshot. The screen
        // therefore shows 2025 - 25 = 2000 as score and lists the headshot apart, while the total
        // counts it once.
        c.client(0).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::KillsKey), 5},
                                                       {std::string(PropertiesKeys::DeathsKey), 2},
                                                       {std::string(PropertiesKeys::ScoreKey), 2025}});
        c.client(0).SetRoomProperties({{std::string(PropertiesKeys::Team1Score), 4}});
    });
    c.Step(5);
    gx_GameManager& gm = c.gm(0);
    gm.Headshots = 1;
    // Puts the start of play 125.2 s in the past. The figure keeps 125 whole seconds, and at 3
    // points a second that gives 375.
    gm.StartPlayTime = c.runtime(0).time().time - 125.2f;
    gx_GameFinish* screen = c.Get<gx_GameFinish>(0);
    c.With(0, [&] { screen->CollectData(); });
    const auto& f = screen->figures;
    EXPECT_EQ(f.kdr, 2);
    EXPECT_EQ(f.timePlayed, 125);
    EXPECT_EQ(f.timeScore, 375);
    EXPECT_EQ(f.headshotScore, 25);
    EXPECT_EQ(f.winScore, 100);  // Delta leads and the local player is in Delta
    EXPECT_EQ(f.total, 375 + 2025 + 100);
    EXPECT_EQ(f.coins, 2);
    EXPECT_EQ(Label(screen->KillsText), "KILLS: <b>5</b>");
    EXPECT_EQ(Label(screen->DeathsText), "DEATHS: <b>2</b>");
    EXPECT_EQ(Label(screen->ScoreText), "SCORE: <b>2000</b>");
    EXPECT_EQ(Label(screen->WinScoreText), "Win Match: +100");
    EXPECT_EQ(Label(screen->KDRText), "2\n<size=10>KDR</size>");
    EXPECT_EQ(Label(screen->TimePlayedText), "TIME PLAYED <b>02:05</b> +375");
    EXPECT_EQ(Label(screen->HeadshotsText), "HEADSHOT! <b>1</b> +25");
    EXPECT_EQ(Label(screen->TotalScoreText), "2500\n<size=9>TOTAL SCORE</size>");
    EXPECT_EQ(Label(screen->CoinsText), "+2\n<size=9>COINS</size>");
    EXPECT_EQ(Label(screen->PlayerNameText), "player0");
    // CollectData does more than fill labels: the earned coins are paid into client 0's game data,
    // so the balance checked here includes the 2 from this match.
    EXPECT_EQ(c.With(0, [] { return gx_GameData::Instance()->VirtualCoins.UserCoins; }), 1002);
}

TEST(RoundEnd, RoundsStyleStartsANewRoundThatResetsScoresAndTeamsAndReopensTheRoom) {
    RoomSetup setup;
    setup.timeRoom = 40;
    setup.style = RoundStyle::Rounds;
    MatchCluster c(2, 0.02f, 0.08);
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    // After 9 s of a 40 s round about 31 s remain, so the room is still open. Another 1.5 s takes
    // it below the 30 s mark.
    c.StepSeconds(9.0f);
    EXPECT_TRUE(c.client(0).RoomIsOpen());
    c.StepSeconds(1.5f);
    // At 30 s remaining the master closes the room, once.
    EXPECT_FALSE(c.client(0).RoomIsOpen());
    EXPECT_FALSE(c.client(0).RoomIsVisible());
    EXPECT_EQ(c.LogCount(0, "Close room to prevent player join"), 1u);
    EXPECT_EQ(c.LogCount(1, "Close room to prevent player join"), 0u);
    // Gives team 2 a lead, sent by client 1, so the round has a winner and client 0's banner
    // proves the score arrived.
    c.With(1, [&] { c.client(1).SetRoomProperties({{std::string(PropertiesKeys::Team2Score), 2}}); });

    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish && c.clock(1).isFinish; }, 2500));
    EXPECT_EQ(Label(c.hud(0).FinalUIText), "Next Round in");
    EXPECT_EQ(Label(c.hud(0).FinalWinnerText), "RECON WON THIS ROUND!");
    EXPECT_TRUE(c.hud(0).FinalUI->activeSelf());
    c.With(0, [&] { c.gm(0).SpawnPlayer(Team::Delta); });
    EXPECT_FALSE(c.gm(0).OurPlayer);  // refused while the round is over
    c.StepSeconds(5.0f);
    EXPECT_EQ(Label(c.hud(1).FinalCountText), "5");

    ASSERT_TRUE(c.StepUntil([&] { return !c.clock(0).isFinish && !c.clock(1).isFinish; }, 400));
    // The clocks may restart before the reset properties have reached both clients, so some frames
    // pass before scores and teams are read.
    c.Step(10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.settings(i).Team_1_Score, 0);
        EXPECT_EQ(c.settings(i).Team_2_Score, 0);
        EXPECT_FALSE(c.gm(i).GameFinish);
        EXPECT_FALSE(c.gm(i).OurPlayer);
        EXPECT_TRUE(c.gm(i).m_RoomCamera->gameObject().activeSelf());
        EXPECT_FALSE(c.menu(i).isPlaying);
        EXPECT_FALSE(c.hud(i).FinalUI->activeSelf());
        EXPECT_EQ(c.clock(i).m_countdown, 10);
        // Each client is asked about both players, itself included, because the team reset has to
        // be visible from both sides.
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(PlayerProp(c.client(i), c.client(j).LocalActorNr(), PropertiesKeys::TeamKey), "None");
    }
    EXPECT_TRUE(c.client(1).RoomIsOpen());
    EXPECT_TRUE(c.client(1).RoomIsVisible());
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Finishing);  // later rounds keep the state

    // The new round runs on both clients (the follower does not end it on the stale reference) and the
    // room is not closed a second time.
    c.StepSeconds(15.0f);
    EXPECT_FALSE(c.clock(0).isFinish);
    EXPECT_FALSE(c.clock(1).isFinish);
    // About 25 s remain here, already below the 30 s mark that closed the room in the first round.
    // That makes the open room and the unchanged log count below meaningful.
    EXPECT_GT(c.clock(1).CurrentTime, 20.0f);
    EXPECT_TRUE(c.client(0).RoomIsOpen());
    EXPECT_EQ(c.LogCount(0, "Close room to prevent player join"), 1u);
    // Joining works again once the new round runs, and the player may pick the other team than
    // before.
    c.JoinTeam(0, 2);
    c.Step(3);
    EXPECT_TRUE(c.gm(0).OurPlayer);
}

TEST(RoundEnd, SingleMatchShowsTheResultScreenThenGoesBackToTheLobby) {
    RoomSetup setup;
    setup.timeRoom = 10;
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    ASSERT_TRUE(c.StepUntil([&] { return c.clock(0).isFinish && c.clock(1).isFinish; }, 1000));
    gx_GameFinish* screen0 = c.Get<gx_GameFinish>(0);
    gx_GameFinish* screen1 = c.Get<gx_GameFinish>(1);
    // The figures are collected as soon as the round ends, but the screen itself stays hidden
    // until the countdown has run out.
    EXPECT_FALSE(screen0->Content->activeSelf());
    EXPECT_EQ(Label(screen1->PlayerNameText), "player1");  // collected at the round end
    ASSERT_TRUE(
        c.StepUntil([&] { return screen0->Content->activeSelf() && screen1->Content->activeSelf(); }, 700));
    EXPECT_EQ(c.clock(0).m_countdown, 10);

    // The leave button goes back at once; the other client leaves by itself after 60 s.
    c.With(0, [&] { screen0->GoToLobby(); });
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "MainMenu"; }, 300));
    EXPECT_EQ(c.LogCount(0, "OnLeftRoom (local)"), 1u);
    EXPECT_FALSE(c.client(0).InRoom());
    // Stops short of the 60 s so that client 1 must still be on the map. The wait that follows
    // covers the rest.
    c.StepSeconds(55.0f);
    EXPECT_EQ(c.ActiveScene(1), "Harbor");
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(1) == "MainMenu"; }, 600));
    EXPECT_FALSE(c.client(1).InRoom());
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// One kill makes player1 the leader but stays under the limit of 2, so the round goes on. The
// second kill ends it on both clients.
TEST(RoomSettings, FreeForAllEndsWhenAPlayerReachesTheKillLimitAndNamesTheLeader) {
    RoomSetup setup;
    setup.mode = "FFA";
    setup.maxKills = 2;
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, 0);
    c.JoinTeam(1, 0);
    c.With(1, [&] {
        c.client(1).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::KillsKey), 1}});
    });
    c.Step(10);
    EXPECT_FALSE(c.clock(0).isFinish);
    EXPECT_EQ(c.menu(0).PlayerStar, "player1");
    EXPECT_EQ(c.hud(0).FFAScoreText->text, "PLAYER STAR:\n<size=14><color=black>player1</color></size>");
    c.With(1, [&] {
        c.client(1).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::KillsKey), 2}});
    });
    c.Step(10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(c.clock(i).isFinish) << i;
        EXPECT_EQ(c.hud(i).FinalWinnerText->text, "PLAYER1 WON THIS ROUND!");
    }
    // Without teams the win bonus follows the leading player: 100 for player1 and nothing for the
    // other.
    EXPECT_EQ(c.Get<gx_GameFinish>(1)->figures.winScore, 100);
    EXPECT_EQ(c.Get<gx_GameFinish>(0)->figures.winScore, 0);
}

// After the clean up the message queue is left stopped, and the scene that opens is the same main
// menu that a normal exit leads to.
TEST(GameManager, LostConnectionCleansUpAndOpensTheDisconnectScene) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    c.With(0, [&] { c.client(0).Disconnect(); });
    c.Step(3);
    EXPECT_EQ(c.LogCount(0, "Clean up a bit after server quit, cause: DisconnectByClientLogic"), 1u);
    EXPECT_FALSE(c.client(0).IsMessageQueueRunning());
    EXPECT_EQ(c.ActiveScene(0), "MainMenu");
}

// StartAll is skipped on purpose, so the map loads while the client is in no room. The game
// manager must spawn nobody, leave the map and log no error.
TEST(GameManager, MapOpenedWithoutAConnectionGoesBackToTheMenu) {
    MatchCluster c(1);
    c.LoadMap(0);
    EXPECT_FALSE(c.gm(0).OurPlayer);
    c.Step(3);
    EXPECT_EQ(c.ActiveScene(0), "MainMenu");
    EXPECT_EQ(c.LogCount(0, "[error]"), 0u);
}

}  // namespace
}  // namespace kora::test
