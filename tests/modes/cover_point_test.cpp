// Cover points over the match cluster: a lone player in a base his team does not hold captures it after
// seven seconds on every client; a teammate, an enemy at the last tick or leaving early stops it.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "core/player_properties.h"
#include "mode_cluster.h"
#include "modes/cover_point_logic.h"
#include "modes/cover_point_room.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

// Moves the players' bodies in and out of numbered bases, lets seconds pass and then compares who
// holds the base on each client. Entering starts a count on that player's own client if the base
// is free and not his team's already, and the seventh tick sends the capture to the others.
// Presence is shared too, since it decides whether a base is busy. The checks therefore wait a few
// frames after a move, so that the news can arrive.
constexpr int kDelta = 1, kRecon = 2;

// Bases are numbered from 1 here, while the room's Bases array starts at 0, so Base1 is Bases[0].
std::string BasePath(int n) {
    return "CoverPoints/Base" + std::to_string(n);
}

// Client i's own copy of base n. Tests that use a single base leave n out and get Base1.
gx_CoverPointLogic& Base(ModeCluster& c, int i, int n = 1) {
    gx_CoverPointLogic* base = c.Find<gx_CoverPointLogic>(i, BasePath(n));
    EXPECT_NE(base, nullptr) << BasePath(n) << " on client " << i;
    return *base;
}

// Client i walks in (or out of) base n, and the others hear of it.
void Enter(ModeCluster& c, int i, int n = 1) {
    c.MoveTo(i, c.PositionOf(i, BasePath(n)));
    c.Step(5);
}

void Leave(ModeCluster& c, int i, int n = 1) {
    // Six units from the base's centre is outside it, so the move counts as leaving.
    c.MoveTo(i, c.PositionOf(i, BasePath(n)) + Vector3(0, 0, 6));
    c.Step(5);
}

// One entry for each client in order, so a single comparison shows both a wrong holder and clients
// that disagree.
std::vector<Team> Holders(ModeCluster& c, int n) {
    std::vector<Team> out;
    for (int i = 0; i < c.size(); ++i)
        out.push_back(Base(c, i, n).TeamDomine);
    return out;
}

TEST(CoverPoint, ALonePlayerCapturesOnTheSeventhTickWhileTheBarCountsDown) {
    ModeCluster c("HarborCP", {kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    gx_CoverPointRoom* room = c.Get<gx_CoverPointRoom>(0);
    ASSERT_NE(room, nullptr);
    // Enter is not used because its five frames would pass before the loop starts to watch the
    // bar.
    c.MoveTo(0, c.PositionOf(0, BasePath(1)));
    std::vector<std::string> shown;
    // The loop ends with the capture on client 0. The limit of 400 frames is 8 s at 50 frames a
    // second, one more than the capture needs.
    for (int frame = 0; frame < 400 && Base(c, 0).TeamDomine == Team::None; ++frame) {
        c.Step();
        if (frame == 5) {
            EXPECT_TRUE(Base(c, 1).BaseBusy()) << "the other client hears who is inside";
        }
        const std::string text = room->BarText->text;
        // A text is kept only when the bar is visible and the text differs from the last one, so
        // the many frames showing 7 add one entry.
        if (room->CoverBarUI->activeSelf() && (shown.empty() || shown.back() != text)) shown.push_back(text);
    }
    const std::vector<std::string> expected = {"COVER POINT IN: <b>7</b>", "COVER POINT IN: <b>6</b>",
                                               "COVER POINT IN: <b>5</b>", "COVER POINT IN: <b>4</b>",
                                               "COVER POINT IN: <b>3</b>", "COVER POINT IN: <b>2</b>",
                                               "COVER POINT IN: <b>1</b>", "COVER POINT IN: <b>0</b>"};
    EXPECT_EQ(shown, expected);
    // Client 0 already has the capture when the loop ends. The other client needs some frames to
    // hear of it.
    c.Step(10);
    EXPECT_EQ(Holders(c, 1), (std::vector<Team>{Team::Delta, Team::Delta}));
    for (int i = 0; i < c.size(); ++i) {
        Image* icon = Base(c, i).BaseIcon.get();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->fill(), 1);
        EXPECT_EQ(icon->color, c.With(i, [] { return PlayerProperties::GetTeamColor(Team::Delta); }));
    }
    EXPECT_EQ(c.RoomScore(1, "Team1Score"), 1);
    // A lower bound, so other points the player may have earned don't break the test.
    EXPECT_GE(c.Score(0), 150);
    EXPECT_EQ(c.Get<gx_CoverPointRoom>(1)->Bases[0], "Delta");
    EXPECT_EQ(c.LogCount(0, "has Domine the Base1"), 1u);
}

struct Stop {
    const char* name;
    int teams[3];
    int second;  // client 2 (or 1) comes in, or client 0 goes out, this many seconds into the capture
    bool leave;  // client 0 leaves instead
};

void PrintTo(const Stop& p, std::ostream* os) {
    *os << p.name;
}

class CoverPointStop : public ::testing::TestWithParam<Stop> {};

// One player starts to capture alone and is interrupted just before a tick. Three seconds later no
// client may show a holder and the count must be back at 7, so a new try would start from the
// beginning.
TEST_P(CoverPointStop, NoCaptureAndTheCountdownStartsOver) {
    const Stop& s = GetParam();
    ModeCluster c("HarborCP", {s.teams[0], s.teams[1], s.teams[2]});
    ASSERT_TRUE(c.Play());
    Enter(c, 0);
    // With the 0.1 s spent in Enter the move comes 0.1 s before the chosen second. For 7 that is
    // 0.1 + 6.8 = 6.9 s, just ahead of the last tick.
    c.StepSeconds(static_cast<float>(s.second) - 0.2f);
    if (s.leave) {
        Leave(c, 0);
    } else {
        Enter(c, 2);
    }
    c.StepSeconds(3.0f);
    // All three clients are compared, since a capture sent in spite of the interruption would show
    // on the others too.
    EXPECT_EQ(Holders(c, 1), (std::vector<Team>{Team::None, Team::None, Team::None}));
    EXPECT_EQ(c.RoomScore(1, "Team1Score"), 0);
    EXPECT_EQ(Base(c, 0).TimeToCoverPoint, 7);
    EXPECT_FALSE(Base(c, 0).countstarted);
}

INSTANTIATE_TEST_SUITE_P(Ways, CoverPointStop,
                         ::testing::Values(Stop{"LeavingAtSix", {kDelta, kRecon, kRecon}, 6, true},
                                           Stop{"EnemyAtTheLastTick", {kDelta, kRecon, kRecon}, 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoverPoint, ATeammateInsideBlocksAndAnOwnBaseOnlyReportsTheVisit) {
    ModeCluster c("HarborCP", {kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    // The order matters: client 0 finds the base empty and starts the count, so client 2 finds it
    // busy and gets none. The first count goes on and captures.
    Enter(c, 0);
    Enter(c, 2);
    EXPECT_FALSE(Base(c, 2).countstarted) << "the base was busy";
    c.StepSeconds(8.0f);
    ASSERT_EQ(Holders(c, 1), (std::vector<Team>{Team::Delta, Team::Delta, Team::Delta}));
    EXPECT_EQ(c.RoomScore(1, "Team1Score"), 1) << "one capture, by client 0";
    // Both have to leave, or the next visit would find a busy base and prove nothing about one
    // that is already held.
    Leave(c, 0);
    Leave(c, 2);
    ASSERT_FALSE(Base(c, 1).BaseBusy());
    Enter(c, 2);
    EXPECT_FALSE(Base(c, 2).countstarted) << "Delta holds it already";
    // The visit is reported to the others even though no count starts.
    EXPECT_TRUE(Base(c, 1).BaseBusy());
    c.StepSeconds(8.0f);
    EXPECT_EQ(c.RoomScore(1, "Team1Score"), 1);
}

TEST(CoverPoint, AJoinerSeesEveryCaptureInItsHoldersColour) {
    ModeCluster c("HarborCP", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    // Delta takes bases 1 and 3 and Recon takes base 2, which gives the 2 to 1 the joiner must
    // see.
    const std::pair<int, int> captures[] = {{0, 1}, {1, 2}, {0, 3}};  // client, base
    for (auto [who, base] : captures) {
        Enter(c, who, base);
        c.StepSeconds(7.5f);
        // The player steps out before the next capture, so no base is still occupied when the
        // third client joins.
        Leave(c, who, base);
    }
    ASSERT_TRUE(c.JoinLate(2, kRecon));
    c.Step(10);
    EXPECT_EQ(Base(c, 2, 1).TeamDomine, Team::Delta);
    EXPECT_EQ(Base(c, 2, 2).TeamDomine, Team::Recon);
    EXPECT_EQ(Base(c, 2, 3).TeamDomine, Team::Delta);
    EXPECT_EQ(c.Get<gx_CoverPointRoom>(2)->Bases[1], "Recon");
    EXPECT_EQ(c.Score(2), 0) << "nothing scored on a replay";
    // The joiner gets the room's score as it stands. The replayed captures must not add to it
    // again.
    EXPECT_EQ(c.RoomScore(2, "Team1Score"), 2);
    EXPECT_EQ(c.RoomScore(2, "Team2Score"), 1);
}

TEST(CoverPoint, OneReportedInsideWhoseCopyStandsAwayIsNoLongerCounted) {
    ModeCluster c("HarborCP", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Enter(c, 2);
    // Client 1 claims to be inside from where he stands, 6 m out.
    c.MoveTo(1, c.PositionOf(1, BasePath(1)) + Vector3(0, 0, 6));
    // Lets the other clients' copies of client 1 reach the new place before he claims to be
    // inside.
    c.StepSeconds(0.5f);
    c.With(1, [&] { Base(c, 1).networkView()->RPC("SyncBusy", net::RpcTarget::All, true); });
    c.Step(5);
    const int real = c.client(2).LocalPlayer().ActorNumber();
    const int liar = c.client(1).LocalPlayer().ActorNumber();
    // Players are listed in the order reported, so the one who really entered comes first. The
    // false claim is accepted at first.
    ASSERT_EQ(Base(c, 0).PlayersInBase, (std::vector<int>{real, liar}));
    // Time for the other clients to compare the claim with where their copy of the player stands
    // and to drop him.
    c.StepSeconds(2.0f);
    EXPECT_EQ(Base(c, 0).PlayersInBase, (std::vector<int>{real})) << "the one inside stays counted";
    EXPECT_EQ(Base(c, 2).PlayersInBase, (std::vector<int>{real}));
    EXPECT_GE(c.LogCount(0, "is away from Base1: no longer counted inside"), 1u);
}

TEST(CoverPoint, QuittingInsideFreesTheBaseAndAnOutsiderCannotCapture) {
    ModeCluster c("HarborCP", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Enter(c, 1);
    ASSERT_TRUE(Base(c, 0).BaseBusy());
    // He leaves the room without walking out, so the others have to drop him from the base
    // themselves.
    c.With(1, [&] { c.client(1).LeaveRoom(); });
    c.StepSeconds(1.0f);
    EXPECT_FALSE(Base(c, 0).BaseBusy());
    EXPECT_FALSE(Base(c, 2).BaseBusy());
    // Client 2 never stood inside.
    c.With(2, [&] { Base(c, 2).networkView()->RPC("SyncDomine", net::RpcTarget::AllBuffered); });
    c.Step(10);
    // The refused call must leave the base neutral on client 0, which also logs who sent it.
    EXPECT_EQ(Base(c, 0).TeamDomine, Team::None);
    EXPECT_GE(c.LogCount(0, "SyncDomine from actor"), 1u);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST(CoverPoint, TheNextRoundOfARoundsMatchMakesEveryBaseNeutral) {
    ModeCluster c("HarborCP", {kDelta, kRecon});
    c.style = RoundStyle::Rounds;
    ASSERT_TRUE(c.Play());
    Enter(c, 0);
    c.StepSeconds(7.5f);
    ASSERT_EQ(Holders(c, 1), (std::vector<Team>{Team::Delta, Team::Delta}));
    // The round is ended by hand on each client instead of waiting for its time to run out.
    for (int i = 0; i < c.size(); ++i)
        c.With(i, [&] { c.clock(i).FinishRound(); });
    c.StepSeconds(11.0f);
    ASSERT_FALSE(c.clock(0).isFinish);
    // Besides the bases, the room's own record of holders checked next must be cleared as well.
    EXPECT_EQ(Holders(c, 1), (std::vector<Team>{Team::None, Team::None}));
    EXPECT_EQ(c.Get<gx_CoverPointRoom>(1)->Bases[0], "");
}

}  // namespace
}  // namespace kora::test
