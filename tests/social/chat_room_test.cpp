// The in-room chat over the match cluster on Harbor: lines to the room and to the team, the kept lines, and
// what is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_data.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "player_cluster.h"
#include "social/chat_room.h"

namespace kora::test {
namespace {

// Team numbers, given to PlayerCluster in client order: {kDelta, kRecon, kDelta} puts clients 0
// and 2 on one team and client 1 on the other.
constexpr int kDelta = 1, kRecon = 2;

// The search runs inside With so that it finds client i's own chat room. The result is
// dereferenced unchecked, so call this only once Play() has succeeded.
gx_ChatRoom& ChatOf(PlayerCluster& c, int i) {
    return *c.With(i, [] { return FindObjectOfType<gx_ChatRoom>(); });
}

// Reads the text the player sees, as opposed to the stored list in `messages`.
std::string Shown(PlayerCluster& c, int i) {
    return c.With(i, [&] { return ChatOf(c, i).ChatText.get()->text; });
}

// Client i opens the input with `key` (T everybody, Y team) and submits `line`.
void Say(PlayerCluster& c, int i, KeyCode key, const std::string& line) {
    // The key is held for one step so that a frame sees it pressed and opens the input for that
    // audience. It is released before the line is submitted, and the five steps afterwards give
    // the line time to reach the other clients.
    c.With(i, [&] { Input::state().KeyDown(key); });
    c.Step();
    c.With(i, [&] { Input::state().KeyUp(key); });
    c.With(i, [&] { ChatOf(c, i).SetChat(line); });
    c.Step(5);
}

TEST(ChatRoom, LinesGoToTheRoomOrTheTeamOnlyAndSevenStay) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    const std::string name = c.With(0, [&] { return c.client(0).NickName(); });
    EXPECT_NE(Shown(c, 1).find("[Server]: Press 'T' or 'Y' for open chat box"), std::string::npos);

    // The opening bracket is expected back as "&lt;", so a player's markup appears as text and
    // cannot colour the chat. The closing bracket stays as typed.
    Say(c, 0, KeyCode::T, "hello <color=red>all");
    const std::string all = "[ALL] [" + name + "]:hello &lt;color=red>all";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(Shown(c, i).find(all), std::string::npos) << i << ": " << Shown(c, i);
    EXPECT_FALSE(c.With(0, [] { return gx_GameData::Instance()->isChating; })) << "sending closes the input";

    // The counter runs from the start of the session, so only the difference belongs to this line.
    const uint64_t callsBefore = c.With(0, [&] { return c.client(0).SentOf(net::OpCode::Rpc).messages; });
    Say(c, 0, KeyCode::Y, "push left");
    EXPECT_EQ(c.With(0, [&] { return c.client(0).SentOf(net::OpCode::Rpc).messages; }) - callsBefore, 1u)
        << "one call to the team's actors";
    const std::string team = "[TEAM] [" + name + "]:push left";
    EXPECT_NE(Shown(c, 0).find(team), std::string::npos);
    EXPECT_NE(Shown(c, 2).find(team), std::string::npos);
    EXPECT_EQ(Shown(c, 1).find(team), std::string::npos);
    EXPECT_EQ(c.LogCount(1, "push left"), 0u) << "a team line never reaches the other team";

    for (int n = 0; n < 6; ++n)
        Say(c, 2, KeyCode::T, "line " + std::to_string(n));
    const auto& kept = ChatOf(c, 0).messages;
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept.front().find("[Server]"), std::string::npos) << "the start hint went first";
    EXPECT_NE(kept.back().find("line 5"), std::string::npos);
}

TEST(ChatRoom, AnUnknownAudienceAndEmptyLinesAreDropped) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const size_t before = ChatOf(c, 1).messages.size();
    // Calls the RPC directly with 5 as the audience, which bypasses the input, so it is the
    // receiving side that must drop the line.
    c.With(0, [&] { ChatOf(c, 0).networkView()->RPC("Chat", net::RpcTarget::All, std::string("hi"), 5); });
    c.Step(5);
    EXPECT_EQ(ChatOf(c, 1).messages.size(), before);
    Say(c, 0, KeyCode::T, "");
    EXPECT_EQ(ChatOf(c, 1).messages.size(), before);
}

TEST(ChatRoom, TheRoomHearsOfANewMasterInTheChat) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    // Client 1 is expected to take over when client 0 leaves.
    const std::string next = c.client(1).NickName();
    c.With(0, [&] { c.client(0).LeaveRoom(); });
    c.Step(10);
    const std::string line = "We have a new masterclient: " + next;
    // Starts at 1 because client 0 has left. The count of exactly one shows that each remaining
    // client adds the line once, with no second copy from the other.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(std::count(ChatOf(c, i).messages.begin(), ChatOf(c, i).messages.end(), line), 1) << i;
        EXPECT_NE(Shown(c, i).find(line), std::string::npos) << i << ": " << Shown(c, i);
    }
}

}  // namespace
}  // namespace kora::test
