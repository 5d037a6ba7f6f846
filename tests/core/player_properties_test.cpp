#include "core/player_properties.h"
#include "core/game_data.h"
#include "core/network_helper.h"
#include "core/properties_keys.h"
#include "core/team_score_writer.h"
#include "core_fixture.h"
#include "fake_room.h"

namespace kora {
namespace {

using net::Value;
using net::ValueTable;
using test::CoreTest;

class RoomTest : public CoreTest {
  protected:
    test::FakeRoomService service;
    std::shared_ptr<test::FakeConnection> local;
    void SetUp() override {
        local = service.Join(runtime, "Ann");
        RoomConnection::Install(local);
    }
    RoomPlayer& Me() { return *local->Find(local->actor); }
};

class Helper : public gx_NetworkHelper {};

TEST_F(RoomTest, TeamTextReadsAsNoneForPlayersButAllForTheHelper) {
    auto* h = runtime.CreateGameObject("h")->AddComponent<Helper>();
    struct Case {
        const char* name;
        std::optional<Value> team;
        Team player, helper;
    } cases[] = {
        {"missing", std::nullopt, Team::None, Team::All},
        {"Recon", Value("Recon"), Team::Recon, Team::Recon},
        {"Delta", Value("Delta"), Team::Delta, Team::Delta},
        {"All", Value("All"), Team::All, Team::All},
        {"None", Value("None"), Team::None, Team::All},
        {"lower case", Value("delta"), Team::None, Team::All},
        {"wrong type", Value(int32_t{1}), Team::None, Team::All},
    };
    for (const Case& c : cases) {
        Me().customProperties.erase("Team");
        if (c.team) Me().customProperties["Team"] = *c.team;
        EXPECT_EQ(PlayerProperties::GetPlayerTeam(&Me()), c.player) << c.name;
        EXPECT_EQ(h->GetTeamEnum(&Me()), c.helper) << c.name;
    }
    EXPECT_EQ(Errors("Property 'Team' holds a int"), 2u) << "a wrong type is reported, never a crash";
    EXPECT_EQ(PlayerProperties::GetPlayerTeam(nullptr), Team::None);
    EXPECT_EQ(h->GetTeamEnum(nullptr), Team::All);
    EXPECT_FALSE(h->GetTeam(nullptr).has_value());
    Me().customProperties["Team"] = Value("Delta");
    local->connected = false;
    EXPECT_FALSE(h->GetTeam(&Me()).has_value()) << "not connected";
    EXPECT_EQ(h->GetTeamEnum(&Me()), Team::All);
}

TEST_F(RoomTest, CountersReadZeroWhenAbsentOrMistypedAndOnlyTheOwnerWrites) {
    EXPECT_EQ(PlayerProperties::GetKills(&Me()), 0);
    PlayerProperties::PostKill(&Me(), 2);
    PlayerProperties::PostDeaths(&Me(), 1);
    PlayerProperties::PostScore(&Me(), 50);
    PlayerProperties::PostScore(&Me(), 25);
    EXPECT_EQ(PlayerProperties::GetKills(&Me()), 2) << "own writes show in the local copy at once";
    EXPECT_EQ(PlayerProperties::GetDeaths(&Me()), 1);
    EXPECT_EQ(PlayerProperties::GetPlayerScore(&Me()), 75);

    Me().customProperties["Deaths"] = Value("three");
    EXPECT_EQ(PlayerProperties::GetDeaths(&Me()), 0);
    EXPECT_EQ(Errors("Property 'Deaths' holds a string"), 1u);

    Runtime other(test::CoreOptions("other"));
    auto bob = service.Join(other, "Bob");
    const RoomPlayer* remote = local->Find(bob->actor);
    ASSERT_NE(remote, nullptr);
    PlayerProperties::PostKill(remote, 1);
    EXPECT_EQ(Errors("only the owner writes"), 1u);
    service.Pump();
    EXPECT_EQ(PlayerProperties::GetKills(bob->Find(bob->actor)), 0);
}

TEST_F(RoomTest, NamesRolesAndTeamDisplay) {
    EXPECT_EQ(PlayerProperties::NickNameAndRole(&Me()), "Ann");
    Me().customProperties["UserRole"] = Value("");
    EXPECT_EQ(PlayerProperties::NickNameAndRole(&Me()), "<b></b> Ann");
    Me().customProperties["UserRole"] = Value(" <color=#FF0000FF>[Admin]</color>");
    EXPECT_EQ(PlayerProperties::NickNameAndRole(&Me()), "<b> <color=#FF0000FF>[Admin]</color></b> Ann");

    EXPECT_EQ(PlayerProperties::GetName(GameMode::TDM), "Team Death Match");
    EXPECT_EQ(PlayerProperties::GetName(GameMode::FFA), "Free For All");
    EXPECT_EQ(PlayerProperties::GetName(GameMode::CTF), "Capture The Flag");
    EXPECT_EQ(PlayerProperties::GetName(GameMode::DM), "DM");

    gx_GameData* data = gx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    data->Team1Name = "Blue";
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::Delta), "Blue");
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::Recon), data->Team2Name);
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::All), "Global");
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::None), "Global");
    EXPECT_EQ(PlayerProperties::GetTeamColor(Team::Recon).g, data->Team2Color.g);
    const Color white = PlayerProperties::GetTeamColor(Team::None);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
}

TEST_F(CoreTest, StoredPlayerClassIsOnlyTrustedInRange) {
    EXPECT_EQ(PlayerProperties::PLAYER_CLASS_KEY(), "Kora.playerclass");
    EXPECT_EQ(PlayerProperties::GetSavePlayerClass(PlayerClass::Engineer), PlayerClass::Assault)
        << "nothing stored";
    struct Case {
        int stored;
        PlayerClass expected;
    } cases[] = {{7, PlayerClass::Assault}, {-1, PlayerClass::Assault}, {0, PlayerClass::Assault},
                 {1, PlayerClass::Recon},   {2, PlayerClass::Support},  {3, PlayerClass::Engineer}};
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(PlayerProperties::PLAYER_CLASS_KEY(), c.stored);
        EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), c.expected) << c.stored;
    }
    PlayerProperties::SavePlayerClass(PlayerClass::Support);
    EXPECT_EQ(PlayerPrefs::GetInt("Kora.playerclass"), 2);
}

TEST_F(RoomTest, GameModeIsCachedPerComponentOnceItMatches) {
    auto* a = runtime.CreateGameObject("a")->AddComponent<Helper>();
    struct Step {
        std::optional<Value> mode;
        GameMode expected;
        bool cached;
    } steps[] = {
        {std::nullopt, GameMode::FFA, false},      {Value("XYZ"), GameMode::FFA, false},
        {Value(int32_t{2}), GameMode::FFA, false},  // wrong type: logged, not cached
        {Value("CTF"), GameMode::CTF, true},       {Value("TDM"), GameMode::CTF, true},  // never invalidated
    };
    for (const Step& s : steps) {
        local->room.erase("GameMode");
        if (s.mode) local->room["GameMode"] = *s.mode;
        EXPECT_EQ(a->GetGameMode(), s.expected);
        EXPECT_EQ(a->GameModeDownloaded, s.cached);
    }
    auto* b = runtime.CreateGameObject("b")->AddComponent<Helper>();
    EXPECT_EQ(b->GetGameMode(), GameMode::TDM) << "each instance has its own cache";
    local->room["GameMode"] = Value("FFA");
    EXPECT_TRUE(runtime.CreateGameObject("c")->AddComponent<Helper>()->isOneTeamMode());

    local->joined = false;
    auto* d = runtime.CreateGameObject("d")->AddComponent<Helper>();
    EXPECT_EQ(d->GetGameMode(), GameMode::FFA);
    EXPECT_FALSE(d->GameModeDownloaded) << "nothing is cached outside a room";
}

TEST_F(RoomTest, LocalNameTeamsAndPlayerObjects) {
    auto* h = runtime.CreateGameObject("h")->AddComponent<Helper>();
    EXPECT_EQ(h->LocalName(), "Ann");
    EXPECT_TRUE(h->isRoomReady());
    Runtime other(test::CoreOptions("other"));
    auto bob = service.Join(other, "Bob");
    auto cid = service.Join(other, "Cid");
    Me().customProperties["Team"] = Value("Delta");
    local->Find(bob->actor)->customProperties["Team"] = Value("Recon");
    local->Find(cid->actor)->customProperties["Team"] = Value("Delta");

    std::vector<std::string> names;
    for (const RoomPlayer* p : PlayerProperties::GetPlayersInTeam(Team::Delta))
        names.push_back(p->nickName);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cid"}));
    EXPECT_EQ(h->GetPlayersInTeam("Recon").size(), 1u);
    EXPECT_EQ(h->PlayerList.size(), 1u);
    EXPECT_EQ(h->myTeam(), "Delta");
    EXPECT_TRUE(PlayerProperties::isTeamMate(local->Find(cid->actor)));
    EXPECT_FALSE(PlayerProperties::isTeamMate(local->Find(bob->actor)));

    GameObject* bobObject = runtime.CreateGameObject("Bob");
    EXPECT_EQ(h->FindNetworkPlayer(local->Find(bob->actor)), bobObject);
    EXPECT_EQ(h->FindNetworkPlayer(local->Find(cid->actor)), nullptr);

    local->connected = false;
    EXPECT_EQ(h->LocalName(), "None");
    EXPECT_FALSE(h->isRoomReady());
    EXPECT_TRUE(PlayerProperties::GetPlayersInTeam(Team::Delta).empty());
}

TEST_F(RoomTest, RoomScoreReadsPerTeam) {
    ValueTable room{{"Team1Score", Value(int32_t{4})}, {"Team2Score", Value(int32_t{7})}};
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Delta), 4);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Recon), 7);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::All), 0);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::None), 0);
    EXPECT_EQ(PlayerProperties::GetRoomScore({}, Team::Delta), 0);
}

// Two clients in one room, each with its own runtime.
TEST(TwoClientRoom, CountersAndTeamScoresReadBackOnBothClients) {
    test::FakeRoomService service;
    Runtime a(test::CoreOptions("a")), b(test::CoreOptions("b"));
    auto ca = service.Join(a, "Ann");
    auto cb = service.Join(b, "Bob");
    {
        Runtime::Scope s(a);
        RoomConnection::Install(ca);
    }
    {
        Runtime::Scope s(b);
        RoomConnection::Install(cb);
    }
    auto on = [](Runtime& rt, auto fn) {
        Runtime::Scope s(rt);
        fn();
    };

    on(a, [&] {
        PlayerProperties::PostKill(ca->LocalPlayer(), 1);
        PlayerProperties::PostScore(ca->LocalPlayer(), 50);
        PlayerProperties::SetTeamScore(Team::Delta);
    });
    on(b, [&] {
        PlayerProperties::PostDeaths(cb->LocalPlayer(), 1);
        PlayerProperties::SetTeamScore(Team::Delta);  // the same team at the same moment
        PlayerProperties::SetTeamScore(Team::Recon);
    });
    service.Pump();

    for (auto* c : {ca.get(), cb.get()}) {
        EXPECT_EQ(PlayerProperties::GetKills(c->Find(ca->actor)), 1);
        EXPECT_EQ(PlayerProperties::GetPlayerScore(c->Find(ca->actor)), 50);
        EXPECT_EQ(PlayerProperties::GetDeaths(c->Find(cb->actor)), 1);
        EXPECT_EQ(PlayerProperties::GetRoomScore(c->RoomProperties(), Team::Delta), 2)
            << "both increases count";
        EXPECT_EQ(PlayerProperties::GetRoomScore(c->RoomProperties(), Team::Recon), 1);
    }
    EXPECT_EQ(service.refusals, 1u) << "the second writer lost the race once and retried";

    // Bursts from both sides while writes are in flight are batched and all count.
    on(a, [&] {
        for (int i = 0; i < 3; ++i)
            PlayerProperties::SetTeamScore(Team::Recon);
        EXPECT_EQ(a.Service<TeamScoreWriter>().pending(Team::Recon), 3);
    });
    on(b, [&] {
        PlayerProperties::SetTeamScore(Team::Recon);
        PlayerProperties::SetTeamScore(Team::All);  // any non-Delta team scores for Recon
    });
    service.Pump();
    EXPECT_EQ(PlayerProperties::GetRoomScore(ca->RoomProperties(), Team::Recon), 6);
    EXPECT_EQ(PlayerProperties::GetRoomScore(cb->RoomProperties(), Team::Recon), 6);
    on(a, [&] { EXPECT_EQ(a.Service<TeamScoreWriter>().pending(Team::Recon), 0); });
}

TEST_F(CoreTest, TeamScoreOutsideARoomIsDroppedWithAWarning) {
    PlayerProperties::SetTeamScore(Team::Delta);
    EXPECT_TRUE(runtime.log().Contains("Team score not written: not in a room"));
    EXPECT_EQ(runtime.Service<TeamScoreWriter>().pending(Team::Delta), 0);
    PlayerProperties::PostKill(nullptr, 1);
    EXPECT_TRUE(runtime.log().Contains("Kills not written"));
}

}  // namespace
}  // namespace kora
