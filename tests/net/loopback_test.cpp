/*
 * Runs a client and a server over a simulated network whose clock is a variable the test holds, so
 * latency, jitter and loss play out without real waiting. A test sets conditions, sends, moves the
 * clock and polls; delivery shows up as events from Poll.
 */
#include "platform/net/loopback_transport.h"

#include <gtest/gtest.h>

namespace kora::net {
namespace {

// Member order matters: the network is built before the two endpoints it creates and is destroyed
// after them. The clock lambda captures `this`, so a Link must stay where it was constructed.
struct Link {
    double now = 0.0;
    LoopbackNetwork network{[this] { return now; }, 3};
    std::unique_ptr<ServerTransport> server = network.CreateServer();
    std::unique_ptr<ClientTransport> client = network.CreateClient();
    std::vector<TransportEvent> serverEvents;
    std::vector<TransportEvent> clientEvents;

    void Advance(double dt) {
        now += dt;
        server->Poll(serverEvents);
        client->Poll(clientEvents);
    }
    // Reads only the first byte of each packet, so tests send at least one byte and use it as a
    // sequence number. The event lists are not cleared, so the result covers the whole run.
    std::vector<uint8_t> Received(Channel channel) const {
        std::vector<uint8_t> out;
        for (const auto& e : serverEvents)
            if (e.type == TransportEvent::Type::Received && e.channel == channel) out.push_back(e.bytes[0]);
        return out;
    }
};

TEST(LoopbackTest, LatencyDelaysDelivery) {
    Link l;
    l.network.SetConditions({0.05, 0.0, 0.0});
    ASSERT_TRUE(l.client->Connect());
    l.Advance(0.04);
    EXPECT_FALSE(l.client->IsConnected());
    // The clock now stands at 0.11, past the 0.10 that two trips of 0.05 take.
    l.Advance(0.07);
    EXPECT_TRUE(l.client->IsConnected()) << "connected after one round trip";
    const uint8_t b = 9;
    l.client->Send(Channel::Reliable, {&b, 1});
    l.Advance(0.04);
    EXPECT_TRUE(l.Received(Channel::Reliable).empty());
    l.Advance(0.02);
    EXPECT_EQ(l.Received(Channel::Reliable), std::vector<uint8_t>{9});
}

TEST(LoopbackTest, LossAndJitterTouchOnlyTheUnreliableChannel) {
    Link l;
    ASSERT_TRUE(l.client->Connect());
    l.Advance(0.01);
    l.network.SetConditions({0.02, 0.03, 0.5});
    for (uint8_t i = 0; i < 100; ++i) {
        l.client->Send(Channel::Reliable, {&i, 1});
        l.client->Send(Channel::Unreliable, {&i, 1});
        // Sends are 5 ms apart while jitter is 30 ms, so a later packet could overtake an earlier
        // one if the channels did not keep order.
        l.Advance(0.005);
    }
    // Gives packets still in flight ample time to land before counting.
    l.Advance(1.0);
    std::vector<uint8_t> all(100);
    for (uint8_t i = 0; i < 100; ++i)
        all[i] = i;
    EXPECT_EQ(l.Received(Channel::Reliable), all) << "reliable: everything, in order, despite jitter";
    const auto unreliable = l.Received(Channel::Unreliable);
    // Loose bounds show that some packets were lost and some arrived, without pinning an exact
    // count.
    EXPECT_LT(unreliable.size(), 90u);
    EXPECT_GT(unreliable.size(), 10u);
    EXPECT_TRUE(std::is_sorted(unreliable.begin(), unreliable.end())) << "sequenced: never older after newer";
}

TEST(LoopbackTest, DisconnectCarriesTheCause) {
    Link l;
    l.client->Connect();
    l.Advance(0.01);
    ASSERT_FALSE(l.serverEvents.empty());
    const PeerId peer = l.serverEvents[0].peer;
    l.server->Disconnect(peer, DisconnectCause::DisconnectByServerLogic);
    l.Advance(0.01);
    ASSERT_FALSE(l.clientEvents.empty());
    EXPECT_EQ(l.clientEvents.back().type, TransportEvent::Type::Disconnected);
    EXPECT_EQ(l.clientEvents.back().cause, DisconnectCause::DisconnectByServerLogic);
    EXPECT_FALSE(l.client->IsConnected());
}

TEST(LoopbackTest, ConnectWithoutServerFails) {
    double now = 0;
    LoopbackNetwork network([&] { return now; });
    auto client = network.CreateClient();
    client->Connect();
    std::vector<TransportEvent> events;
    // The clock never moves here: the failure must be there on the first poll.
    client->Poll(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].cause, DisconnectCause::ConnectFailed);
}

}  // namespace
}  // namespace kora::net
