// Two kora-server processes on loopback stand for two regions.
#include "core/properties_keys.h"
#include "lobby_cluster.h"
#include "platform/net/server_process.h"

namespace kora::test {
namespace {

using P = MainMenuPaths;

TEST(LobbyRegionServersTest, ARegionChangeReconnectsToTheOtherServerAndListsOnlyItsRooms) {
    // Declared before the cluster, so they are destroyed after it and the clients go away while
    // their servers still exist.
    net::ServerProcess eu;
    net::ServerProcess usw;
    ASSERT_TRUE(eu.Start(KORA_SERVER_EXE)) << eu.error();
    ASSERT_TRUE(usw.Start(KORA_SERVER_EXE)) << usw.error();
    LobbyCluster c(2, {{"eu", "127.0.0.1:" + std::to_string(eu.port())},
                       {"usw", "127.0.0.1:" + std::to_string(usw.port())}});
    // Ann plays in eu, Bob starts in the default region, usw.
    c.With(0, [] { PlayerPrefs::SetString(PropertiesKeys::PreferredRegion, "eu"); });
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    ASSERT_TRUE(c.EnterLobby(1, "Bob"));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("MainMenu", "Host")));
    ASSERT_TRUE(c.TypeWhenReady(0, P::Of("Host", "RoomName"), "EuRoom"));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Host", "Create")));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InRoom(); }));

    const std::string list = P::Of("Join", "RoomList");
    // Nothing announces that a room is absent, so half a second of frames passes before the list
    // is checked. EuRoom exists in eu by now, and Bob in usw must not see it.
    c.StepSeconds(0.5f);
    EXPECT_EQ(c.driver(1).FindRow(list, "RoomName", "EuRoom"), -1);
    EXPECT_TRUE(c.client(1).RoomList().empty());

    ASSERT_TRUE(c.driver(1).Pick(P::Of("MainMenu", "Region"), 0));  // eu
    // The log line shows that the switch has begun. The wait after it needs both the lobby and a
    // filled list, which can only come from the eu server, as no room was made in usw.
    ASSERT_TRUE(c.StepUntil([&] { return c.LogCount(1, "Changing server!") == 1; }));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).InLobby() && !c.client(1).RoomList().empty(); }));
    c.With(1, [] { EXPECT_EQ(PlayerPrefs::GetString(PropertiesKeys::PreferredRegion), "eu"); });
    ASSERT_TRUE(c.TapWhenReady(1, P::Of("MainMenu", "Join")));
    EXPECT_TRUE(c.StepUntil([&] { return c.driver(1).FindRow(list, "RoomName", "EuRoom") >= 0; }));
}

}  // namespace
}  // namespace kora::test
