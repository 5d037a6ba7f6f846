// Kick votes and the idle check over the match cluster on Harbor.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "core/network_game.h"
#include "core/properties_keys.h"
#include "lobby/lobby.h"
#include "match/ui_references.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "player_cluster.h"
#include "social/afk.h"
#include "social/kick_votation.h"
#include "social/kick_votation_ui.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

// Looked up inside With to get client i's own instance, and dereferenced unchecked, so the match
// must be running.
gx_KickVotation& Vote(PlayerCluster& c, int i) {
    return *c.With(i, [] { return gx_KickVotation::Instance(); });
}

// One step with the key down lets a frame see the press. The five steps after the release let the
// resulting vote travel to the other clients.
void Press(PlayerCluster& c, int i, KeyCode key) {
    c.With(i, [&] { Input::state().KeyDown(key); });
    c.Step();
    c.With(i, [&] { Input::state().KeyUp(key); });
    c.Step(5);
}

// Three players, each with the network helper the lobby would have made.
struct VoteRoom : PlayerCluster {
    // Each helper is created in its own client's runtime, before the tests call Play().
    VoteRoom() : PlayerCluster({kDelta, kRecon, kDelta}) {
        for (int i = 0; i < 3; ++i)
            With(i, [&] { runtime(i).CreateGameObject("NetworkGame")->AddComponent<gx_NetworkGame>(); });
    }
    // The player as client i knows itself, which RequestKick takes as its target.
    net::Player Actor(int i) { return client(i).LocalPlayer(); }
};

TEST(KickVote, BothOtherPlayersVotingYesKickTheTargetAndItCannotVote) {
    VoteRoom c;
    ASSERT_TRUE(c.Play());
    // Client 1 asks for the vote, and it has to open on all three clients, the target included.
    c.With(1, [&] { Vote(c, 1).RequestKick(c.Actor(2)); });
    c.Step(5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Vote(c, i).IsOpen) << i;
    gx_KickVotationUI& targetUI = *Vote(c, 2).UI.get();
    EXPECT_TRUE(targetUI.Window.get()->activeSelf());
    EXPECT_FALSE(targetUI.KeyInfoUI.get()->activeSelf()) << "the target sees no key hint";
    EXPECT_EQ(targetUI.VotingText.get()->text, "KICK '" + c.client(2).NickName() + "'?");

    Press(c, 2, KeyCode::F1);  // the target cannot vote
    // F1 is the yes key, so a count still at zero on another client shows that the target's press
    // was not taken.
    EXPECT_EQ(Vote(c, 0).YesCount, 0);
    c.With(1, [&] { Vote(c, 1).RequestKick(c.Actor(0)); });  // a second request while one runs: ignored
    Press(c, 0, KeyCode::F1);
    // The second press must not count. Otherwise client 0 alone would reach the two votes needed
    // and the target would be gone before client 1 votes.
    Press(c, 0, KeyCode::F1);  // one vote per player
    EXPECT_EQ(Vote(c, 1).YesCount, 1);
    EXPECT_TRUE(c.client(2).InRoom());
    // The target has no vote, so this is the second yes of two voters and decides the vote. The
    // ten steps leave time for the result and the kick to arrive.
    Press(c, 1, KeyCode::F1);
    c.Step(10);
    EXPECT_FALSE(c.client(2).InRoom());
    // The mark is read from the kicked client's own preferences, so it is still there after the
    // room is gone.
    EXPECT_EQ(c.With(2, [] { return PlayerPrefs::GetInt(PropertiesKeys::KickKey); }), 1);
    EXPECT_FALSE(Vote(c, 0).IsOpen);
    EXPECT_EQ(Vote(c, 1).UI.get()->VotingText.get()->text, c.client(2).NickName() + " HAS BEEN KICKED!");
}

TEST(KickVote, ForgedCallsAreRefusedAndAVoteWithoutMajorityEndsAfterThirtySeconds) {
    VoteRoom c;
    ASSERT_TRUE(c.Play());
    c.With(0, [&] { Vote(c, 0).RequestKick(c.Actor(2)); });
    // Sending the RPCs directly skips the local key and role checks, so each receiver has to judge
    // the sender. Both go to All, which is why the loop below looks at the sender's own copy too.
    c.Step(5);
    // The target's own vote and a non-master's decision are refused everywhere.
    c.With(2, [&] { Vote(c, 2).networkView()->RPC("RPCReceiveVote", net::RpcTarget::All, true); });
    c.With(1, [&] { Vote(c, 1).networkView()->RPC("EndVotation", net::RpcTarget::All, true); });
    c.Step(10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Vote(c, i).IsOpen) << i;
        EXPECT_EQ(Vote(c, i).YesCount, 0) << i;
    }
    Press(c, 0, KeyCode::F1);
    Press(c, 1, KeyCode::F2);  // one each way: no majority of two voters
    // The vote lasts thirty seconds: after 20 it must still be open, and 11 more bring it to 31,
    // just past the end.
    c.StepSeconds(20);
    EXPECT_TRUE(Vote(c, 1).IsOpen);
    c.StepSeconds(11);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Vote(c, i).IsOpen) << i;
    EXPECT_TRUE(c.client(2).InRoom());
    EXPECT_EQ(Vote(c, 1).UI.get()->VotingText.get()->text, c.client(2).NickName() + " HAS NOT BEEN KICKED!");
}

TEST(KickVote, TwoPlayersCannotVoteAndNobodyVotesAgainstHimself) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.With(0, [&] { Vote(c, 0).RequestKick(c.client(1).LocalPlayer()); });
    c.Step(5);
    EXPECT_FALSE(Vote(c, 1).IsOpen);
    // The refusal is logged once on the client that asked, and no vote opens on the other one.
    EXPECT_EQ(c.LogCount(0, "there are not enough players."), 1u);
}

TEST(Idle, APlayerWithoutInputIsWarnedForTenSecondsAndThenLeavesWithTheMark) {
    PlayerCluster c({kDelta, kRecon});
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            // The settings are changed on both clients before Play(), so the same limit of 20
            // seconds applies to the busy player and the idle one.
            gx_GameData* data = gx_GameData::Instance();
            data->DetectAFK = true;
            data->AFKTimeLimit = 20;
            c.runtime(i).CreateGameObject("NetworkGame")->AddComponent<gx_NetworkGame>();
        });
    ASSERT_TRUE(c.Play());
    // Player 1 keeps touching the screen; player 0 does nothing. Play took about 5 s after the spawn.
    auto keepBusy = [&](float seconds) {
        // One step counts as 0.02 s, so 5 seconds are 250 steps. The key is pressed anew before
        // each step and only on client 1, which leaves client 0 idle.
        for (int f = 0; f < static_cast<int>(seconds / 0.02f); ++f) {
            c.With(1, [&] { Input::state().KeyDown(KeyCode::W); });
            c.Step();
        }
    };
    Text* warning = c.With(0, [&] { return c.hud(0).AFKText.get(); });
    // Together with the 5 s of Play this makes about 10 s idle, just before the last ten of the 20
    // seconds begin. Six more make about 16, with the warning up, and another ten make about 26,
    // past the limit.
    keepBusy(5);
    EXPECT_FALSE(warning->gameObject().activeSelf());
    keepBusy(6);
    EXPECT_TRUE(warning->gameObject().activeSelf());
    EXPECT_NE(warning->text.find("You are AFK, you will be kicked in: "), std::string::npos);
    keepBusy(10);
    EXPECT_FALSE(c.client(0).InRoom());
    EXPECT_TRUE(c.client(1).InRoom()) << "input keeps a player in";
    // The lobby the player lands in tells the idle mark and clears it.
    c.Step(30);
    EXPECT_TRUE(c.With(0, [] {
        const gx_Lobby* lobby = gx_Lobby::Instance();
        return lobby != nullptr && lobby->AFKKickMessageUI.get()->activeSelf();
    }));
    // The mark is cleared once it has been told, so a later visit to the lobby does not repeat the
    // message.
    EXPECT_FALSE(c.With(0, [] { return gx_NetworkGame::Instance()->hasAFKKick; }));
}

}  // namespace
}  // namespace kora::test
