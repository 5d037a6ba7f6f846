/*
 * Checks creating, listing, joining and auto-matching rooms with several clients on one embedded
 * service. Host fills in the host window as a player would, and Row turns a shown room name into
 * the path of its list entry. Client 0 usually opens a room first, and the others then see it
 * through their own lists or matchmaking. Service replies need frames to arrive, so a tap that
 * leads to one is followed by StepUntil before its outcome is checked.
 */
#include "core/password_digest.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "lobby_cluster.h"

namespace kora::test {
namespace {

using P = MainMenuPaths;

const std::string kList = P::Of("Join", "RoomList");

// Path of the list entry showing this room, or an empty string while it is not listed. Entry 2
// gives "LobbyCanvas/Windows/Join/RoomList/[2]". The index belongs to the list as it is now, so
// ask again after an update, as the StepUntil conditions do on every poll.
std::string Row(LobbyCluster& c, int i, const std::string& room) {
    const int row = c.driver(i).FindRow(kList, "RoomName", room);
    return row < 0 ? std::string() : kList + "/[" + std::to_string(row) + "]";
}

// Player i opens the host window, names the room and presses create with the given choices.
struct HostChoices {
    std::string room;
    // Left empty, the password field is not touched and the room is public.
    std::string password;
    // The choices are matched against the selector labels, so they must be spelled exactly as the
    // window shows them.
    std::string players = "6 Players";
    std::string time = "10 Minutes";
    std::string kills = "50 Kills";
    std::string ping = "100 ms";
    std::string mode = "Team Death Match";
    std::string map = "Harbor";
    // A true value means one tap on the toggle and false means none, so the toggles are expected
    // to be off when the window opens.
    bool autoTeam = false, friendlyFire = false, rounds = false, withBots = false;
};

// Stops with false at the first control that cannot be used. True means only that Create was
// tapped: the room does not exist yet, so callers wait for InRoom, the map scene or an error line.
bool Host(LobbyCluster& c, int i, const HostChoices& h) {
    if (!c.TapWhenReady(i, P::Of("MainMenu", "Host"))) return false;
    if (!c.TypeWhenReady(i, P::Of("Host", "RoomName"), h.room)) return false;
    if (!h.password.empty() && !c.TypeWhenReady(i, P::Of("Host", "Password"), h.password)) return false;
    if (!c.Select(i, "MaxPlayers", h.players) || !c.Select(i, "RoundTime", h.time) ||
        !c.Select(i, "MaxKills", h.kills) || !c.Select(i, "MaxPing", h.ping))
        return false;
    // With-bots is offered for team and free-for-all modes only: switch it on first, then pick the mode.
    if (h.withBots &&
        (!c.Select(i, "GameMode", "Team Death Match") || !c.TapWhenReady(i, P::Of("Host", "WithBots"))))
        return false;
    if (!c.Select(i, "GameMode", h.mode) || !c.Select(i, "Map", h.map)) return false;
    // WithBots is missing here on purpose: it was tapped above, and a second tap would switch it
    // off again.
    for (auto [on, toggle] : {std::pair{h.autoTeam, "AutoTeam"}, std::pair{h.friendlyFire, "FriendlyFire"},
                              std::pair{h.rounds, "PerRounds"}})
        if (on && !c.TapWhenReady(i, P::Of("Host", toggle))) return false;
    return c.TapWhenReady(i, P::Of("Host", "Create"));
}

TEST(LobbyRoomsTest, ACreatedRoomIsListedWithItsOptionsAndItsPasswordIsCheckedByListAndService) {
    LobbyCluster c(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.EnterLobby(i, "Player " + std::to_string(i)));

    HostChoices h;
    // The angle brackets test the escaping: the list shows "Den &lt;b>", while the service and
    // RoomInfo keep the raw name.
    h.room = "Den <b>";
    h.password = "pw";
    h.players = "2 Players";
    h.time = "5 Minutes";
    h.kills = "150 Kills";
    h.ping = "1000 ms";
    h.mode = "Free For All";
    h.map = "Foundry";
    h.autoTeam = h.friendlyFire = h.rounds = h.withBots = true;
    ASSERT_TRUE(Host(c, 0, h));
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "Foundry"; }));
    EXPECT_EQ(c.LogCount(0, "We have joined a room."), 1u);

    // What the room carries, in the lobby's own terms.
    const net::ValueTable& props = c.client(0).RoomProperties();
    // The label counts minutes and the property seconds: 5 * 60 = 300.
    EXPECT_EQ(PropertyValues::Int(props, PropertiesKeys::TimeRoomKey), 300);
    EXPECT_EQ(PropertyValues::String(props, PropertiesKeys::GameModeKey), "FFA");
    EXPECT_EQ(PropertyValues::String(props, PropertiesKeys::SceneNameKey), "Foundry");
    // With the fallback of -1, a missing key cannot pass for the value 0.
    EXPECT_EQ(PropertyValues::Int(props, PropertiesKeys::RoomRoundKey, -1), 0);
    EXPECT_TRUE(PropertyValues::Bool(props, PropertiesKeys::TeamSelectionKey));
    EXPECT_TRUE(PropertyValues::Bool(props, PropertiesKeys::RoomFriendlyFire));
    EXPECT_EQ(PropertyValues::Int(props, PropertiesKeys::RoomMaxKills), 150);
    EXPECT_EQ(PropertyValues::Int(props, PropertiesKeys::MaxPing), 1000);
    EXPECT_TRUE(PropertyValues::Bool(props, PropertiesKeys::WithBotsKey));
    const std::string digest = PropertyValues::String(props, PropertiesKeys::RoomPassworld).value_or("");
    // The room must not carry the password as typed, yet its digest has to accept it.
    EXPECT_NE(digest, "pw");
    EXPECT_TRUE(PasswordDigest::OpensRoom(digest, "pw"));
    EXPECT_EQ(c.client(0).RoomMaxPlayers(), 2);

    // B's list: the eleven lobby-visible keys, the texts, the private mark.
    ASSERT_TRUE(c.TapWhenReady(1, P::Of("MainMenu", "Join")));
    ASSERT_TRUE(c.StepUntil([&] { return !Row(c, 1, "Den &lt;b>").empty(); }));
    const std::string row = Row(c, 1, "Den &lt;b>");  // a room name is shown, never read as markup
    const net::RoomInfo* listed = nullptr;
    for (const net::RoomInfo& r : c.client(1).RoomList())
        if (r.Name == h.room) listed = &r;
    ASSERT_NE(listed, nullptr);
    // Equal size together with every key present means that the list carries these keys and no
    // others.
    EXPECT_EQ(listed->CustomProperties.size(), std::size(PropertiesKeys::LobbyKeys));
    for (std::string_view key : PropertiesKeys::LobbyKeys)
        EXPECT_TRUE(listed->CustomProperties.count(std::string(key))) << key;
    EXPECT_EQ(c.Text(1, row + "/Map"), "Foundry");
    EXPECT_EQ(c.Text(1, row + "/GameMode"), "FFA");
    // One player, the host, out of the two places chosen above.
    EXPECT_EQ(c.Text(1, row + "/Players"), "1/2");
    EXPECT_EQ(c.Text(1, row + "/MaxKills"), "150 Kills");
    EXPECT_EQ(c.Text(1, row + "/Ping"), "1000 ms");
    EXPECT_TRUE(c.Active(1, row + "/Private"));

    // C tries the room by name without the password: the service refuses, C is back in the main menu.
    c.With(2, [&] { c.client(2).JoinRoom(h.room); });
    ASSERT_TRUE(
        c.StepUntil([&] { return c.LogCount(2, "Could not join the room, code: WrongSecret") == 1; }));
    EXPECT_FALSE(c.client(2).InRoom());
    EXPECT_FALSE(c.Active(2, P::Panel("Fade")));
    EXPECT_TRUE(c.driver(2).CanUse(P::Of("MainMenu", "Host")));

    // B: a wrong password is named, the right one joins.
    ASSERT_TRUE(c.TapWhenReady(1, row + "/JoinButton"));
    const std::string field = P::Panel("RoomPassword/PasswordField");
    ASSERT_TRUE(c.TypeWhenReady(1, field, "nope"));
    // Checked without waiting for frames: the panel compares the password with the listed digest
    // before a join is attempted.
    EXPECT_EQ(c.Text(1, P::Panel("RoomPassword/Log")), "Wrong room password");
    EXPECT_FALSE(c.client(1).InRoom());
    ASSERT_TRUE(c.TypeWhenReady(1, field, "pw"));
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(1) == "Foundry"; }));
    EXPECT_EQ(c.client(1).RoomName(), h.room);

    // The room is full now: C's list shows the full mark and no join button.
    ASSERT_TRUE(c.TapWhenReady(2, P::Of("MainMenu", "Join")));
    // The row is looked up on every poll, because it may not exist yet or may move while updates
    // arrive.
    ASSERT_TRUE(c.StepUntil([&] { return c.Text(2, Row(c, 2, "Den &lt;b>") + "/Players") == "2/2"; }));
    const std::string full = Row(c, 2, "Den &lt;b>");
    EXPECT_TRUE(c.Active(2, full + "/Full"));
    EXPECT_FALSE(c.driver(2).CanUse(full + "/JoinButton"));
    // CanUse is false for several reasons. The text from Unusable shows that the button is hidden,
    // not merely out of reach for the moment.
    EXPECT_NE(c.driver(2).Unusable(full + "/JoinButton").find("hidden"), std::string::npos);
}

TEST(LobbyRoomsTest, CaptureTheFlagNeverAsksForBotsAndATakenNameReturnsToTheMainMenu) {
    LobbyCluster c(2);
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    ASSERT_TRUE(c.EnterLobby(1, "Bob"));
    HostChoices h;
    h.room = "Flags";
    h.mode = "Capture The Flag";
    h.withBots = true;  // switched on while the mode offered it
    ASSERT_TRUE(Host(c, 0, h));
    EXPECT_FALSE(c.Active(0, P::Of("Host", "WithBots")));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InRoom(); }));
    EXPECT_EQ(PropertyValues::String(c.client(0).RoomProperties(), PropertiesKeys::GameModeKey), "CTF");
    // The fallback is true, so a missing key would fail as well: the room must state outright that
    // it has no bots, although the toggle was on before the mode changed.
    EXPECT_FALSE(PropertyValues::Bool(c.client(0).RoomProperties(), PropertiesKeys::WithBotsKey, true));

    h.withBots = false;
    // The same room name as client 0, whose room is still open, so the tap on Create succeeds and
    // the service then refuses.
    ASSERT_TRUE(Host(c, 1, h));
    ASSERT_TRUE(
        c.StepUntil([&] { return c.LogCount(1, "Could not create the room, code: RoomExists") == 1; }));
    EXPECT_FALSE(c.Active(1, P::Panel("Fade")));
    EXPECT_TRUE(c.StepUntil([&] { return c.driver(1).CanUse(P::Of("MainMenu", "Host")); }));
    EXPECT_EQ(c.ActiveScene(1), "MainMenu");
}

TEST(LobbyRoomsTest, AutoMatchersMeetInAPublicRoomAndNeverInAPrivateOne) {
    LobbyCluster c(3);
    ASSERT_TRUE(c.EnterLobby(0, "Host"));
    ASSERT_TRUE(c.EnterLobby(1, "Player 1"));
    ASSERT_TRUE(c.EnterLobby(2, "P"));  // one letter: the room name uses that letter
    HostChoices h;
    h.room = "Private";
    h.password = "secret";
    // The private room is opened first, so that matchmaking has a candidate it must pass over.
    ASSERT_TRUE(Host(c, 0, h));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InRoom(); }));

    ASSERT_TRUE(c.TapWhenReady(1, P::Of("MainMenu", "AutoMatch")));
    EXPECT_TRUE(c.Active(1, P::Panel("SeekingMatch")));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).InRoom(); }));
    EXPECT_EQ(c.LogCount(1, "No games to join found on matchmaking, creating one."), 1u);
    const std::string room = c.client(1).RoomName();
    // rfind with position 0 tests for a prefix. "Player 1" contributes its first two letters,
    // hence "Pl".
    EXPECT_EQ(room.rfind("[PUBLIC] Pl", 0), 0u) << room;

    // The second seeker starts once the first is in its room, so it has a public room to find and
    // need not create one.
    ASSERT_TRUE(c.TapWhenReady(2, P::Of("MainMenu", "AutoMatch")));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(2).InRoom(); }));
    EXPECT_EQ(c.client(2).RoomName(), room);
    EXPECT_EQ(c.LogCount(2, "No games to join found on matchmaking"), 0u);
    EXPECT_TRUE(PropertyValues::String(c.client(2).RoomProperties(), PropertiesKeys::RoomPassworld)->empty());
}

TEST(LobbyRoomsTest, ThePasswordPanelKeepsItsRoomAcrossRoomListUpdates) {
    LobbyCluster c(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.EnterLobby(i, "Player " + std::to_string(i)));
    HostChoices locked;
    locked.room = "Locked";
    locked.password = "pw";
    ASSERT_TRUE(Host(c, 0, locked));
    ASSERT_TRUE(c.TapWhenReady(1, P::Of("MainMenu", "Join")));
    ASSERT_TRUE(c.StepUntil([&] { return !Row(c, 1, "Locked").empty(); }));
    // Opens the password panel for "Locked". The panel must remember the room itself, because the
    // row tapped here does not outlast the next update.
    ASSERT_TRUE(c.TapWhenReady(1, Row(c, 1, "Locked") + "/JoinButton"));

    // Another room opens while B types: B's list is rebuilt.
    const size_t updates = c.LogCount(1, "We received a new room list");
    HostChoices other;
    other.room = "Other";
    ASSERT_TRUE(Host(c, 2, other));
    // Counting from the earlier total waits for an update that came after the panel opened, not
    // for one that was already logged.
    ASSERT_TRUE(c.StepUntil([&] { return c.LogCount(1, "We received a new room list") > updates; }));
    ASSERT_TRUE(c.TypeWhenReady(1, P::Panel("RoomPassword/PasswordField"), "pw"));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).InRoom(); }));
    EXPECT_EQ(c.client(1).RoomName(), "Locked");
    EXPECT_EQ(c.LogCount(1, "Checking room is not assigned more!"), 0u);
}

TEST(LobbyRoomsTest, AnAutoMatchRoomOfAOneLetterNameUsesThatLetter) {
    LobbyCluster c(1);
    ASSERT_TRUE(c.EnterLobby(0, "Q"));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("MainMenu", "AutoMatch")));
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InRoom(); }));
    const std::string room = c.client(0).RoomName();
    // "[PUBLIC] Q" is 10 characters long, so a longer name is needed before index 10, the first
    // character after the prefix, may be read.
    ASSERT_GT(room.size(), std::string("[PUBLIC] Q").size()) << room;
    EXPECT_EQ(room.rfind("[PUBLIC] Q", 0), 0u) << room;
    // The cast matters because isdigit is undefined for negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(room[10]))) << room;
}

TEST(LobbyRoomsTest, APingAtTheRoomsLimitShowsTheMaxPingPanel) {
    LobbyCluster c(2, 0.06);  // 60 ms each way: 120 ms round trip
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    ASSERT_TRUE(c.EnterLobby(1, "Bob"));
    HostChoices h;
    h.room = "Close";
    ASSERT_TRUE(Host(c, 0, h));  // ping limit 100 ms
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InRoom(); }));
    // The ping is measured over time, so wait until it reaches the limit of 100 before trying to
    // join.
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).GetPing() >= 100; }));
    ASSERT_TRUE(c.TapWhenReady(1, P::Of("MainMenu", "Join")));
    ASSERT_TRUE(c.StepUntil([&] { return !Row(c, 1, "Close").empty(); }));
    ASSERT_TRUE(c.TapWhenReady(1, Row(c, 1, "Close") + "/JoinButton"));
    EXPECT_TRUE(c.Active(1, P::Panel("MaxPingMessage")));
    // One second is 50 frames and a round trip of 120 ms takes about 6, so a join request sent in
    // spite of the panel would have succeeded by now.
    c.StepSeconds(1.0f);
    EXPECT_FALSE(c.client(1).InRoom());
    ASSERT_TRUE(c.TapWhenReady(1, P::Panel("MaxPingMessage/Ok")));
    EXPECT_FALSE(c.Active(1, P::Panel("MaxPingMessage")));
}

}  // namespace
}  // namespace kora::test
