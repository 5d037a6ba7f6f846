// Flags over the match cluster: taking the enemy flag, carrying it home, drops and returns decided by the
// master, one carrier of two simultaneous pick-ups, and what a joiner replays.
#include <gtest/gtest.h>

#include <vector>

#include "mode_cluster.h"
#include "modes/flag_info.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

// Moves the players' bodies over the flags of a match and compares carrier, place and score on
// each client. Touching an enemy flag takes it, coming near the own flag while it is home
// captures, and a death or a departure drops it. Client 0 is the master, so its copy of a body
// decides where a flag falls. Frames have to pass after each move, because the result is shared by
// calls that reach every client and are replayed to one who joins later.
constexpr int kDelta = 1, kRecon = 2;
const std::string kDeltaFlag = "Flags/FlagDelta";
const std::string kReconFlag = "Flags/FlagRecon";

gx_FlagInfo& Flag(ModeCluster& c, int i, const std::string& path) {
    gx_FlagInfo* flag = c.Find<gx_FlagInfo>(i, path);
    EXPECT_NE(flag, nullptr) << path << " on client " << i;
    return *flag;
}

// The carrier's actor number on every client (0 for none).
std::vector<int> Carriers(ModeCluster& c, const std::string& path) {
    std::vector<int> out;
    for (int i = 0; i < c.size(); ++i)
        out.push_back(Flag(c, i, path).CarrierActor());
    return out;
}

// Reported by each client for itself, so a flag that went home on only some of them shows up in
// the vector.
std::vector<bool> AtHome(ModeCluster& c, const std::string& path) {
    std::vector<bool> out;
    for (int i = 0; i < c.size(); ++i)
        out.push_back(Flag(c, i, path).AtHome());
    return out;
}

// Where the master sees client j's body: the master drops a carrier's flag there.
Vector3 MastersCopy(ModeCluster& c, int j) {
    return c.With(0, [&] { return c.Health(0, j)->transform().position(); });
}

// Flags name their carrier by actor number and use 0 for none, so a client's index in the cluster
// can't be compared with it directly.
int Actor(ModeCluster& c, int i) {
    return c.client(i).LocalPlayer().ActorNumber();
}

// Client i's body walks onto the flag at `path`; the pick-up's echo comes back.
void Touch(ModeCluster& c, int i, const std::string& path) {
    c.MoveTo(i, c.PositionOf(i, path));
    c.Step(10);
}

TEST(Flag, AnEnemyCarriesItHomeAndCapturesWithinFiveOfHisOwnFlag) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 0, kDeltaFlag);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{0, 0, 0})) << "an own flag at home stays";
    Touch(c, 1, kDeltaFlag);
    const int carrier = Actor(c, 1);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{carrier, carrier, carrier}));
    EXPECT_EQ(c.LogCount(1, "Obtained at the Delta flag"), 1u);
    const Vector3 home = c.PositionOf(1, kReconFlag);
    // The reach is less than 5, with the limit left out: at 5.0 he still carries, at 4.99 he
    // captures.
    c.MoveTo(1, home + Vector3(5.0f, 0, 0));
    c.Step(5);
    EXPECT_EQ(Carriers(c, kDeltaFlag)[0], carrier) << "5.0 away is not within reach";
    EXPECT_NEAR(Vector3::Distance(c.PositionOf(1, kDeltaFlag), home), 5.0f, 0.05f) << "the flag follows";
    c.MoveTo(1, home + Vector3(4.99f, 0, 0));
    c.Step(5);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(c.RoomScore(0, "Team2Score"), 1);
    EXPECT_GE(c.Score(1), 150);
    EXPECT_EQ(c.LogCount(1, "Has capture Flag"), 1u);
}

TEST(Flag, NoCaptureWhileTheCarriersOwnFlagIsAway) {
    ModeCluster c("HarborCTF", {kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 1, kDeltaFlag);
    // Each side now carries the other's flag, so the Recon carrier has no flag at home to bring
    // his to.
    Touch(c, 0, kReconFlag);
    ASSERT_EQ(Flag(c, 1, kReconFlag).CarrierActor(), Actor(c, 0));
    // The saved home position is used because the flag itself has moved away. One unit is well
    // within reach, so only the missing flag can prevent the capture.
    c.MoveTo(1, Flag(c, 1, kReconFlag).m_HomePosition + Vector3(1, 0, 0));
    c.Step(10);
    EXPECT_EQ(Flag(c, 0, kDeltaFlag).CarrierActor(), Actor(c, 1));
    EXPECT_EQ(c.RoomScore(0, "Team2Score"), 0);
}

TEST(Flag, ACarrierOnTheHomeSpotKeepsItFromAnotherEnemy) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 1, kDeltaFlag);
    // The carrier stays where he took the flag, so it is still at the home spot when the next
    // enemy steps on it.
    c.StepSeconds(1.0f);
    Touch(c, 2, kDeltaFlag);
    const int carrier = Actor(c, 1);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{carrier, carrier, carrier}));
    // Not at home although it hasn't moved: being carried is enough.
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{false, false, false}));
}

TEST(Flag, ADroppedFlagIsTakenAgainByAnEnemyOrReturnedByItsTeam) {
    // The master carries: the drop lands where his own body fell.
    ModeCluster c("HarborCTF", {kRecon, kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 0, kDeltaFlag);
    const Vector3 at = Vector3(-3, 0, 2);
    c.MoveTo(0, at);
    c.Step(3);
    c.Hit(1, 0, 500);
    c.Step(10);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{false, false, false}));
    EXPECT_NEAR(Vector3::Distance(c.PositionOf(2, kDeltaFlag), at), 0, 0.1f) << "dropped where he fell";
    EXPECT_GT(Flag(c, 2, kDeltaFlag).m_ReturnTimer, 0);
    Touch(c, 2, kDeltaFlag);
    EXPECT_EQ(Carriers(c, kDeltaFlag)[1], Actor(c, 2)) << "another enemy takes it";
    // Picking a dropped flag up does not clear the timer on this client. Only the return below
    // sets it back to -1.
    EXPECT_GT(Flag(c, 1, kDeltaFlag).m_ReturnTimer, 0) << "the return timer keeps running";
    c.Hit(1, 2, 500);
    c.Step(10);
    ASSERT_EQ(Carriers(c, kDeltaFlag)[1], 0);
    // Client 1 is the flag's own Delta player, so the same touch sends it home instead of making
    // him the carrier.
    Touch(c, 1, kDeltaFlag);
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{true, true, true})) << "its team brings it home";
    EXPECT_EQ(Flag(c, 2, kDeltaFlag).m_ReturnTimer, -1);
    // Neither the drops nor the return may count as a capture.
    EXPECT_EQ(c.RoomScore(0, "Team2Score"), 0);
}

TEST(Flag, AnotherClientsCarrierDropsItWhereHisOwnBodyFell) {
    // The master decides the drop from its copy of the carrier, which follows the carrier's stream.
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 2, kDeltaFlag);
    c.MoveTo(2, Vector3(-3, 0, 2));
    // Time for the master's copy of the carrier to catch up, since the drop is placed from that
    // copy.
    c.StepSeconds(1.0f);
    // Taken on the carrier's own client before the hit. The 0.3 allowed below covers what is left
    // between his body and the master's copy.
    const Vector3 fell = c.With(2, [&] { return c.Health(2, 2)->transform().position(); });
    c.Hit(0, 2, 500);
    c.Step(10);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_EQ(Flag(c, i, kDeltaFlag).CarrierActor(), 0) << "client " << i;
        EXPECT_NEAR(Vector3::Distance(c.PositionOf(i, kDeltaFlag), fell), 0, 0.3f) << "client " << i;
    }
}

TEST(Flag, ADroppedFlagGoesHomeAfterItsReturnTime) {
    ModeCluster c("HarborCTF", {kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 1, kDeltaFlag);
    c.MoveTo(1, Vector3(-3, 0, 2));
    c.Step(3);
    c.Hit(0, 1, 500);
    // Still away after 14 s and home after 15.5 s, so the return time must end between the two.
    c.StepSeconds(14.0f);
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{false, false}));
    c.StepSeconds(1.5f);
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{true, true}));
}

TEST(Flag, TwoSimultaneousPickUpsMakeOneCarrierEverywhere) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    const Vector3 flag = c.PositionOf(1, kDeltaFlag);
    // Both jump in the same frame to opposite sides of the flag, so both clients may ask for it
    // before either hears of the other.
    c.MoveTo(1, flag + Vector3(0.3f, 0, 0));
    c.MoveTo(2, flag - Vector3(0.3f, 0, 0));
    c.Step(10);
    const std::vector<int> carriers = Carriers(c, kDeltaFlag);
    // Checked first because three zeros, meaning nobody took it, would also be equal.
    ASSERT_NE(carriers[0], 0);
    // The round brackets make three copies of the first carrier. Braces would make a list of two
    // numbers.
    EXPECT_EQ(carriers, (std::vector<int>(3, carriers[0])));
}

TEST(Flag, ACarrierWhoQuitsDropsItWhereHeWas) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 2, kDeltaFlag);
    c.MoveTo(2, Vector3(4, 0, -2));
    c.StepSeconds(1.0f);
    // Read before he leaves, as his body may be gone afterwards.
    const Vector3 at = MastersCopy(c, 2);
    c.With(2, [&] { c.client(2).LeaveRoom(); });
    c.StepSeconds(1.0f);
    // Only the two clients still in the room are compared.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Flag(c, i, kDeltaFlag).CarrierActor(), 0) << "client " << i;
        EXPECT_NEAR(Vector3::Distance(c.PositionOf(i, kDeltaFlag), at), 0, 0.1f) << "client " << i;
    }
}

TEST(Flag, AJoinerAfterTwoCapturesSeesBothFlagsHome) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play(2));
    // Each capture puts the flag back home, so the second turn can take it from the same place.
    for (int round = 0; round < 2; ++round) {
        Touch(c, 1, kDeltaFlag);
        c.MoveTo(1, c.PositionOf(1, kReconFlag) + Vector3(2, 0, 0));
        c.Step(10);
    }
    ASSERT_EQ(c.RoomScore(0, "Team2Score"), 2);
    ASSERT_TRUE(c.JoinLate(2, kRecon));
    c.Step(10);
    EXPECT_TRUE(Flag(c, 2, kDeltaFlag).AtHome());
    EXPECT_TRUE(Flag(c, 2, kReconFlag).AtHome());
    EXPECT_EQ(Flag(c, 2, kDeltaFlag).CarrierActor(), 0);
    // The joiner gets the room's score, which two replayed captures must not raise to 4.
    EXPECT_EQ(c.RoomScore(2, "Team2Score"), 2);
}

TEST(Flag, ForgedCallsChangeNothing) {
    ModeCluster c("HarborCTF", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    Touch(c, 1, kDeltaFlag);
    const int carrier = Actor(c, 1);
    // Client 2 is of the carrier's team but does not carry the flag, so he may neither capture,
    // return nor drop it, nor report a pick-up in client 1's name.
    c.With(2, [&] {
        net::NetView* view = Flag(c, 2, kDeltaFlag).networkView();
        view->RPC("OnCapture", net::RpcTarget::AllBuffered, c.client(2).LocalPlayer());
        view->RPC("OnReturn", net::RpcTarget::AllBuffered);
        view->RPC("OnDrop", net::RpcTarget::AllBuffered, Vector3(1, 0, 1));
        view->RPC("OnPickup", net::RpcTarget::AllBufferedViaServer, c.client(1).LocalPlayer(), c.ViewOf(1));
    });
    c.Step(10);
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{carrier, carrier, carrier}));
    EXPECT_EQ(c.RoomScore(0, "Team2Score"), 0);
    // Every one of the four calls must have been logged as refused, so none was lost on the way.
    for (const char* method : {"OnCapture", "OnReturn", "OnDrop", "OnPickup"})
        EXPECT_GE(c.LogCount(0, std::string(method) + " from actor"), 1u) << method;
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST(Flag, TheNextRoundOfARoundsMatchBringsACarriedFlagHome) {
    ModeCluster c("HarborCTF", {kDelta, kRecon});
    c.style = RoundStyle::Rounds;
    ASSERT_TRUE(c.Play());
    Touch(c, 1, kDeltaFlag);
    // Away from both flags, so the flag is truly carried when the round ends and only the new
    // round can bring it home.
    c.MoveTo(1, Vector3(-3, 0, 2));
    c.Step(3);
    ASSERT_FALSE(Flag(c, 1, kDeltaFlag).AtHome());
    // Ends the round on each client directly, without waiting for the clock.
    for (int i = 0; i < c.size(); ++i)
        c.With(i, [&] { c.clock(i).FinishRound(); });
    c.StepSeconds(11.0f);
    ASSERT_FALSE(c.clock(0).isFinish);
    EXPECT_EQ(AtHome(c, kDeltaFlag), (std::vector<bool>{true, true}));
    EXPECT_EQ(Carriers(c, kDeltaFlag), (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST(Flag, NothingIsTakenWhileTheMatchWaitsForPlayers) {
    ModeCluster c("HarborCTF", {kRecon}, "CTF");
    // Play is not used, as the test needs the state before a match has enough players.
    RoomSetup setup;
    setup.mode = "CTF";
    setup.map = "HarborCTF";
    ASSERT_TRUE(c.StartAll(setup));
    c.JoinTeam(0, kRecon);
    ASSERT_TRUE(c.StepUntil([&] { return c.HasPlayer(0); }, 500));
    // Makes sure the match is still waiting, otherwise the checks below would say nothing about
    // that state.
    ASSERT_EQ(c.gm(0).GameMatchState, MatchState::Waiting);
    // The same touch by a Recon player takes the flag in a running match, so only the waiting can
    // stop it here.
    Touch(c, 0, kDeltaFlag);
    EXPECT_EQ(Flag(c, 0, kDeltaFlag).CarrierActor(), 0);
    EXPECT_TRUE(Flag(c, 0, kDeltaFlag).AtHome());
}

}  // namespace
}  // namespace kora::test
