/*
 * Checks the driver that the lobby tests use to press controls by path. The first test makes it
 * refuse controls that a player could not use and compares the reason it gives. The second looks
 * buttons up by the method they call, and checks that paths it produces lead back to the same
 * object even when siblings share a name.
 */
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "lobby_cluster.h"

namespace kora::test {
namespace {

using P = MainMenuPaths;

TEST(LobbyDriverTest, RefusesHiddenCoveredAndNonInteractableControlsNamingThem) {
    LobbyCluster c(1);
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("MainMenu", "Classes")));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Classes", "Class3")));
    c.With(0, [] { EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), PlayerClass::Engineer); });
    // Instance() depends on the current runtime, so calls on the lobby go through With(), which
    // selects the client.
    c.With(0, [&] { gx_Lobby::Instance()->ShowMaxPingMessage(); });  // a modal panel over the window

    struct Case {
        std::string path;
        std::string reason;
    };
    // Host is hidden because the Classes window is open in place of the main menu; Class0 is in
    // the open window but lies under the message panel.
    const Case cases[] = {
        {P::Of("MainMenu", "Host"), "LobbyCanvas/Windows/MainMenu/Host is hidden"},
        {P::Of("Classes", "Class0"), "LobbyCanvas/Windows/Classes/Class0 is covered by MaxPingMessage"},
        {P::Of("Classes", "Nobody"), "no control at LobbyCanvas/Windows/Classes/Nobody"},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(c.driver(0).Tap(k.path));
        EXPECT_EQ(c.driver(0).error(), k.reason);
    }
    ASSERT_TRUE(c.driver(0).Tap(P::Panel("MaxPingMessage/Ok")));
    // The chosen class's button is not selectable again.
    EXPECT_FALSE(c.driver(0).Tap(P::Of("Classes", "Class3")));
    EXPECT_EQ(c.driver(0).error(), "LobbyCanvas/Windows/Classes/Class3 is not interactable");
    // Choosing Class0 moves the lock: its own button now becomes the unusable one.
    EXPECT_TRUE(c.driver(0).Tap(P::Of("Classes", "Class0")));
    EXPECT_FALSE(c.driver(0).CanUse(P::Of("Classes", "Class0")));
}

TEST(LobbyDriverTest, FindsButtonsByTheirCallAndNamesRowsThatShareANameByIndex) {
    LobbyCluster c(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.EnterLobby(i, "Player " + std::to_string(i)));
    LobbyDriver& d = c.driver(2);
    // The argument tells apart the buttons that call the same method: 4 finds Host, while 99
    // matches none and gives an empty path.
    EXPECT_EQ(d.FindButton("ChangeWindow", 4), P::Of("MainMenu", "Host"));
    EXPECT_EQ(d.FindButton("ChangeWindow", 99), "");
    EXPECT_EQ(d.FindButton("NoSuchMethod"), "");
    // Clients 0 and 1 each open a room, and client 2 stays in the lobby to see both in its list.
    for (int i = 0; i < 2; ++i) {
        c.With(i, [&] { gx_Lobby::Instance()->ChangeRoomName("Room " + std::to_string(i)); });
        ASSERT_TRUE(c.TapWhenReady(i, P::Of("MainMenu", "Host")));
        ASSERT_TRUE(c.TapWhenReady(i, P::Of("Host", "Create")));
        ASSERT_TRUE(c.StepUntil([&] { return c.client(i).InRoom(); }));
    }
    const std::string list = P::Of("Join", "RoomList");
    ASSERT_TRUE(c.StepUntil([&] { return c.client(2).RoomList().size() == 2; }));
    // The client knows both rooms now; one more frame lets the window build their rows.
    c.Step();
    // Both rows are named after their template: the second is addressed by its index.
    GameObject* second = d.Resolve(list + "/[1]/JoinButton");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d.PathOf(*second), list + "/[1]/JoinButton");
    EXPECT_EQ(d.Resolve(d.PathOf(*second)), second);
    // With two matching rows the first one is returned, and it needs no index because its plain
    // name already leads to it.
    EXPECT_EQ(d.FindButton("JoinRoom"), list + "/RoomInfoTemplate(Clone)/JoinButton");
}

}  // namespace
}  // namespace kora::test
