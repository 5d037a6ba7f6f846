// Hostile clients over real UDP against kora-server: each attack fails, the attacker is refused or dropped
// with its cause, and the other players lose nothing.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>

#include "udp_fixture.h"

namespace kora::net::test {
namespace {

// Datagrams shaped like ENet connection requests, from `sockets` source ports on 127.0.0.1; each one asks for
// a new connection and never answers the server.
class ConnectFlood {
  public:
    // The sockets are never bound, so the system gives each its own source port on its first send.
    ConnectFlood(uint16_t port, int sockets) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < sockets; ++i)
            fds_.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    }
    ~ConnectFlood() {
        for (int fd : fds_)
            close(fd);
    }
    void Send(size_t count) {
        // Spreads the datagrams over the source ports in turn: 500 over 64 sockets gives each
        // seven or eight.
        for (size_t i = 0; i < count; ++i) {
            const auto datagram = Datagram();
            sendto(fds_[i % fds_.size()], datagram.data(), datagram.size(), 0,
                   reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
        }
    }

  private:
    // Builds the bytes of one request as they appear on the wire. The struct is packed so that no
    // padding slips between the header and the command, and multi-byte fields are converted to
    // network order, which ENet expects.
    std::vector<uint8_t> Datagram() {
        struct [[gnu::packed]] {
            enet_uint16 peerId;
            enet_uint16 sentTime;
            ENetProtocolConnect connect;
        } d{};
        // The maximum peer id tells ENet that the sender has no peer assigned yet, which a
        // connection request needs; the flag announces the sentTime field that follows.
        d.peerId = htons(static_cast<enet_uint16>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} |
                                                  int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
        d.sentTime = htons(static_cast<enet_uint16>(rng_()));
        // A connect is a reliable command, hence the acknowledge flag and the sequence number
        // below.
        d.connect.header.command = static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} |
                                                           int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
        d.connect.header.channelID = 0xff;
        d.connect.header.reliableSequenceNumber = htons(1);
        d.connect.incomingSessionID = 0xff;
        d.connect.outgoingSessionID = 0xff;
        d.connect.mtu = htonl(1392);
        d.connect.windowSize = htonl(32768);
        d.connect.channelCount = htonl(2);
        d.connect.packetThrottleInterval = htonl(5000);
        d.connect.packetThrottleAcceleration = htonl(2);
        d.connect.packetThrottleDeceleration = htonl(2);
        // Must differ between datagrams: ENet ignores a connect whose address and connectID match
        // a peer it already has, so a constant would let each socket claim one peer at most. Being
        // random, it needs no byte-order conversion.
        d.connect.connectID = static_cast<enet_uint32>(rng_());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
        return std::vector<uint8_t>(bytes, bytes + sizeof d);
    }

    sockaddr_in to_{};
    std::vector<int> fds_;
    // A fixed seed repeats the same sequence in every run. The generator has no lock, so Send
    // belongs to one thread at a time.
    std::mt19937 rng_{11};
};

// Targets Others, so the sender gets no copy and a client's count holds only what the rest of the
// room sent.
Message Call(int32_t view, const std::string& method, ValueArray args = {}) {
    return Message()
        .Set(Key(Param::ViewId), Value(view))
        .Set(Key(Param::Method), Value(method))
        .Set(Key(Param::Target), Value(static_cast<uint8_t>(RpcTarget::Others)))
        .Set(Key(Param::Args), Value(std::move(args)));
}

// Counts over the whole inbox, so a repeated check has to compare with an earlier count, as
// StillPlaying does.
size_t Calls(const RawClient& c, const std::string& method) {
    size_t n = 0;
    for (const auto& m : c.All(EventCode::Rpc))
        n += *m.Get<std::string>(Key(Param::Method)) == method;
    return n;
}

// Reads resident memory from Linux's /proc. The number starts after the six characters of the
// label; stoul skips the blanks before it and stops at the unit. Returns 0 if the entry cannot be
// found.
size_t ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

class HostileTest : public UdpTest {
  protected:
    // a (master) and b share room "arena"; b's calls to a prove the room still plays.
    void Gather(Message options = {}) {
        // a enters first and creates the room, which makes it the master; the options apply to
        // that creation only.
        a_ = &Client();
        b_ = &Client();
        ASSERT_TRUE(Enter(*a_, "a", "arena", true, std::move(options)));
        ASSERT_TRUE(Enter(*b_, "b", "arena", false));
    }
    bool StillPlaying() {
        // Measured against the count before the call, so a test may ask more than once. One
        // delivered call shows that b can send, the server relays and a can receive; the
        // disconnect flags are read after the wait, so a drop during it counts.
        const size_t before = Calls(*a_, "Ping");
        b_->Send(OpCode::Rpc, Call(1, "Ping"));
        return PollUntil([&] { return Calls(*a_, "Ping") == before + 1; }, 5.0) && !a_->disconnected &&
               !b_->disconnected;
    }
    ReturnCode Write(RawClient& c, int32_t actor, ValueTable props) {
        // An answer to an earlier write would satisfy a wait for just any response, so this waits
        // for the number of responses to grow. The client must have no other answer outstanding.
        const size_t answers = c.All(EventCode::Response).size();
        c.Send(OpCode::SetProperties,
               Message().Set(Key(Param::ActorNr), Value(actor)).Set(Key(Param::Properties), Value(props)));
        // No answer within 5 s yields -1, which makes a comparison with Ok or NotAllowed fail
        // instead of reusing an old result.
        if (!PollUntil([&] { return c.All(EventCode::Response).size() > answers; }, 5.0))
            return static_cast<ReturnCode>(-1);
        return c.Result(OpCode::SetProperties);
    }
    // Stops the server before reading its output, so lines it prints on shutdown are included. It
    // also destroys the clients, which leaves a_ and b_ unusable: call it last.
    std::string StopAndOutput() {
        clients_.clear();
        EXPECT_EQ(server_.Stop(), 0);
        return server_.output();
    }
    RawClient* a_ = nullptr;
    RawClient* b_ = nullptr;
};

TEST_F(HostileTest, LargeTablesCannotMakeARoomUnjoinable) {
    Gather();
    const Value chunk(ValueArray(2, Value(std::string(15000, 'x'))));  // 30 KB
    for (int i = 0; i < 3; ++i) {
        // Each round makes two refused writes, one to b's own table and one to the room's, so
        // three rounds give the 6 looked for in the output.
        EXPECT_EQ(Write(*b_, b_->actor, {{"own" + std::to_string(i), chunk}}), ReturnCode::NotAllowed);
        EXPECT_EQ(Write(*b_, 0, {{"room" + std::to_string(i), chunk}}), ReturnCode::NotAllowed);
    }
    RawClient& late = Client();
    // A join answer carries the actors with their tables, so its size grows with whatever the
    // server lets into them.
    ASSERT_TRUE(Enter(late, "late", "arena", false)) << "the join must still answer Ok";
    EXPECT_EQ(late.Response(OpCode::JoinRoom)->Get<ValueArray>(Key(Param::Actors))->size(), 3u);
    EXPECT_TRUE(StillPlaying());
    EXPECT_NE(StopAndOutput().find("writes refused 6"), std::string::npos) << server_.output();
}

TEST_F(HostileTest, CachedEventsAreBoundedInBytes) {
    Gather();
    // Taken once the room is set up, so the later comparison covers only the events.
    const size_t before = ResidentKiB(server_.pid());
    const Value blob(ValueArray(3, Value(std::string(16000, 'e'))));  // 48 KB
    // 60 events within the rate limit: what a single connection could once pile up without end.
    size_t refused = 0;
    for (int i = 0; i < 60; ++i) {
        const size_t answers = b_->All(EventCode::Response).size();
        b_->Send(OpCode::RaiseEvent, Message()
                                         .Set(Key(Param::EventCode), Value(uint8_t{9}))
                                         .Set(Key(Param::Data), blob)
                                         .Set(Key(Param::Cache), Value(uint8_t{1})));
        // A condition that is never true turns PollUntil into a timed wait that keeps all clients
        // running. Here it gives the server 20 ms to answer and holds the pace below 50 events a
        // second.
        PollUntil([] { return false; }, 0.02);
        // An accepted event brings its sender no response, so a growing count marks a refusal.
        refused += b_->All(EventCode::Response).size() > answers;
    }
    // Refused events are not passed on either: a sees exactly the accepted ones.
    ASSERT_TRUE(PollUntil([&] { return a_->All(EventCode::CustomEvent).size() == 60 - refused; }));
    // Ten events hold 480,000 characters, under the 524,288 bytes of 512 KiB; an eleventh would
    // make 528,000.
    EXPECT_EQ(refused, 60 - 10u) << "512 KiB per actor takes ten";
    EXPECT_EQ(b_->Result(OpCode::RaiseEvent), ReturnCode::NotAllowed);
    EXPECT_FALSE(b_->disconnected);
    EXPECT_LT(ResidentKiB(server_.pid()), before + 32 * 1024) << "the server held on to what it refused";
    EXPECT_TRUE(StillPlaying());
    EXPECT_NE(StopAndOutput().find("cache refused 50"), std::string::npos) << server_.output();
}

TEST_F(HostileTest, UnfinishedHandshakesAndSilentPeersDoNotHoldSlots) {
#if defined(__SANITIZE_ADDRESS__)
    // The unoptimised, instrumented server can spend longer than the one-second idle timeout working
    // through the flood, and then drops the pinging player too: the timing holds in the release pass only.
    GTEST_SKIP() << "timed flood: release build only";
#endif
    // The short timeout keeps the test brief. It has to come before the first Client(), because a
    // restart discards all clients.
    Restart({"--idle-timeout", "1"});
    // One socket, so all requests share one source port.
    ConnectFlood flood(server_.port(), 1);
    flood.Send(4100);  // more than every peer slot
    RawClient& player = Client();
    ASSERT_TRUE(Hello(player, "player")) << "a real client still gets in at once";
    // A peer that greets and then says nothing at all is dropped; one that pings stays.
    RawClient& silent = Client();
    ASSERT_TRUE(Hello(silent, "silent"));
    // Allows two and a half times the idle timeout, and the loop ends early once the drop is seen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until && !silent.disconnected) {
        player.Send(OpCode::TimeSync, Message().Set(Key(Param::ClientTime), Value(0.0)));
        // Polls silent as well, so its transport keeps running; what it lacks is messages of its
        // own. The player sends one every 0.2 s, well inside the one-second limit.
        PollUntil([] { return false; }, 0.2);
    }
    EXPECT_TRUE(silent.disconnected);
    EXPECT_EQ(silent.cause, DisconnectCause::ClientTimeout);
    EXPECT_FALSE(player.disconnected) << DisconnectCauseName(player.cause);
    // The flood's handshakes time out and are counted.
    PollUntil([] { return false; }, 3.5);
    const std::string out = StopAndOutput();
    EXPECT_NE(out.find("connect requests over the half-open bounds were ignored"), std::string::npos) << out;
    EXPECT_NE(out.find("handshakes not finished in time were reset"), std::string::npos) << out;
    EXPECT_NE(out.find("dropped (ClientTimeout): nothing received for 1 s"), std::string::npos) << out;
}

TEST_F(HostileTest, ConnectFloodDoesNotDropConnectedPlayers) {
    Gather();
    ConnectFlood flood(server_.port(), 64);
    // Atomic because the flooding thread and this one both use them while the flood runs.
    std::atomic<bool> stop{false};
    std::atomic<size_t> flooded{0};
    std::thread flooder([&] {
        // Bounded: until told to stop, seven seconds at most.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(7);
        while (!stop && std::chrono::steady_clock::now() < end) {
            // 500 datagrams per half-millisecond pause, so a million a second is the ceiling; the
            // time spent sending keeps it lower.
            flood.Send(500);
            flooded += 500;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    // Both play on through the flood, past the transport's 5 s timeout: a reliable call every 20 ms each, and
    // every call arrives while the flood goes on, not only after it.
    int sent = 0;
    size_t worstBacklog = 0;
    const auto start = std::chrono::steady_clock::now();
    // Ends a second before the flooder's own limit, so the flood covers the whole measurement.
    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(6)) {
        a_->Send(OpCode::Rpc, Call(1, "Tick"));
        b_->Send(OpCode::Rpc, Call(1, "Tick"));
        ++sent;
        PollUntil([] { return false; }, 0.02);
        // The first second is left out as a warm-up. The backlog follows the slower receiver: with
        // 200 sent, 197 at a and 190 at b, it is 10.
        if (std::chrono::steady_clock::now() > start + std::chrono::seconds(1))
            worstBacklog =
                std::max(worstBacklog, size_t(sent) - std::min(Calls(*a_, "Tick"), Calls(*b_, "Tick")));
    }
    stop = true;
    // Joined before the checks, since the thread uses flood, stop and flooded by reference and
    // they must outlive it.
    flooder.join();
    std::printf("flood: %zu connect datagrams in 6 s, worst backlog %zu calls\n", flooded.load(),
                worstBacklog);
    EXPECT_LT(worstBacklog, 25u) << "calls were held up for half a second or more";
    // Equality rather than a minimum: a call delivered twice fails this just as a lost one does.
    EXPECT_TRUE(PollUntil([&] {
        return Calls(*a_, "Tick") == size_t(sent) && Calls(*b_, "Tick") == size_t(sent);
    })) << Calls(*a_, "Tick")
        << " and " << Calls(*b_, "Tick") << " of " << sent;
    EXPECT_FALSE(a_->disconnected) << DisconnectCauseName(a_->cause);
    EXPECT_FALSE(b_->disconnected) << DisconnectCauseName(b_->cause);
    EXPECT_TRUE(StillPlaying());
}

TEST_F(HostileTest, StringsThatAreNotUtf8DropTheSender) {
    Gather();
    RawClient& x = Client();
    ASSERT_TRUE(Enter(x, "x", "arena", false));
    // The byte 0xc0 cannot occur in valid UTF-8. A third client sends it, so a and b remain to
    // show that the room goes on.
    x.Send(OpCode::Rpc, Call(1, "Taunt", {Value(std::string("\xc0\xaf"))}));
    ASSERT_TRUE(PollUntil([&] { return x.disconnected; }));
    EXPECT_EQ(x.cause, DisconnectCause::ProtocolViolation);
    EXPECT_EQ(Calls(*a_, "Taunt"), 0u);
    EXPECT_TRUE(StillPlaying());
    EXPECT_NE(StopAndOutput().find("string is not valid UTF-8"), std::string::npos) << server_.output();
}

TEST_F(HostileTest, OnlyTheMasterWritesMasterKeys) {
    Gather(Message().Set(Key(Param::MasterKeys), Value(ValueArray{Value("RoomTime")})));
    // Asserted because the event count below relies on this write having gone through.
    ASSERT_EQ(Write(*a_, 0, {{"RoomTime", Value(100.0)}}), ReturnCode::Ok);
    EXPECT_EQ(Write(*b_, 0, {{"RoomTime", Value(-1000.0)}}), ReturnCode::NotAllowed);
    EXPECT_EQ(Write(*b_, 0, {{"Team1Score", Value(1)}}), ReturnCode::Ok) << "shared keys stay open";
    // Two accepted writes make two events, a's RoomTime and b's Team1Score; the refused one makes
    // none.
    ASSERT_TRUE(PollUntil([&] { return a_->All(EventCode::PropertiesChanged).size() == 2; }));
    // The equality works both ways: a's event must contain RoomTime, and b's must not.
    for (const auto& m : a_->All(EventCode::PropertiesChanged))
        EXPECT_EQ(m.Get<ValueTable>(Key(Param::Properties))->count("RoomTime") > 0,
                  *m.Get<int32_t>(Key(Param::Sender)) == a_->actor)
            << "only the master's RoomTime reached the room";
    const std::string out = StopAndOutput();
    EXPECT_NE(out.find("tried to write the master key RoomTime"), std::string::npos) << out;
    EXPECT_NE(out.find("writes refused 1"), std::string::npos) << out;
}

TEST_F(HostileTest, APeerThatStopsReadingIsDroppedWithItsCause) {
    // A small queue fills fast: a and b together send 300 calls of 1000 characters, several times
    // the 65,536 bytes allowed.
    Restart({"--send-queue-kib", "64"});
    Gather();
    RawClient& stalled = Client();
    ASSERT_TRUE(Enter(stalled, "stalled", "arena", false));
    // PollUntil now passes over this client, so it neither reads nor acknowledges while the others
    // continue.
    stalled.paused = true;
    // a and b keep talking with 1 KB calls; what the stalled peer does not acknowledge piles up.
    const ValueArray payload{Value(std::string(1000, 'p'))};
    int sent = 0;
    for (; sent < 150; ++sent) {
        a_->Send(OpCode::Rpc, Call(1, "Chat", payload));
        b_->Send(OpCode::Rpc, Call(1, "Chat", payload));
        // 150 rounds of 10 ms take about a second and a half, short of the transport's 5 s
        // timeout, so it is the full queue that ends the connection.
        PollUntil([] { return false; }, 0.01);
    }
    // Only a polled client can notice that it was dropped and learn the cause.
    stalled.paused = false;
    ASSERT_TRUE(PollUntil([&] { return stalled.disconnected; }));
    EXPECT_EQ(stalled.cause, DisconnectCause::SendQueueFull);
    EXPECT_TRUE(PollUntil([&] {
        return Calls(*a_, "Chat") == size_t(sent) && Calls(*b_, "Chat") == size_t(sent);
    })) << "the others lose nothing";
    EXPECT_TRUE(StillPlaying());
    EXPECT_NE(StopAndOutput().find("dropped (SendQueueFull)"), std::string::npos) << server_.output();
}

}  // namespace
}  // namespace kora::net::test
