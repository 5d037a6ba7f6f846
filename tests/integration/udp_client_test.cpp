// Two NetworkClients in this process play over real UDP against kora-server in its own process.

#include <gtest/gtest.h>

#include "cluster.h"
#include "platform/net/server_process.h"

namespace kora::test {
namespace {

TEST(UdpClientTest, ScriptedExchangeAgainstTheServerProcess) {
    net::ServerProcess server;
    ASSERT_TRUE(server.Start(KORA_SERVER_EXE)) << server.error();
    {
        // This block destroys both clients before the server is asked to stop, so its exit code
        // and output are taken after the whole session.
        Cluster::Options o;
        o.server = "127.0.0.1:" + std::to_string(server.port());
        Cluster c(2, o);
        ASSERT_TRUE(c.ConnectAll());
        net::RoomOptions options;
        options.CustomRoomProperties = {{"GameMode", net::Value("TDM")}};
        ASSERT_TRUE(c.Gather("udp", options));
        for (int i = 0; i < 2; ++i)
            c.LoadArena(i);

        int32_t view = 0;
        c.With(0, [&](net::NetworkClient& n) {
            // The id is kept because it names the same object on both clients; client 1 waits
            // below until its own copy exists.
            view = n.Instantiate("NetPlayer", Vector3(1, 2, 3), Quaternion::identity)
                       ->GetComponent<net::NetView>()
                       ->viewId;
            // View 5 is not instantiated here, so it has to come from the arena, which both
            // clients have loaded by now.
            n.FindView(5)->RPC("Hit", net::RpcTarget::AllBuffered, 10);
        });
        // The server runs in its own process and real time, so the frame limit is generous.
        ASSERT_TRUE(c.StepUntil([&] { return c.client(1).FindView(view) != nullptr; }, 5000));
        c.With(1, [&](net::NetworkClient& n) {
            // Others leaves out the sender, so Mark is expected in client 0's log.
            n.FindView(view)->RPC("Mark", net::RpcTarget::Others, "back");
            n.SetRoomProperties({{"Team1Score", net::Value(1)}});
        });
        ASSERT_TRUE(c.StepUntil([&] { return !c.ViewComponent<CallLog>(0, view)->calls.empty(); }, 5000));
        ASSERT_TRUE(c.StepUntil([&] { return c.client(0).RoomProperties().count("Team1Score") > 0; }, 5000));
        EXPECT_EQ(c.ViewComponent<CallLog>(0, view)->calls, std::vector<std::string>{"Mark:back"});
        // The recorded line joins the argument 10 and the actor number of the sender, client 0.
        EXPECT_EQ(c.ViewComponent<CallLog>(1, 5)->calls,
                  std::vector<std::string>{"Hit:10:" + std::to_string(c.client(0).LocalActorNr())});
        // The tolerance is wider than the 0.005 used over loopback.
        EXPECT_NEAR(c.client(0).Time(), c.client(1).Time(), 0.02);
    }
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.output().find("joined room udp"), std::string::npos) << server.output();
    EXPECT_NE(server.output().find("kora-server stopped"), std::string::npos) << server.output();
}

TEST(UdpClientTest, InProcessUdpClusterWorksLikeLoopback) {
    Cluster::Options o;
    o.udp = true;
    Cluster c(2, o);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Gather("local-udp"));
    c.With(0, [](net::NetworkClient& n) {
        n.RaiseEvent(101, net::Value(), {net::ReceiverGroup::Others, {}, {}});
    });
    // The event goes to Others, so only client 1 is watched.
    ASSERT_TRUE(c.StepUntil([&] { return c.recorder(1).Count("event:101") == 1; }, 5000));
}

}  // namespace
}  // namespace kora::test
