/*
 * Exercises what a player meets when the lobby scene starts: the nickname window, the staff
 * password window and the panels that explain a kick. Each test builds a LobbyCluster with one
 * client, taps or types through its driver, and lets virtual frames run until the scene shows a
 * result. Stored preferences and the network game object are reached inside LobbyCluster::With,
 * which makes that client's runtime the current one while the callback runs. Loading MainMenu
 * again stands for returning to the lobby.
 */
#include <regex>

#include "core/network_game.h"
#include "core/properties_keys.h"
#include "lobby_cluster.h"

namespace kora::test {
namespace {

using P = MainMenuPaths;

// Built before main runs. This depends on no other global, because P::Of joins its arguments to a
// constexpr prefix.
const std::string kNameField = P::Of("PlayerName", "NameField");

TEST(NicknameTest, FreshStoreProposesAGuestNameAndTheNextStartTheStoredOne) {
    LobbyCluster lobby(1);
    ASSERT_TRUE(lobby.StepUntil([&] { return lobby.driver(0).CanUse(kNameField); }));
    const std::string proposed = lobby.Text(0, kNameField + "/Text");
    std::smatch m;
    // regex_match must cover the whole text, so group 1 holds digits only and stoi below cannot
    // meet other characters.
    ASSERT_TRUE(std::regex_match(proposed, m, std::regex("Guest ([0-9]+)"))) << proposed;
    EXPECT_GE(std::stoi(m[1]), 1);
    EXPECT_LE(std::stoi(m[1]), 9998);

    // Accepting the proposal as it is: tap the button without typing.
    ASSERT_TRUE(lobby.TapWhenReady(0, P::Of("PlayerName", "Continue")));
    ASSERT_TRUE(lobby.StepUntil([&] { return lobby.driver(0).CanUse(P::Of("MainMenu", "Host")); }));
    lobby.With(0, [&] { EXPECT_EQ(PlayerPrefs::GetString(PropertiesKeys::PlayerName), proposed); });
    EXPECT_EQ(lobby.Text(0, P::Of("TopBar", "PlayerName")), proposed);
    EXPECT_EQ(lobby.LogCount(0, "Player joined to the lobby: " + proposed), 1u);

    // Next start on the same device: a new session (no nick name yet) proposes the stored name.
    lobby.With(0, [&] {
        lobby.client(0).Disconnect();
        lobby.client(0).SetNickName("");
        lobby.runtime(0).scenes().LoadSceneNow("MainMenu");
    });
    ASSERT_TRUE(lobby.StepUntil([&] { return lobby.driver(0).CanUse(kNameField); }));
    EXPECT_EQ(lobby.Text(0, kNameField + "/Text"), proposed);
}

TEST(NicknameTest, RefusedNamesClearTheFieldAndLineFeedsAreDropped) {
    struct Case {
        const char* typed;
        const char* stored;  // "" : refused, the field is cleared and nothing connects
    };
    const Case cases[] = {
        {"a[b", ""},
        {"{x}", ""},
        {"\n\n", ""},  // only line feeds: nothing left to show
        {"An\nn", "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new cluster for each case, so that a name stored by one case cannot be proposed to the
        // next.
        LobbyCluster lobby(1);
        ASSERT_TRUE(lobby.TypeWhenReady(0, kNameField, c.typed));
        // A refused name gives no event to wait for. One second is 50 frames at the default step
        // of 0.02, enough for an unwanted connection to show.
        lobby.StepSeconds(1.0f);
        const std::string stored =
            lobby.With(0, [] { return PlayerPrefs::GetString(PropertiesKeys::PlayerName); });
        EXPECT_EQ(stored, c.stored);
        if (std::string(c.stored).empty()) {
            EXPECT_EQ(lobby.Text(0, kNameField + "/Text"), "");
            EXPECT_FALSE(lobby.client(0).IsConnected());
        } else {
            EXPECT_TRUE(lobby.StepUntil([&] { return lobby.client(0).InLobby(); }));
            EXPECT_EQ(lobby.client(0).NickName(), c.stored);
        }
    }
}

TEST(NicknameTest, AStaffNameAsksForThePasswordAndAWrongOneIsCleared) {
    LobbyCluster lobby(1);
    ASSERT_TRUE(lobby.TypeWhenReady(0, kNameField, "KoraAdmin"));
    const std::string staff = P::Of("StaffPassword", "PasswordField");
    ASSERT_TRUE(lobby.StepUntil([&] { return lobby.driver(0).CanUse(staff); }));
    EXPECT_FALSE(lobby.client(0).IsConnected());
    ASSERT_TRUE(lobby.driver(0).Type(staff, "not-the-password"));
    // Read with no Step in between: the wrong password is cleared while it is being submitted, and
    // the window stays open for another try.
    EXPECT_EQ(lobby.Text(0, staff + "/Text"), "");
    EXPECT_TRUE(lobby.Active(0, P::Window("StaffPassword")));
    lobby.StepSeconds(0.5f);
    EXPECT_FALSE(lobby.client(0).IsConnected());
    ASSERT_TRUE(lobby.TapWhenReady(0, P::Of("StaffPassword", "Close")));
    EXPECT_FALSE(lobby.Active(0, P::Window("StaffPassword")));
}

TEST(LobbyStartTest, AKickFromTheLastMatchIsShownOnceAndCleared) {
    LobbyCluster lobby(1);
    lobby.With(0, [&] {
        PlayerPrefs::SetInt(PropertiesKeys::KickKey, 1);
        lobby.runtime(0).scenes().LoadSceneNow("MainMenu");
    });
    lobby.Step(2);
    EXPECT_TRUE(lobby.Active(0, P::Panel("KickMessage")));
    // The fallback of -1 tells a stored 0 from a missing key, so the mark has to be overwritten
    // with 0, not deleted.
    lobby.With(0, [] { EXPECT_EQ(PlayerPrefs::GetInt(PropertiesKeys::KickKey, -1), 0); });
    ASSERT_TRUE(lobby.TapWhenReady(0, P::Panel("KickMessage/Ok")));
    EXPECT_FALSE(lobby.Active(0, P::Panel("KickMessage")));
    // The name window behind it is usable again.
    EXPECT_TRUE(lobby.StepUntil([&] { return lobby.driver(0).CanUse(kNameField); }));
}

TEST(LobbyStartTest, ThePingAndIdleMarksShowTheirPanelOnceAndAreCleared) {
    struct Case {
        const char* panel;
        // A pointer to member lets one test body set and read either mark.
        bool gx_NetworkGame::*mark;
    };
    for (const Case& c : {Case{"PingKickMessage", &gx_NetworkGame::hasPingKick},
                          Case{"AFKKickMessage", &gx_NetworkGame::hasAFKKick}}) {
        SCOPED_TRACE(c.panel);
        LobbyCluster lobby(1);
        lobby.Step(2);
        lobby.With(0, [&] {
            // A failed ASSERT inside the lambda leaves only the lambda, not the test.
            ASSERT_NE(gx_NetworkGame::Instance(), nullptr);
            gx_NetworkGame::Instance()->*c.mark = true;
            lobby.runtime(0).scenes().LoadSceneNow("MainMenu");
        });
        lobby.Step(2);
        EXPECT_TRUE(lobby.Active(0, P::Panel(c.panel)));
        EXPECT_FALSE(lobby.Active(0, P::Panel("KickMessage"))) << "no kick mark, no kick panel";
        lobby.With(0, [&] { EXPECT_FALSE(gx_NetworkGame::Instance()->*c.mark); });
        // The second load finds the mark cleared, so the panel must stay hidden this time.
        lobby.With(0, [&] { lobby.runtime(0).scenes().LoadSceneNow("MainMenu"); });
        lobby.Step(2);
        EXPECT_FALSE(lobby.Active(0, P::Panel(c.panel))) << "told once";
    }
}

}  // namespace
}  // namespace kora::test
