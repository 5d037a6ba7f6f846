// A service that never welcomes the client ends the attempt after the connect timeout, with its own cause.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cluster.h"

namespace kora::test {
namespace {

// Changes a copy of client 0's settings, so the address, embedded service and clock that Cluster
// chose are kept. Call it before ConnectUsingSettings, so the attempt starts with the new timeout.
void SetConnectTimeout(Cluster& c, double seconds) {
    c.With(0, [&](net::NetworkClient& n) {
        net::NetworkSettings s = n.settings();
        s.connectTimeout = seconds;
        n.SetSettings(s);
    });
}

struct SlowLink {
    double latency;  // one way, seconds
    double timeout;
    bool connects;
};

// With 0.5 s one way the welcome comes at about 2 s, inside the 5 s limit. With 1.5 s it would
// come at about 6 s, so the attempt ends at 5 s. The last case has the same 6 s wait and connects,
// because a timeout of 0 sets no limit.
TEST(ConnectTimeout, TheWelcomeMustComeWithinTheTimeoutOnAVirtualClock) {
    // The welcome takes two round trips (transport, then greeting): four one-way latencies.
    for (const SlowLink& link :
         {SlowLink{0.5, 5.0, true}, SlowLink{1.5, 5.0, false}, SlowLink{1.5, 0.0, true}}) {
        Cluster::Options o;
        o.link.latency = link.latency;
        Cluster c(1, o);
        SetConnectTimeout(c, link.timeout);
        c.With(0, [](net::NetworkClient& n) { n.ConnectUsingSettings(); });
        ASSERT_TRUE(c.StepUntil(
            [&] { return c.client(0).IsConnectedAndReady() || c.recorder(0).Count("disconnected") > 0; },
            1200))
            << "latency " << link.latency;
        EXPECT_EQ(c.client(0).IsConnectedAndReady(), link.connects) << "latency " << link.latency;
        if (!link.connects) {
            EXPECT_EQ(c.recorder(0).Count("disconnected:ConnectTimeout"), 1u);
            // The clock starts at 0 and the attempt begins before the first step, so `now()` is
            // the time it took; 0.05 s allows three frames.
            EXPECT_NEAR(c.now(), link.timeout, 0.05);
            EXPECT_EQ(c.client(0).LastDisconnectCause(), net::DisconnectCause::ConnectTimeout);
        }
    }
}

TEST(ConnectTimeout, AUdpAddressThatNeverAnswersFailsAfterTheTimeout) {
    // A bound socket nobody reads: the handshake goes out and nothing comes back.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, so bind picks a free port and getsockname reads it back.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    {
        // The inner block destroys the cluster before the socket closes, so the port stays bound
        // for the whole attempt.
        Cluster::Options o;
        o.server = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
        Cluster c(1, o);
        SetConnectTimeout(c, 0.3);
        c.With(0, [](net::NetworkClient& n) { n.ConnectUsingSettings(); });
        ASSERT_TRUE(c.StepUntil([&] { return c.recorder(0).Count("disconnected") > 0; }, 5000));
        EXPECT_EQ(c.recorder(0).Count("disconnected:ConnectTimeout"), 1u);
        EXPECT_EQ(c.LogCount(0, "Disconnected: the server did not answer within the connect timeout"), 1u);
    }
    close(silent);
}

}  // namespace
}  // namespace kora::test
