/*
 * Checks how player and room properties are written by one client and read by another, each client
 * having its own runtime. A test acts as one client through With, steps the cluster so that the
 * change can travel, and then reads it from either side. Counters are written by the player who
 * owns them, while both clients may raise a team score in the same frame; those increases go
 * through TeamScoreWriter, whose pending count tells when they have settled. Tests that need no
 * shared room use CoreTest or a plain ValueTable.
 */
#include "core/player_properties.h"
#include "core/game_data.h"
#include "core/network_helper.h"
#include "core/properties_keys.h"
#include "core/team_score_writer.h"
#include "core_fixture.h"
#include "platform/net/net_view.h"
#include "room_fixture.h"

namespace kora {
namespace {

using net::Value;
using net::ValueTable;
using test::CoreTest;

// Gives the tests a concrete component to add to a GameObject; it changes nothing in the behaviour
// it inherits.
class Helper : public gx_NetworkHelper {};

// Ann (client 0) alone in a room; tests write her table and the room's and read them back.
class RoomTest : public ::testing::Test {
  protected:
    // The order of the names fixes the client numbers used below: Ann is 0, Bob 1 and Cid 2.
    test::RoomCluster room{{"Ann", "Bob", "Cid"}};
    Runtime::Scope* scope = nullptr;
    // A fatal failure in SetUp keeps the test body from running, so no test starts with a room
    // that did not come together.
    void SetUp() override { ASSERT_TRUE(room.Gather("room", {{"GameMode", Value("TDM")}})); }
    Runtime& ann() { return room.runtime(0); }
    net::Player Me() { return room.client(0).LocalPlayer(); }
    // Takes the actor number from client i but looks it up in Ann's copy of the room, so a read
    // through the result shows what has reached her.
    net::Player Other(int i) { return room.client(0).FindPlayer(room.client(i).LocalActorNr()); }
    // Writes client i's own table and lets everyone see it.
    void SetOwn(int i, ValueTable props) {
        room.With(i, [&](net::NetworkClient& c) { c.LocalPlayer().SetCustomProperties(props); });
        // Without these steps the other clients could still read the old table.
        room.Step(3);
    }
    void RemoveOwn(int i, const std::string& key) { SetOwn(i, {{key, Value()}}); }
    // Counts over all captured lines of client i, so expected numbers add up in the course of a
    // test.
    size_t Errors(int i, std::string_view needle) {
        size_t n = 0;
        for (const LogLine& l : room.runtime(i).log().captured())
            n += l.level == LogLevel::Error && l.text.find(needle) != std::string::npos;
        return n;
    }
};

// The two readers differ when the text gives no usable team: GetPlayerTeam answers None and
// GetTeamEnum answers All. Even "None", which is a valid team text, comes out of the helper as
// All. Matching is case-sensitive, so "delta" counts as no team.
TEST_F(RoomTest, TeamTextReadsAsNoneForPlayersButAllForTheHelper) {
    struct Case {
        const char* name;
        Value team;  // nil: no value
        Team player, helper;
    } cases[] = {
        {"missing", Value(), Team::None, Team::All},
        {"Recon", Value("Recon"), Team::Recon, Team::Recon},
        {"Delta", Value("Delta"), Team::Delta, Team::Delta},
        {"All", Value("All"), Team::All, Team::All},
        {"None", Value("None"), Team::None, Team::All},
        {"lower case", Value("delta"), Team::None, Team::All},
        {"wrong type", Value(int32_t{1}), Team::None, Team::All},
    };
    for (const Case& c : cases) {
        SetOwn(1, {{"Team", c.team}});
        room.With(0, [&](net::NetworkClient&) {
            auto* h = ann().CreateGameObject("h")->AddComponent<Helper>();
            EXPECT_EQ(PlayerProperties::GetPlayerTeam(Other(1)), c.player) << c.name;
            EXPECT_EQ(h->GetTeamEnum(Other(1)), c.helper) << c.name;
        });
    }
    // The mistyped value is read once by each of the two readers, which makes two reports.
    EXPECT_EQ(Errors(0, "Property 'Team' holds a int"), 2u) << "a wrong type is reported, never a crash";
    room.With(0, [&](net::NetworkClient& c) {
        auto* h = ann().CreateGameObject("h")->AddComponent<Helper>();
        EXPECT_EQ(PlayerProperties::GetPlayerTeam(net::Player()), Team::None);
        EXPECT_EQ(h->GetTeamEnum(net::Player()), Team::All);
        EXPECT_FALSE(h->GetTeam(net::Player()).has_value());
        // Has to come after the checks that need the connection. From here on the helper must fall
        // back even for Bob, whose team it could read before.
        c.Disconnect();
        EXPECT_FALSE(h->GetTeam(Other(1)).has_value()) << "not connected";
        EXPECT_EQ(h->GetTeamEnum(Other(1)), Team::All);
        EXPECT_EQ(h->LocalName(), "None");
        EXPECT_FALSE(h->isRoomReady());
        EXPECT_TRUE(PlayerProperties::GetPlayersInTeam(Team::None).empty());
    });
}

TEST_F(RoomTest, CountersReadZeroWhenAbsentOrMistypedAndOnlyTheOwnerWrites) {
    room.With(0, [&](net::NetworkClient&) {
        EXPECT_EQ(PlayerProperties::GetKills(Me()), 0);
        PlayerProperties::PostKill(Me(), 2);
        PlayerProperties::PostDeaths(Me(), 1);
        // Posting adds to the counter instead of setting it: 50 and then 25 read back as 75.
        PlayerProperties::PostScore(Me(), 50);
        PlayerProperties::PostScore(Me(), 25);
        EXPECT_EQ(PlayerProperties::GetKills(Me()), 2) << "own writes show in the local copy at once";
        EXPECT_EQ(PlayerProperties::GetDeaths(Me()), 1);
        EXPECT_EQ(PlayerProperties::GetPlayerScore(Me()), 75);
        // Ann does not own Bob's counter, so the call is logged and dropped; Bob's own reading of
        // 0 kills below confirms it.
        PlayerProperties::PostKill(Other(1), 1);
        EXPECT_EQ(Errors(0, "only the owner writes"), 1u);
    });
    room.Step(5);
    room.With(1, [&](net::NetworkClient& c) {
        EXPECT_EQ(PlayerProperties::GetKills(c.LocalPlayer()), 0);
        EXPECT_EQ(PlayerProperties::GetPlayerScore(c.FindPlayer(room.client(0).LocalActorNr())), 75);
    });

    // Text in place of a number reads as 0, with one error to tell it from a counter that is
    // absent.
    SetOwn(1, {{"Deaths", Value("three")}});
    room.With(0, [&](net::NetworkClient&) { EXPECT_EQ(PlayerProperties::GetDeaths(Other(1)), 0); });
    EXPECT_EQ(Errors(0, "Property 'Deaths' holds a string"), 1u);
}

TEST_F(RoomTest, NamesRolesAndTeamDisplay) {
    room.With(0, [&](net::NetworkClient&) { EXPECT_EQ(PlayerProperties::NickNameAndRole(Other(1)), "Bob"); });
    SetOwn(1, {{"UserRole", Value("")}});
    room.With(0, [&](net::NetworkClient&) {
        // The bold tags follow from the property being there, not from what it contains; before it
        // was set, the result was the bare name.
        EXPECT_EQ(PlayerProperties::NickNameAndRole(Other(1)), "<b></b> Bob");
    });
    SetOwn(1, {{"UserRole", Value(" <color=#FF0000FF>[Admin]</color>")}});
    room.With(0, [&](net::NetworkClient&) {
        // The role text brings its own leading space, in the form RolePrefix writes it, so the
        // space ends up inside the bold tags.
        EXPECT_EQ(PlayerProperties::NickNameAndRole(Other(1)),
                  "<b> <color=#FF0000FF>[Admin]</color></b> Bob");

        EXPECT_EQ(PlayerProperties::GetName(GameMode::TDM), "Team Death Match");
        EXPECT_EQ(PlayerProperties::GetName(GameMode::FFA), "Free For All");
        EXPECT_EQ(PlayerProperties::GetName(GameMode::CTF), "Capture The Flag");
        EXPECT_EQ(PlayerProperties::GetName(GameMode::DM), "DM");

        gx_GameData* data = gx_GameData::Instance();
        ASSERT_NE(data, nullptr);
        // Changed in Ann's loaded catalogue to show that team names are taken from there and are
        // not fixed in the code.
        data->Team1Name = "Blue";
        EXPECT_EQ(PlayerProperties::GetTeamName(Team::Delta), "Blue");
        EXPECT_EQ(PlayerProperties::GetTeamName(Team::Recon), data->Team2Name);
        EXPECT_EQ(PlayerProperties::GetTeamName(Team::All), "Global");
        EXPECT_EQ(PlayerProperties::GetTeamName(Team::None), "Global");
        EXPECT_EQ(PlayerProperties::GetTeamColor(Team::Recon).g, data->Team2Color.g);
        const Color white = PlayerProperties::GetTeamColor(Team::None);
        // With channels between 0 and 1, a sum of 4 needs all four at 1, which is opaque white.
        EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    });
}

TEST_F(CoreTest, StoredPlayerClassIsOnlyTrustedInRange) {
    EXPECT_EQ(PlayerProperties::PLAYER_CLASS_KEY(), "Kora.playerclass");
    // Engineer is passed in and Assault still comes back, so the argument does not serve as the
    // value for a missing entry.
    EXPECT_EQ(PlayerProperties::GetSavePlayerClass(PlayerClass::Engineer), PlayerClass::Assault)
        << "nothing stored";
    struct Case {
        int stored;
        PlayerClass expected;
    } cases[] = {{7, PlayerClass::Assault}, {-1, PlayerClass::Assault}, {0, PlayerClass::Assault},
                 {1, PlayerClass::Recon},   {2, PlayerClass::Support},  {3, PlayerClass::Engineer}};
    for (const Case& c : cases) {
        // The stored number may be anything: 0 to 3 name a class, while 7 and -1 lie outside and
        // read as Assault.
        PlayerPrefs::SetInt(PlayerProperties::PLAYER_CLASS_KEY(), c.stored);
        EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), c.expected) << c.stored;
    }
    PlayerProperties::SavePlayerClass(PlayerClass::Support);
    EXPECT_EQ(PlayerPrefs::GetInt("Kora.playerclass"), 2);
}

TEST_F(RoomTest, GameModeIsCachedPerComponentOnceItMatches) {
    // The steps build on each other and must stay in this order. Until a valid mode is read, the
    // component answers FFA and looks again at the next call; once it has read "CTF" it keeps that
    // answer, so the later "TDM" still reads as CTF.
    struct Step {
        Value mode;
        GameMode expected;
        bool cached;
    } steps[] = {
        {Value(), GameMode::FFA, false},           {Value("XYZ"), GameMode::FFA, false},
        {Value(int32_t{2}), GameMode::FFA, false},  // wrong type: logged, not cached
        {Value("CTF"), GameMode::CTF, true},       {Value("TDM"), GameMode::CTF, true},  // never invalidated
    };
    // Created once, outside the loop, because the cache belongs to the component. A new one for
    // each step would read TDM in the last step.
    Helper* a = nullptr;
    room.With(0, [&](net::NetworkClient&) { a = ann().CreateGameObject("a")->AddComponent<Helper>(); });
    for (const Step& s : steps) {
        room.With(0, [&](net::NetworkClient& c) { c.SetRoomProperties({{"GameMode", s.mode}}); });
        room.Step(3);
        room.With(0, [&](net::NetworkClient&) {
            EXPECT_EQ(a->GetGameMode(), s.expected);
            EXPECT_EQ(a->GameModeDownloaded, s.cached);
        });
    }
    room.With(0, [&](net::NetworkClient& c) {
        auto* b = ann().CreateGameObject("b")->AddComponent<Helper>();
        EXPECT_EQ(b->GetGameMode(), GameMode::TDM) << "each instance has its own cache";
        c.SetRoomProperties({{"GameMode", Value("FFA")}});
        // No step is needed in between: a client sees its own room write at once, so this new
        // component already reads FFA where b had read TDM.
        EXPECT_TRUE(ann().CreateGameObject("c")->AddComponent<Helper>()->isOneTeamMode());
        c.LeaveRoom();
    });
    // Leaving needs some steps to complete, and a component asked too early could still find the
    // room's mode.
    room.Step(5);
    room.With(0, [&](net::NetworkClient&) {
        auto* d = ann().CreateGameObject("d")->AddComponent<Helper>();
        EXPECT_EQ(d->GetGameMode(), GameMode::FFA);
        // The room's last mode was FFA as well, so the mode alone proves nothing; the flag shows
        // that it was the fallback.
        EXPECT_FALSE(d->GameModeDownloaded) << "nothing is cached outside a room";
    });
}

TEST_F(RoomTest, LocalNameTeamsViewsAndPlayerObjects) {
    SetOwn(0, {{"Team", Value("Delta")}});
    SetOwn(1, {{"Team", Value("Recon")}});
    SetOwn(2, {{"Team", Value("Delta")}});
    room.With(0, [&](net::NetworkClient& c) {
        auto* h = ann().CreateGameObject("h")->AddComponent<Helper>();
        EXPECT_EQ(h->LocalName(), "Ann");
        EXPECT_TRUE(h->isRoomReady());
        std::vector<std::string> names;
        for (net::Player p : PlayerProperties::GetPlayersInTeam(Team::Delta))
            names.push_back(p.NickName());
        // The local player is part of the list, and the order of the names is compared too.
        EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cid"}));
        EXPECT_EQ(h->GetPlayersInTeam("Recon").size(), 1u);
        // The helper keeps its last result in PlayerList besides returning it, so the field holds
        // the one Recon player.
        EXPECT_EQ(h->PlayerList.size(), 1u);
        EXPECT_EQ(h->myTeam(), "Delta");
        EXPECT_TRUE(PlayerProperties::isTeamMate(Other(2)));
        EXPECT_FALSE(PlayerProperties::isTeamMate(Other(1)));

        // Players are matched to objects by name: Bob is found because this object carries his
        // nickname, and Cid has no such object, which gives null.
        GameObject* bobObject = ann().CreateGameObject("Bob");
        EXPECT_EQ(h->FindNetworkPlayer(Other(1)), bobObject);
        EXPECT_EQ(h->FindNetworkPlayer(Other(2)), nullptr);

        EXPECT_FALSE(h->isMine()) << "no view";
        GameObject* root = ann().CreateGameObject("Soldier");
        GameObject* child = ann().CreateGameObject("Body");
        child->transform().SetParent(&root->transform());
        auto* view = child->AddComponent<net::NetView>();
        view->viewId = 5;
        // The view sits on the child, so a lookup that starts at the root has to search below it.
        EXPECT_EQ(h->GetNetworkView(root), view);
        EXPECT_EQ(h->GetNetworkView(nullptr), nullptr);
        (void)c;
    });
}

TEST(RoomScoreTest, RoomScoreReadsPerTeam) {
    // GetRoomScore works on the table it is given, so no room is needed. Delta reads Team1Score
    // and Recon reads Team2Score; other teams and a missing key give 0.
    ValueTable room{{"Team1Score", Value(int32_t{4})}, {"Team2Score", Value(int32_t{7})}};
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Delta), 4);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Recon), 7);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::All), 0);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::None), 0);
    EXPECT_EQ(PlayerProperties::GetRoomScore({}, Team::Delta), 0);
}

// Two clients of one room, each with its own runtime, over the room service.
TEST(TwoClientRoom, CountersAndTeamScoresReadBackOnBothClients) {
    test::RoomCluster room({"Ann", "Bob"});
    ASSERT_TRUE(room.Gather("match"));
    // Reads the score from client i's own copy of the room, so that both sides can be compared.
    auto score = [&](int i, Team t) {
        return PlayerProperties::GetRoomScore(room.client(i).RoomProperties(), t);
    };
    // True once neither client has an increase waiting. That does not yet mean the other client
    // has seen the result, so a few more steps follow each wait.
    auto settled = [&] {
        for (int i = 0; i < 2; ++i)
            if (room.With(i, [](net::NetworkClient&) {
                    return Runtime::Get().Service<TeamScoreWriter>().pending(Team::Delta) +
                           Runtime::Get().Service<TeamScoreWriter>().pending(Team::Recon);
                }) != 0)
                return false;
        return true;
    };

    room.With(0, [](net::NetworkClient& c) {
        PlayerProperties::PostKill(c.LocalPlayer(), 1);
        PlayerProperties::PostScore(c.LocalPlayer(), 50);
        PlayerProperties::SetTeamScore(Team::Delta);
    });
    room.With(1, [](net::NetworkClient& c) {
        PlayerProperties::PostDeaths(c.LocalPlayer(), 1);
        // Both clients start from a Delta score of 0, so two plain writes of old value plus one
        // would store 1 twice. The expected 2 requires the later increase to build on the earlier
        // one.
        PlayerProperties::SetTeamScore(Team::Delta);  // the same team in the same frame
        PlayerProperties::SetTeamScore(Team::Recon);
    });
    ASSERT_TRUE(room.StepUntil(settled));
    room.Step(5);
    // Actor numbers mean the same player on both clients, whereas each client finds the Player
    // itself in its own copy of the room.
    const int32_t ann = room.client(0).LocalActorNr(), bob = room.client(1).LocalActorNr();
    for (int i = 0; i < 2; ++i) {
        room.With(i, [&](net::NetworkClient& c) {
            EXPECT_EQ(PlayerProperties::GetKills(c.FindPlayer(ann)), 1) << i;
            EXPECT_EQ(PlayerProperties::GetPlayerScore(c.FindPlayer(ann)), 50) << i;
            EXPECT_EQ(PlayerProperties::GetDeaths(c.FindPlayer(bob)), 1) << i;
        });
        EXPECT_EQ(score(i, Team::Delta), 2) << "both increases count, seen by client " << i;
        EXPECT_EQ(score(i, Team::Recon), 1) << i;
    }

    // Bursts from both sides while writes are in flight are batched and all count.
    room.With(0, [](net::NetworkClient&) {
        for (int i = 0; i < 3; ++i)
            PlayerProperties::SetTeamScore(Team::Recon);
        // Increases add up in the pending count until they are settled, so three calls within one
        // frame give 3.
        EXPECT_EQ(Runtime::Get().Service<TeamScoreWriter>().pending(Team::Recon), 3);
    });
    room.With(1, [](net::NetworkClient&) {
        PlayerProperties::SetTeamScore(Team::Recon);
        PlayerProperties::SetTeamScore(Team::All);  // any non-Delta team scores for Recon
    });
    room.Step(1);
    room.With(0, [](net::NetworkClient&) { PlayerProperties::SetTeamScore(Team::Recon); });
    ASSERT_TRUE(room.StepUntil(settled));
    room.Step(5);
    // Recon had 1; three from Ann, two from Bob (one of them posted as All) and one more from Ann
    // make 7.
    EXPECT_EQ(score(0, Team::Recon), 7);
    EXPECT_EQ(score(1, Team::Recon), 7);
    EXPECT_EQ(score(0, Team::Delta), 2);
}

TEST(TwoClientRoom, AnIncreaseLostWithTheRoomDoesNotBlockLaterOnes) {
    test::RoomCluster room({"Ann", "Bob"});
    ASSERT_TRUE(room.Gather("match"));
    auto pending = [&] {
        return room.With(0, [](net::NetworkClient&) {
            return Runtime::Get().Service<TeamScoreWriter>().pending(Team::Delta);
        });
    };
    room.With(0, [](net::NetworkClient& c) {
        PlayerProperties::SetTeamScore(Team::Delta);
        c.LeaveRoom();  // with the increase in flight
    });
    room.Step(10);
    // A count stuck at 1 would mean that the writer still waits on the room Ann has left, which
    // would hold up her later increases.
    EXPECT_EQ(pending(), 0);
    room.With(0, [](net::NetworkClient& c) { c.JoinRoom("match"); });
    // Joining takes several steps, and an increase posted outside a room is dropped, so the test
    // waits for the room before it goes on.
    ASSERT_TRUE(room.StepUntil([&] { return room.client(0).InRoom() && room.client(0).PlayerCount() == 2; }));
    // Whether the first increase reached the room before Ann left is left open, so the check is
    // for a rise of one and not for a fixed score. It is read from Bob, who stayed in the room
    // throughout.
    const int before = PlayerProperties::GetRoomScore(room.client(1).RoomProperties(), Team::Delta);
    room.With(0, [](net::NetworkClient&) { PlayerProperties::SetTeamScore(Team::Delta); });
    ASSERT_TRUE(room.StepUntil([&] { return pending() == 0; }));
    room.Step(5);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room.client(1).RoomProperties(), Team::Delta), before + 1);
}

TEST_F(CoreTest, TeamScoreOutsideARoomIsDroppedWithAWarning) {
    PlayerProperties::SetTeamScore(Team::Delta);
    EXPECT_TRUE(runtime.log().Contains("Team score not written: not in a room"));
    // The increase is dropped for good and not saved up for the next room.
    EXPECT_EQ(runtime.Service<TeamScoreWriter>().pending(Team::Delta), 0);
    // A default Player stands for nobody, so the write has to end in a log line and not in a
    // crash.
    PlayerProperties::PostKill(net::Player(), 1);
    EXPECT_TRUE(runtime.log().Contains("Kills not written"));
}

}  // namespace
}  // namespace kora
