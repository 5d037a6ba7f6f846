// Bomb sites over the match cluster: planting and defusing by holding the action button, the armed site
// hiding the others on every client and for a joiner, the round's end and score, forged calls refused.
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cmath>

#include "match/round_time.h"
#include "mode_cluster.h"
#include "modes/bomb_defuse.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

// Each scenario runs a whole match on several clients, moves their bodies onto a site, holds the
// action button and then compares that site's state client by client. The numbers passed to
// ModeCluster are the clients' teams in order, so client 0 is usually the Delta defender and
// client 1 the Recon planter. Play has to come first, and frames must pass after a move or a key
// change before its effect is checked. Calls that a client refuses are found by their text in its
// log.
constexpr int kDelta = 1, kRecon = 2;
const std::string kSiteA = "BombSites/SiteA";  // defended by Delta
const std::string kSiteB = "BombSites/SiteB";  // defended by Recon

// Every client has its own copy of the site, so i picks whose view is tested. EXPECT_NE is used
// because ASSERT_NE can stand only in functions that return nothing.
gx_BombDefuse& Site(ModeCluster& c, int i, const std::string& path = kSiteA) {
    gx_BombDefuse* site = c.Find<gx_BombDefuse>(i, path);
    EXPECT_NE(site, nullptr) << path << " on client " << i;
    return *site;
}

// Client i walks onto a site (A unless told) and holds the action button for `seconds`, then lets go unless
// told to hold.
void HoldOnSite(ModeCluster& c, int i, float seconds, bool release = true, const std::string& site = kSiteA) {
    c.MoveTo(i, c.PositionOf(i, site));
    // The site has to notice the body before the button goes down, hence the frames between the
    // move and the hold.
    c.Step(3);
    c.HoldAction(i, true);
    c.StepSeconds(seconds);
    if (release) c.HoldAction(i, false);
    // Gives the release, or the last calls sent, time to be seen before the caller checks
    // anything.
    c.Step(2);
}

// Recon's client 1 arms site A (7 ticks and the echo).
void Arm(ModeCluster& c) {
    HoldOnSite(c, 1, 7.3f);
    // A failing ASSERT leaves only this helper, so the calling test still goes on.
    ASSERT_TRUE(Site(c, 0).Active);
}

TEST(BombSite, ReleasedBeforeTheSeventhTickStartsOverThenSevenTicksArmItEverywhere) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.MoveTo(1, c.PositionOf(1, kSiteA));
    c.Step(3);
    ASSERT_TRUE(Site(c, 1).CanPlant);
    EXPECT_EQ(Site(c, 1).HintText(), "Press [E] to plant bomb!.");
    EXPECT_FALSE(Site(c, 0).CanPlant) << "the defenders' client offers nothing";
    c.HoldAction(1, true);
    // Up to the sixth tick, then let go one frame before the seventh.
    ASSERT_TRUE(c.StepUntil([&] { return Site(c, 1).TimeRemaing <= 1; }, 500));
    // The defenders' client has to know of the plant while it is still running, not only once the
    // bomb is armed.
    EXPECT_TRUE(Site(c, 0).isBussy);
    EXPECT_EQ(Site(c, 1).ProgressText(), "Activating bomb in: 1.0");
    // A tick is 50 frames: 49 pass with the button down, and the release is seen in the 50th.
    c.Step(49);
    c.HoldAction(1, false);  // seen in the next frame, the last before the seventh tick
    // Runs well past the moment of the seventh tick, so a count that had not stopped would arm the
    // bomb here.
    c.StepSeconds(1.0f);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_FALSE(Site(c, i).Active) << "client " << i;
        EXPECT_FALSE(Site(c, i).isBussy) << "client " << i;
    }
    EXPECT_EQ(Site(c, 1).TimeRemaing, 7);
    EXPECT_EQ(c.LogCount(0, "BombActive from actor"), 0u) << "no tick after the release sent an arming";
    // The second try has to last all seven ticks again. Had the count resumed at the one tick
    // left, the check for 7 above would have failed.
    c.HoldAction(1, true);
    c.StepSeconds(7.3f);
    for (int i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Site(c, i).Active);
        // Arming A shuts B on every client: it can't be used and its bomb object is hidden.
        EXPECT_FALSE(Site(c, i, kSiteB).CanUseThis);
        EXPECT_FALSE(c.With(i, [&] { return Site(c, i, kSiteB).BombObject->activeSelf(); }));
    }
}

TEST(BombSite, APlayerEnteringWhileSomeonePlantsIsIgnored) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    // The button stays down after the helper returns, so client 1 is still planting when client 2
    // arrives.
    HoldOnSite(c, 1, 2.0f, false);
    ASSERT_TRUE(Site(c, 2).isBussy);
    // Beside the planter, not on top of him, but still on the site.
    c.MoveTo(2, c.PositionOf(2, kSiteA) + Vector3(1, 0, 1));
    c.Step(3);
    EXPECT_FALSE(Site(c, 2).CanPlant);
    EXPECT_EQ(Site(c, 2).HintText(), "");
    // Together with the 2 s already held this makes 7.5 s, enough for all seven ticks.
    c.StepSeconds(5.5f);
    EXPECT_TRUE(Site(c, 2).Active) << "the first planter's plant goes on";
}

TEST(BombSite, OfTwoPlayersPressingAtOnceTheFirstCallPlants) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.MoveTo(1, c.PositionOf(1, kSiteA));
    c.MoveTo(2, c.PositionOf(2, kSiteA) + Vector3(1, 0, 1));
    c.Step(3);
    c.HoldAction(1, true);
    c.HoldAction(2, true);
    c.Step(5);
    // Either player may win the race, so the winner is read from client 0 and the others are
    // compared with it.
    const std::string planter = Site(c, 0).ActorPlant;
    const int second = planter == c.client(1).NickName() ? 2 : 1;
    for (int i = 0; i < c.size(); ++i)
        EXPECT_EQ(Site(c, i).ActorPlant, planter) << "client " << i;
    EXPECT_EQ(Site(c, second).ProgressText(), "") << "the second counts nothing";
    // The loser's release must not end the winner's plant, which would happen if a stop were
    // accepted from anyone.
    c.HoldAction(second, false);  // its stop changes nothing
    c.StepSeconds(7.3f);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_TRUE(Site(c, i).Active) << "client " << i;
    // Losing a race is ordinary play, so the late start must not be logged like a refused call.
    EXPECT_EQ(c.LogCount(0, "StartPlantBomb from actor"), 0u) << "nothing forged here";
}

// Each team plants at the other's site: client 0 of Delta at B, client 1 of Recon at A. The test
// doesn't fix which one wins, only that all clients agree.
TEST(BombSite, OfTwoSitesArmedInTheSameFrameTheFirstArmedGoesOff) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.MoveTo(0, c.PositionOf(0, kSiteB));
    c.MoveTo(1, c.PositionOf(1, kSiteA));
    c.Step(3);
    c.HoldAction(0, true);
    c.HoldAction(1, true);
    c.StepSeconds(7.3f);
    // The winner is taken from client 0. If B is armed, the names swap and A becomes the site that
    // must be closed.
    const bool aArmed = Site(c, 0).Active;
    const std::string& armed = aArmed ? kSiteA : kSiteB;
    const std::string& other = aArmed ? kSiteB : kSiteA;
    for (int i = 0; i < c.size(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_TRUE(Site(c, i, armed).Active);
        EXPECT_TRUE(Site(c, i, armed).CanUseThis);
        EXPECT_FALSE(Site(c, i, other).Active);
        EXPECT_FALSE(Site(c, i, other).isBussy) << "the other plant stopped";
    }
    // Covers the bomb's 20 s, the time until the round is decided and the pause after it, 27.6 s
    // in all.
    c.StepSeconds(20 + 2.1f + 5.5f);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_TRUE(c.clock(i).isFinish) << "the bomb went off and ended the round on client " << i;
}

struct Outcome {
    const char* name;
    // Points at kSiteA or kSiteB, which live as long as the program, so the parameter needs no
    // copy.
    const std::string* site;
    int planter, defuser;  // clients; no defuser (-1): the bomb goes off
    const char* winner;
    // The room's scores expected at the end. One side gets a single point, whether by a blast or
    // by a defuse.
    int team1, team2;
};

// GoogleTest finds this overload by the parameter's type and prints the name in its messages
// instead of the raw bytes.
void PrintTo(const Outcome& p, std::ostream* os) {
    *os << p.name;
}

class BombRound : public ::testing::TestWithParam<Outcome> {};

// Goes through the round in stages: plant, then defuse or blast, then a decided round with the
// clock still running, then the finished clock and the scores. For DefuseOnRecons client 0 plants
// at B, client 2 defuses, Recon gets the point for 0 to 1 and client 2 gets the 200.
TEST_P(BombRound, TheRoundEndsWithTheWinnersPointAfterTheNextRoundPause) {
    const Outcome& o = GetParam();
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    HoldOnSite(c, o.planter, 7.3f, true, *o.site);
    ASSERT_TRUE(Site(c, 2, *o.site).Active);
    const int scorer = o.defuser >= 0 ? o.defuser : o.planter;
    // Read after the plant, so that only what the defuse or the blast brings is measured.
    const int scoreBefore = c.Score(scorer);
    if (o.defuser >= 0) {
        // The defuse takes about 7.4 s with its extra frames, well inside the 20 s before the bomb
        // goes off.
        HoldOnSite(c, o.defuser, 7.3f, true, *o.site);
        for (int i = 0; i < c.size(); ++i)
            EXPECT_FALSE(Site(c, i, *o.site).Active) << "client " << i;
    } else {
        // Half a second past the countdown the bomb is done, but the winner is named only after
        // the further wait below.
        c.StepSeconds(20.5f);
        for (int i = 0; i < c.size(); ++i)
            EXPECT_TRUE(Site(c, i, *o.site).BombDone) << "client " << i;
        c.StepSeconds(2.2f);
    }
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_TRUE(Site(c, i, *o.site).RoundFinish) << "client " << i;
        EXPECT_EQ(Site(c, i, *o.site).lastWinner, o.winner) << "client " << i;
        EXPECT_FALSE(c.clock(i).isFinish) << "the pause comes first";
    }
    std::string upper = o.winner;
    // toupper is defined only for values of unsigned char, so a char that may be negative is
    // converted first.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Site(c, 2, *o.site).WinnerText(), "TEAM " + upper + " WON THIS ROUND\n<size=10>WAIT...</size>");
    // Lets the pause run out. Only then may the clock finish and the team's point appear.
    c.StepSeconds(5.3f);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_TRUE(c.clock(i).isFinish) << "client " << i;
        EXPECT_EQ(c.RoomScore(i, "Team1Score"), o.team1);
        EXPECT_EQ(c.RoomScore(i, "Team2Score"), o.team2);
    }
    EXPECT_EQ(c.Score(scorer) - scoreBefore, 200);
    EXPECT_EQ(c.ActiveScene(0), "HarborBomb") << "the round's end, not the lobby";
}

// Site A is Delta's (client 0), site B Recon's (clients 1 and 2).
INSTANTIATE_TEST_SUITE_P(Outcomes, BombRound,
                         ::testing::Values(Outcome{"ExplosionOnDeltas", &kSiteA, 1, -1, "Recon", 0, 1},
                                           Outcome{"DefuseOnDeltas", &kSiteA, 1, 0, "Delta", 1, 0},
                                           Outcome{"ExplosionOnRecons", &kSiteB, 0, -1, "Delta", 1, 0},
                                           Outcome{"DefuseOnRecons", &kSiteB, 0, 2, "Recon", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With BombTeam set to All the site has no defenders: client 0 can plant at what is normally his
// own site, and the blast ends the round with no winner.
TEST(BombSite, ASiteNobodyDefendsIsPlantableByEveryTeamAndScoresNothing) {
    ModeCluster c("HarborBomb", {kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    // The field is set directly and is not sent to anyone, so each client's copy must be changed.
    for (int i = 0; i < c.size(); ++i)
        Site(c, i).BombTeam = Team::All;
    HoldOnSite(c, 0, 7.3f);
    ASSERT_TRUE(Site(c, 1).Active) << "Delta plants an undefended site";
    c.MoveTo(1, c.PositionOf(1, kSiteA));
    c.Step(3);
    EXPECT_FALSE(Site(c, 1).CanDesactive) << "and nobody defuses it";
    c.StepSeconds(20 + 2.2f + 5.3f);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_TRUE(c.clock(i).isFinish);
        EXPECT_EQ(Site(c, i).lastWinner, "");
        // The two scores are added so that a point given to either team fails the check.
        EXPECT_EQ(c.RoomScore(i, "Team1Score") + c.RoomScore(i, "Team2Score"), 0);
    }
}

TEST(BombSite, TheCountdownTurnsRedAtFiveSeconds) {
    ModeCluster c("HarborBomb", {kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    gx_BombDefuse& site = Site(c, 0);
    // Set by hand, so the texts can be checked at exact times without planting or waiting.
    site.Active = true;
    // The limit itself counts as red: 5.1 is not, 5.0 is.
    for (auto [left, red] : {std::pair{5.1f, false}, {5.0f, true}, {0.5f, true}}) {
        site.countdown = left;
        EXPECT_EQ(site.CountdownRed(), red) << left;
    }
    site.countdown = 5.0f;
    // The time is padded to two digits before the point, so 5.0 reads 05.0.
    EXPECT_EQ(c.With(0, [&] { return site.CountdownText(); }), "Delta Bomb will explode in: 05.0");
}

TEST(BombSite, AJoinerSeesTheArmedSiteWithTheSameTimeLeftAndTheOthersHidden) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    // Only the first two clients start the match. The third is kept back for JoinLate.
    ASSERT_TRUE(c.Play(2));
    Arm(c);
    c.StepSeconds(4.0f);
    ASSERT_TRUE(c.JoinLate(2, kRecon));
    // Read after the join, so both clients are compared at the same moment.
    const float left = Site(c, 0).countdown;
    ASSERT_GT(left, 0);
    EXPECT_TRUE(Site(c, 2).Active);
    // A joiner who started the count afresh would be at least the 4 s stepped above ahead, far
    // outside the 0.2 s allowed.
    EXPECT_NEAR(Site(c, 2).countdown, left, 0.2f) << "counted from the arming, not from the joining";
    EXPECT_FALSE(Site(c, 2, kSiteB).CanUseThis);
    EXPECT_FALSE(c.With(2, [&] { return Site(c, 2, kSiteB).BombObject->activeSelf(); }));
}

TEST(BombSite, AJoinerAfterADefuseStaysInTheMatchWithTheSiteReset) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    Arm(c);
    HoldOnSite(c, 0, 7.3f);
    ASSERT_FALSE(Site(c, 1).Active);
    ASSERT_TRUE(c.JoinLate(2, kRecon));
    // Leaves time for anything the replayed plant and defuse might set off before the joiner's
    // state is checked.
    c.StepSeconds(2.0f);
    EXPECT_FALSE(Site(c, 2).Active);
    EXPECT_FALSE(Site(c, 2).RoundFinish) << "a replay runs no defuse sequence";
    EXPECT_EQ(c.ActiveScene(2), "HarborBomb");
    EXPECT_EQ(c.Score(2), 0);
}

struct Gone {
    const char* name;
    bool defuser;  // else the planter
    bool quits;    // else dies
};

void PrintTo(const Gone& p, std::ostream* os) {
    *os << p.name;
}

class HolderGone : public ::testing::TestWithParam<Gone> {};

// A plant or a defuse stops when its holder dies or quits: the site is free on every other client and the
// bomb's state stays as it was.
TEST_P(HolderGone, TheSiteIsFreeAgain) {
    const Gone& g = GetParam();
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    if (g.defuser) Arm(c);
    // The two are always enemies, so the other can shoot the holder. A defuser is client 0 facing
    // the bomb that client 1 armed, a planter is client 1.
    const int holder = g.defuser ? 0 : 1, other = g.defuser ? 1 : 0;
    HoldOnSite(c, holder, 3.0f, false);
    // Client 2 only watches, so this shows that the hold is known beyond the two involved.
    ASSERT_TRUE(Site(c, 2).isBussy);
    if (g.quits) {
        c.With(holder, [&] { c.client(holder).LeaveRoom(); });
    } else {
        c.Hit(other, holder, 500);
    }
    c.StepSeconds(1.0f);
    for (int i : {other, 2})
        EXPECT_FALSE(Site(c, i).isBussy) << "client " << i;
    // With the 3 s held and the second above this makes 9 s, so a hold that had gone on would have
    // finished its seven ticks.
    c.StepSeconds(5.0f);
    // The bomb must be as it was before the hold: still armed if a defuser was lost, still unarmed
    // if a planter was. The holder's own client is left out because it may have quit the room.
    for (int i : {other, 2})
        EXPECT_EQ(Site(c, i).Active, g.defuser) << "client " << i << ": neither armed nor defused";
}

INSTANTIATE_TEST_SUITE_P(Ways, HolderGone,
                         ::testing::Values(Gone{"DefuserDies", true, false}, Gone{"DefuserQuits", true, true},
                                           Gone{"PlanterDies", false, false},
                                           Gone{"PlanterQuits", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BombSite, ForgedCallsChangeNothing) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    HoldOnSite(c, 1, 2.0f, false);
    c.With(2, [&] {
        // The calls go through client 2's own view of the site, so they reach the others as that
        // player's and not as the planter's.
        net::NetView* view = Site(c, 2).networkView();
        // Arming a site somebody else plants, and defusing a bomb that nobody defuses.
        view->RPC("BombActive", net::RpcTarget::AllBuffered, true, 0);
        view->RPC("DesactiveBomb", net::RpcTarget::AllBuffered);
        // A defender planting his own site.
    });
    // Client 0 is of Delta, which defends this site, and client 1 is already planting there.
    c.With(0, [&] { Site(c, 0).networkView()->RPC("StartPlantBomb", net::RpcTarget::AllBuffered, true); });
    c.Step(10);
    for (int i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Site(c, i).Active);
        // The real planter keeps the site, so the refused calls have not disturbed the plant in
        // progress.
        EXPECT_EQ(Site(c, i).ActorPlant, c.client(1).NickName());
        EXPECT_GE(c.LogCount(i, "BombActive from actor"), 1u);
        EXPECT_GE(c.LogCount(i, "DesactiveBomb from actor"), 1u);
        EXPECT_GE(c.LogCount(i, "StartPlantBomb from actor"), 1u);
    }
}

TEST(BombSite, TheNextRoundOfARoundsMatchResetsEverySite) {
    ModeCluster c("HarborBomb", {kDelta, kRecon});
    // Chosen before Play, because the match is started with it.
    c.style = RoundStyle::Rounds;
    ASSERT_TRUE(c.Play());
    Arm(c);
    // Blast, decision and pause take 28 s here, after which the first round must be over.
    c.StepSeconds(20.5f + 2.2f + 5.3f);
    ASSERT_TRUE(c.clock(0).isFinish);
    // Long enough for the next round to begin, which shows as a clock that is no longer finished.
    c.StepSeconds(11.0f);
    for (int i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(c.clock(i).isFinish);
        // Both sites are checked because they were left in different states: A had gone off, B had
        // been hidden when A was armed.
        for (const std::string& path : {kSiteA, kSiteB}) {
            EXPECT_TRUE(Site(c, i, path).CanUseThis);
            EXPECT_FALSE(Site(c, i, path).Active);
            EXPECT_FALSE(Site(c, i, path).BombDone);
            EXPECT_TRUE(c.With(i, [&] { return Site(c, i, path).BombObject->activeSelf(); }));
        }
    }
}

}  // namespace
}  // namespace kora::test
