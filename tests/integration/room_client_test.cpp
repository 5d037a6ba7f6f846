// NetworkClient against the service: lobby, matchmaking, properties, master client, secrets, time.

#include <gtest/gtest.h>

#include <cmath>

#include "cluster.h"
#include "platform/net/player.h"

namespace kora::test {
namespace {

using net::Value;
using net::ValueTable;

TEST(RoomClientTest, LobbyListsRoomsAndDropsClosedOnes) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    c.With(1, [](net::NetworkClient& n) { n.JoinLobby(); });
    net::RoomOptions options;
    options.MaxPlayers = 4;
    options.CustomRoomProperties = {{"GameMode", Value("CTF")}, {"TimeRoom", Value(300)}};
    options.CustomRoomPropertiesForLobby = {"GameMode"};
    ASSERT_TRUE(c.Create(0, "alpha", options));
    // The lobby update reaches the client while frames are stepped, so the test waits for exactly
    // one entry before it indexes the list. Of the two custom properties only GameMode was named
    // for the lobby, which is why the entry carries one and not two.
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).RoomList().size() == 1; }));
    const net::RoomInfo& info = c.client(1).RoomList()[0];
    EXPECT_EQ(info.Name, "alpha");
    EXPECT_EQ(info.MaxPlayers, 4);
    EXPECT_EQ(info.PlayerCount, 1);
    EXPECT_EQ(info.CustomProperties.size(), 1u);
    EXPECT_EQ(c.recorder(1).Count("room:alpha"), 1u);

    // The room is closed while its creator is still in it, so its disappearance from the list
    // comes from the open flag and not from the room becoming empty.
    c.With(0, [](net::NetworkClient& n) { n.SetRoomOpen(false); });
    ASSERT_TRUE(c.StepUntil([&] { return c.client(1).RoomList().empty(); }));
    EXPECT_EQ(c.recorder(1).Count("room:alpha:removed"), 1u);

    // The only room is closed by now, so random matching has nothing to offer and has to report a
    // failure.
    c.With(1, [](net::NetworkClient& n) { n.JoinRandomRoom(); });
    // Count matches part of a recorded line: the text searched for here ends at the colon, and the
    // full line with its reason is compared just below.
    ASSERT_TRUE(c.StepUntil([&] { return c.recorder(1).Count("randomFailed:") == 1; }));
    EXPECT_EQ(c.recorder(1).lines.back(), "randomFailed:NoMatchFound");
    EXPECT_TRUE(c.client(1).IsConnectedAndReady()) << "a failed join leaves the client ready for another";
}

TEST(RoomClientTest, PropertyWritesAreLocalAtOnceAndReachEveryone) {
    Cluster c(3);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Gather("props"));
    c.With(1, [](net::NetworkClient& n) {
        n.SetRoomProperties({{"GameMode", Value("TDM")}, {"Team1Score", Value(0)}});
        EXPECT_EQ(*n.RoomProperties().at("GameMode").As<std::string>(), "TDM")
            << "the writer sees it at once";
        n.LocalPlayer().SetCustomProperties({{"Team", Value("Delta")}});
        EXPECT_EQ(*n.LocalPlayer().CustomProperties().at("Team").As<std::string>(), "Delta");
    });
    // These frames let the first write arrive before client 2 writes Team1Score. With the order
    // fixed, the score must end as 1, and GameMode must still be TDM because a write changes the
    // keys it names and leaves the others.
    c.Step(5);
    c.With(2, [](net::NetworkClient& n) { n.SetRoomProperties({{"Team1Score", Value(1)}}); });
    c.Step(5);
    for (int i = 0; i < 3; ++i) {
        c.With(i, [&](net::NetworkClient& n) {
            EXPECT_EQ(*n.RoomProperties().at("GameMode").As<std::string>(), "TDM") << i;
            EXPECT_EQ(*n.RoomProperties().at("Team1Score").As<int32_t>(), 1) << i;
            const net::Player writer = n.FindPlayer(c.client(1).LocalActorNr());
            EXPECT_EQ(*writer.CustomProperties().at("Team").As<std::string>(), "Delta") << i;
        });
        // The writer already changed its own copy, yet it gets one callback like the others:
        // neither none because the value was known, nor two for the local change and the echo.
        EXPECT_EQ(c.recorder(i).Count("roomProp:GameMode"), 1u) << "every client, the writer too";
        EXPECT_EQ(c.recorder(i).Count("playerProp:"), 1u);
    }
}

TEST(RoomClientTest, OwnWritesInFlightAreNotUndoneByTheirEchoes) {
    Cluster::Options o;
    // The delay applies to each direction, so an echo comes back after about 0.1 seconds.
    o.link.latency = 0.05;
    Cluster c(2, o);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Gather("counter"));
    // Three quick increments from the local copy, as score counters are written.
    for (int k = 0; k < 3; ++k) {
        c.With(0, [](net::NetworkClient& n) {
            // On the first pass the key does not exist and counts as 0. Each later pass builds on
            // whatever the local copy holds at that moment, so an old echo that replaced it would
            // spoil the sum.
            const auto& props = n.LocalPlayer().CustomProperties();
            const int kills = props.count("Kills") ? *props.at("Kills").As<int32_t>() : 0;
            n.LocalPlayer().SetCustomProperties({{"Kills", Value(kills + 1)}});
        });
        // At sixty frames a second the writes fall at frames 0, 4 and 8, and the echo of the first
        // comes back around frame 6. If that echo put 1 over the local 2, the third pass would
        // write 2 again and the final count would be 2, not 3.
        c.Step(4);  // less than a round trip
    }
    c.Step(30);
    c.With(0, [](net::NetworkClient& n) {
        EXPECT_EQ(*n.LocalPlayer().CustomProperties().at("Kills").As<int32_t>(), 3);
    });
    c.With(1, [&](net::NetworkClient& n) {
        EXPECT_EQ(*n.FindPlayer(c.client(0).LocalActorNr()).CustomProperties().at("Kills").As<int32_t>(), 3);
    });
}

TEST(RoomClientTest, CompareAndSetLetsOneOfTwoIncrementsWin) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    net::RoomOptions options;
    // The score has to exist as 0 before the race, since both clients name 0 as the value they
    // expect to replace.
    options.CustomRoomProperties = {{"Team2Score", Value(0)}};
    ASSERT_TRUE(c.Gather("cas", options));
    for (int i = 0; i < 2; ++i)
        c.With(i, [](net::NetworkClient& n) {
            // The second table holds the expected values. Both clients ask for 0 to become 1 in
            // the same frame; the service accepts one, and the other request then finds 1 where it
            // expected 0 and is dropped.
            n.SetRoomProperties({{"Team2Score", Value(1)}}, {{"Team2Score", Value(0)}});
            EXPECT_EQ(*n.RoomProperties().at("Team2Score").As<int32_t>(), 0)
                << "not applied before the service agrees";
        });
    c.Step(10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(*c.client(i).RoomProperties().at("Team2Score").As<int32_t>(), 1);
        // The value alone proves little, because two blind writes of 1 would also end at 1. The
        // single callback shows that the second request had no effect.
        EXPECT_EQ(c.recorder(i).Count("roomProp:Team2Score"), 1u) << "one write went through";
    }
    EXPECT_EQ(*c.service().FindRoom("cas")->properties.at("Team2Score").As<int32_t>(), 1);
}

TEST(RoomClientTest, AClientCannotWriteAnotherPlayersTable) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Gather("own"));
    const int32_t other = c.client(0).LocalActorNr();
    c.With(1, [&](net::NetworkClient& n) {
        EXPECT_FALSE(n.FindPlayer(other).SetCustomProperties({{"Kills", Value(9)}}));
    });
    c.Step(5);
    // The table is read through its owner's client, so this shows that the refused write did not
    // travel, beyond the false that the caller got.
    EXPECT_TRUE(c.client(0).FindPlayerData(other)->properties.empty());
    EXPECT_EQ(c.LogCount(1, "writes only its own"), 1u);
}

TEST(RoomClientTest, MasterLeavesAndEveryoneHearsOfTheNewOne) {
    Cluster c(3);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Gather("masters"));
    EXPECT_TRUE(c.client(0).IsMasterClient());
    // The number is taken before the master leaves, as the expected successor: client 1, not
    // client 2.
    const int32_t next = c.client(1).LocalActorNr();
    c.With(0, [](net::NetworkClient& n) { n.LeaveRoom(); });
    // The wait watches client 2, which is neither the leaver nor the new master, so it can learn
    // of the change only from the service.
    ASSERT_TRUE(c.StepUntil([&] { return c.client(2).MasterClient().ActorNumber() == next; }));
    EXPECT_TRUE(c.client(1).IsMasterClient());
    for (int i : {1, 2}) {
        EXPECT_EQ(c.recorder(i).Count("master:" + std::to_string(next)), 1u);
        EXPECT_EQ(c.recorder(i).Count("leftRoom:player0"), 1u)
            << "the leaver's name is readable in the callback";
    }
    // The leaver gets its own callback for leaving, apart from the one the remaining clients get
    // about it.
    EXPECT_EQ(c.recorder(0).Count("left"), 1u);
}

TEST(RoomClientTest, JoinSecretIsVerifiedByTheService) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    net::RoomOptions options;
    options.JoinSecret = "hunter2";
    ASSERT_TRUE(c.Create(0, "locked", options));
    // A name that is taken fails the creation, and says so rather than calling it a join.
    EXPECT_FALSE(c.Create(1, "locked", options));
    EXPECT_EQ(c.LogCount(1, "Creating the room failed: RoomExists"), 1u);
    // The failed creation must leave no join message in the log. This has to be checked before the
    // wrong secret below causes a real join failure.
    EXPECT_EQ(c.LogCount(1, "Joining failed"), 0u);
    EXPECT_FALSE(c.Join(1, "locked", "hunter3"));
    EXPECT_EQ(c.recorder(1).lines.back(), "joinFailed:WrongSecret");
    // The same client succeeds right after two refusals, so a refusal must not leave it stuck in a
    // joining state.
    EXPECT_TRUE(c.Join(1, "locked", "hunter2"));
}

TEST(RoomClientTest, FullRoomRefusesAJoin) {
    Cluster c(3);
    ASSERT_TRUE(c.ConnectAll());
    net::RoomOptions options;
    // The creator takes one of the two seats, so client 1 fills the room and client 2 is the first
    // to be refused.
    options.MaxPlayers = 2;
    ASSERT_TRUE(c.Create(0, "pair", options));
    ASSERT_TRUE(c.Join(1, "pair"));
    EXPECT_FALSE(c.Join(2, "pair"));
    EXPECT_EQ(c.recorder(2).lines.back(), "joinFailed:RoomFull");
}

TEST(RoomClientTest, ServerTimeAgreesAcrossClients) {
    Cluster::Options o;
    o.link.latency = 0.03;
    o.link.jitter = 0.01;
    Cluster c(3, o);
    ASSERT_TRUE(c.ConnectAll());
    c.Step(120);
    // No frame is stepped between this reading and the ones below, so all the clocks are compared
    // at the same moment.
    const double t0 = c.client(0).Time();
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(c.client(i).Time(), t0, 0.005) << i;
    // Clients could agree with each other and still all be off, so the service's own clock is
    // compared too.
    EXPECT_NEAR(t0, c.service().Now(), 0.005);
    // Two trips of 30 ms make 60 ms. The bounds of 55 and 90 leave room for jitter and for time
    // spent waiting for the next frame.
    EXPECT_GE(c.client(0).GetPing(), 55);
    EXPECT_LE(c.client(0).GetPing(), 90);
}

TEST(RoomClientTest, ASharedServiceRunsOncePerFrameHoweverManyClientsUseIt) {
    for (int clients : {1, 6}) {
        Cluster c(clients);
        ASSERT_TRUE(c.ConnectAll());
        ASSERT_TRUE(c.Gather("once"));
        // Connecting and gathering tick the service as well, so only the difference from this
        // point is counted.
        const uint64_t before = c.service().Stats().ticks;
        c.Step(50);
        // If each client drove the shared service, six clients would give 300 ticks for 50 frames.
        EXPECT_EQ(c.service().Stats().ticks - before, 50u) << clients << " clients";
    }
}

TEST(RoomClientTest, AJoinWithoutAnswerGivesUpAndALateSeatIsLeftAgain) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Create(0, "slow"));
    // Six seconds each way: the answer comes after the client's ten-second join timeout.
    c.loopback()->SetConditions({6.0, 0.0, 0.0});
    c.With(1, [](net::NetworkClient& n) { n.JoinRoom("slow"); });
    // Counted from the request, the service seats the client at about 6 seconds, the client gives
    // up at 10, the answer arrives at 12 and the leave reaches the service at 18.
    ASSERT_TRUE(c.StepUntil([&] { return c.recorder(1).Count("joinFailed:Timeout") == 1; }, 11 * 60));
    EXPECT_EQ(c.client(1).State(), net::ClientState::ConnectedToMaster);
    // The service seated it meanwhile; the late answer makes it leave again, without callbacks.
    ASSERT_TRUE(c.StepUntil([&] { return c.service().FindRoom("slow")->actors.size() == 2; }, 10 * 60));
    ASSERT_TRUE(c.StepUntil([&] { return c.service().FindRoom("slow")->actors.size() == 1; }, 20 * 60));
    // Thirteen seconds is more than a full round trip of twelve, so whatever the service answers
    // to the leave has arrived before the callbacks are counted.
    c.Step(13 * 60);
    EXPECT_EQ(c.recorder(1).Count("joined"), 0u);
    EXPECT_EQ(c.recorder(1).Count("left"), 0u);
    EXPECT_FALSE(c.client(1).InRoom());
}

TEST(RoomClientTest, UnknownRegionFailsAndDefaultRegionsAreEmbedded) {
    Cluster c(1);
    c.With(0, [](net::NetworkClient& n) {
        EXPECT_TRUE(n.ConnectToRegion("eu")) << "with no table every region is the embedded service";
    });
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).IsConnectedAndReady(); }));
    c.With(0, [](net::NetworkClient& n) {
        n.Disconnect();
        // Once the table has an entry, only listed regions can be reached. The same call that
        // accepted a region without a table now refuses an unlisted one.
        auto s = n.settings();
        s.regions = {{"eu", ""}};
        n.SetSettings(s);
        EXPECT_FALSE(n.ConnectToRegion("mars"));
        // The cause is readable as soon as the call returns, with no frame in between.
        EXPECT_EQ(n.LastDisconnectCause(), net::DisconnectCause::InvalidRegion);
    });
    EXPECT_EQ(c.recorder(0).lines.back(), "disconnected:InvalidRegion");
}

TEST(RoomClientTest, OfflineModePlaysAlone) {
    Cluster c(1);
    // Nothing calls ConnectAll here: switching to offline mode is enough to make the client ready.
    c.With(0, [](net::NetworkClient& n) { n.SetOfflineMode(true); });
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).IsConnectedAndReady(); }));
    ASSERT_TRUE(c.Create(0, "solo"));
    c.LoadArena(0);
    c.With(0, [&](net::NetworkClient& n) {
        EXPECT_TRUE(n.IsMasterClient());
        GameObject* p = n.Instantiate("NetPlayer", Vector3(1, 0, 0), Quaternion::identity);
        // Inside a lambda this assertion leaves only the lambda, which is enough to keep the lines
        // below from using a null object.
        ASSERT_NE(p, nullptr);
        p->GetComponent<net::NetView>()->RPC("Mark", net::RpcTarget::All, "solo");
        // No frame is stepped after the RPC, so a call to All must run on the sender before RPC
        // returns.
        EXPECT_EQ(p->GetComponent<CallLog>()->calls, std::vector<std::string>{"Mark:solo"});
    });
    EXPECT_EQ(c.service().Stats().rooms, 0u) << "offline rooms live in the client's own service";
}

}  // namespace
}  // namespace kora::test
