// The service in its own process, clients in this one, over real UDP on 127.0.0.1.

#include <gtest/gtest.h>

#include "udp_fixture.h"

namespace kora::net::test {
namespace {

TEST_F(UdpTest, TwoClientsPlayAScriptedExchange) {
    RawClient& a = Client();
    RawClient& b = Client();
    ASSERT_TRUE(Hello(a, "alice"));
    ASSERT_TRUE(Hello(b, "bob"));

    a.Send(OpCode::CreateRoom, Message().Set(Key(Param::RoomName), Value("arena")));
    // Each client has its own connection with no order between them, so the room must be confirmed
    // before b tries to join it.
    ASSERT_TRUE(PollUntil([&] { return a.Response(OpCode::CreateRoom); }));
    ASSERT_EQ(a.Result(OpCode::CreateRoom), ReturnCode::Ok);
    b.Send(OpCode::JoinRoom, Message().Set(Key(Param::RoomName), Value("arena")));
    ASSERT_TRUE(PollUntil([&] { return b.Response(OpCode::JoinRoom) && !a.All(EventCode::Join).empty(); }));
    ASSERT_EQ(b.Result(OpCode::JoinRoom), ReturnCode::Ok);
    // The master client is a, who created the room. The test counts on b having the next number:
    // if a is 1, b is 2 and a's view below is 1001.
    const int32_t actorA = *b.Response(OpCode::JoinRoom)->Get<int32_t>(Key(Param::MasterClient));

    // a spawns its player, b shoots it, a streams its position 20 times.
    a.Send(OpCode::Instantiate,
           Message()
               .Set(Key(Param::Template), Value("Player"))
               .Set(Key(Param::ViewIds), Value(std::vector<int32_t>{actorA * 1000 + 1})));
    b.Send(OpCode::SetProperties,
           Message()
               .Set(Key(Param::ActorNr), Value(actorA + 1))
               .Set(Key(Param::Properties), Value(ValueTable{{"Team", Value("Recon")}})));
    // b waits until it has heard of the view before it calls a method on it.
    ASSERT_TRUE(PollUntil([&] { return !b.All(EventCode::Instantiate).empty(); }));
    b.Send(OpCode::Rpc,
           Message()
               .Set(Key(Param::ViewId), Value(actorA * 1000 + 1))
               .Set(Key(Param::Method), Value("Hit"))
               .Set(Key(Param::Args), Value(ValueArray{Value(25.0f), Value(kora::Vector3(1, 2, 3))})));
    // The values 0 to 19 double as sequence numbers for the order check below.
    for (int i = 0; i < 20; ++i) {
        a.Send(OpCode::Stream,
               Message()
                   .Set(Key(Param::ViewId), Value(actorA * 1000 + 1))
                   .Set(Key(Param::Data), Value(ValueArray{Value(static_cast<float>(i))})),
               Channel::Unreliable);
    }
    ASSERT_TRUE(PollUntil(
        [&] { return !a.All(EventCode::Rpc).empty() && !a.All(EventCode::PropertiesChanged).empty(); }));
    const Message hit = a.All(EventCode::Rpc)[0];
    EXPECT_EQ(*hit.Get<std::string>(Key(Param::Method)), "Hit");
    // The call above sets no Sender, so this shows that the receiver still learns which actor made
    // it.
    EXPECT_EQ(*hit.Get<int32_t>(Key(Param::Sender)), actorA + 1);
    const auto& args = *hit.Get<ValueArray>(Key(Param::Args));
    EXPECT_EQ(args[0], Value(25.0f));
    EXPECT_EQ(args[1], Value(kora::Vector3(1, 2, 3)));
    // Streams may lose packets but never arrive out of order.
    PollUntil([&] { return b.All(EventCode::Stream).size() == 20; });
    // The poll above may time out after a lost packet without failing the test. Starting at -1
    // admits the first value 0, and the strict comparison rejects repeats as well as reordering:
    // 0, 1, 3 passes, 0, 2, 2 does not.
    float last = -1;
    for (const auto& s : b.All(EventCode::Stream)) {
        const float v = *(*s.Get<ValueArray>(Key(Param::Data)))[0].As<float>();
        EXPECT_GT(v, last);
        last = v;
    }
    EXPECT_FALSE(b.All(EventCode::Stream).empty());

    // A garbage sender is dropped with the cause; the room keeps going.
    RawClient& bad = Client();
    ASSERT_TRUE(Hello(bad, "mallory"));
    bad.SendBytes({0x92, 0x0c, 0x81, 0x16, 0xa1});
    ASSERT_TRUE(PollUntil([&] { return bad.disconnected; }));
    EXPECT_EQ(bad.cause, DisconnectCause::ProtocolViolation);

    // The master client leaves, so the role passes to b. That event reaching b also shows that the
    // room outlived the dropped sender.
    a.Send(OpCode::LeaveRoom);
    ASSERT_TRUE(PollUntil([&] { return !b.All(EventCode::MasterClientSwitched).empty(); }));
    // The references a, b and bad must not be used after this.
    clients_.clear();

    // The server is stopped before its output is read, since the last line checked is written at
    // shutdown.
    EXPECT_EQ(server_.Stop(), 0);
    const std::string& out = server_.output();
    EXPECT_NE(out.find("joined room arena"), std::string::npos) << out;
    EXPECT_NE(out.find("kora-server stopped (SIGTERM): peers"), std::string::npos) << out;
}

TEST_F(UdpTest, PeerLimitRefusesWithMaxCcuReached) {
    // The fixture's server runs without this limit, so it is replaced before any client connects.
    server_.Stop();
    ASSERT_TRUE(server_.Start(KORA_SERVER_EXE, {"--max-peers", "1"})) << server_.error();
    RawClient& a = Client();
    ASSERT_TRUE(Hello(a, "a"));
    RawClient& b = Client();
    // b sends no hello; connecting is enough to be refused.
    ASSERT_TRUE(PollUntil([&] { return b.disconnected; }));
    EXPECT_EQ(b.cause, DisconnectCause::MaxCcuReached);
}

}  // namespace
}  // namespace kora::net::test
