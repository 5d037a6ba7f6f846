/*
 * Feeds the service malformed, excessive or ill-timed input and checks that it answers with a
 * refusal or a disconnect while the other clients play on. InputTest prepares a room with two
 * clients, a and b; a test then misbehaves through another client or through a itself, and
 * StillPlaying sends a fresh call from a to b to show that the room still works. AdmissionTest
 * starts with no clients, so a test can restart the service with its own limits before it connects
 * the first one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class InputTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        a_ = &Connect("a");
        b_ = &Connect("b");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // clients being in the room with valid actor numbers.
        ASSERT_EQ(Create(*a_, "room"), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*b_, "room"), ReturnCode::Ok);
    }
    // The room still relays between a and b.
    bool StillPlaying() {
        // b's inbox still holds the calls of earlier checks, so the result rests on exactly one
        // more call, not on a total.
        const size_t before = b_->All(EventCode::Rpc).size();
        Message call = Params({{Param::ViewId, Value(int32_t{1})},
                               {Param::Method, Value("Ping")},
                               {Param::Target, Value(static_cast<uint8_t>(RpcTarget::Others))}});
        a_->Send(OpCode::Rpc, call);
        Step();
        return b_->All(EventCode::Rpc).size() == before + 1;
    }
    // Joins as a full member, so that what follows is judged on the message itself and not on a
    // missing hello or room. It uses EXPECT because ASSERT macros only work in functions that
    // return void.
    RawClient& Intruder() {
        RawClient& x = Connect("x");
        EXPECT_EQ(JoinRoom(x, "room"), ReturnCode::Ok);
        return x;
    }
    RawClient* a_ = nullptr;
    RawClient* b_ = nullptr;
};

// Does not check that the parameters suit the code, so a case can be encoded correctly and still
// be wrong for its operation.
std::vector<uint8_t> Encoded(uint8_t code, std::initializer_list<std::pair<Param, Value>> params) {
    Message m(code);
    for (const auto& [k, v] : params)
        m.Set(Key(k), v);
    return EncodeMessage(m);
}

TEST_F(InputTest, BadMessagesDropTheSenderOnly) {
    // A complete call; the truncated case takes its last three bytes away and the trailing case
    // adds one.
    std::vector<uint8_t> valid =
        Encoded(Code(OpCode::Rpc), {{Param::ViewId, Value(int32_t{1})}, {Param::Method, Value("M")}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cases range from bytes that do not decode to messages that decode but break a rule of
    // their operation, and the outcome must be the same for both kinds. The second hello is wrong
    // only because Intruder has already said one.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 3)},
        {"trailing bytes",
         [&] {
             auto v = valid;
             v.push_back(0xc0);
             return v;
         }()},
        {"not a pair", {0x93, 0x01, 0x02, 0x03}},
        {"string code", {0x92, 0xa1, 'x', 0x80}},
        {"huge declared array", {0x92, 0x0c, 0x81, 0x19, 0xdd, 0x7f, 0xff, 0xff, 0xff}},
        {"binary value", {0x92, 0x0c, 0x81, 0x15, 0xc4, 0x01, 0x00}},
        {"unknown extension", {0x92, 0x0c, 0x81, 0x15, 0xd4, 0x55, 0x00}},
        {"short Vector3", {0x92, 0x0c, 0x81, 0x11, 0xd6, 0x02, 0, 0, 0, 0}},
        {"integer too wide", {0x92, 0x0c, 0x81, 0x16, 0xcf, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"unknown operation", Encoded(200, {})},
        {"wrong parameter type",
         Encoded(Code(OpCode::Rpc), {{Param::ViewId, Value("one")}, {Param::Method, Value("M")}})},
        {"missing parameter", Encoded(Code(OpCode::Rpc), {{Param::ViewId, Value(int32_t{1})}})},
        {"bad call target", Encoded(Code(OpCode::Rpc), {{Param::ViewId, Value(int32_t{1})},
                                                        {Param::Method, Value("M")},
                                                        {Param::Target, Value(uint8_t{99})}})},
        {"reserved event code", Encoded(Code(OpCode::RaiseEvent), {{Param::EventCode, Value(uint8_t{250})}})},
        {"second hello", Encoded(Code(OpCode::Hello), {})},
        {"oversized", std::vector<uint8_t>(70 * 1024, 0x90)},
        {"deep nesting",
         [] {
             std::vector<uint8_t> v = {0x92, 0x0c, 0x81, 0x19};
             for (int i = 0; i < 40; ++i)
                 v.push_back(0x91);
             v.push_back(0x01);
             return v;
         }()},
    };
    for (const auto& tc : cases) {
        // Each case needs a new client, since the one before it has been disconnected.
        RawClient& x = Intruder();
        x.SendBytes(tc.bytes);
        Step();
        EXPECT_TRUE(x.disconnected) << tc.what;
        EXPECT_EQ(x.cause, DisconnectCause::ProtocolViolation) << tc.what;
        EXPECT_TRUE(StillPlaying()) << tc.what;
    }
    // Being cut off must also take a client out of the room: after as many joins as there are
    // cases, only a and b are left.
    EXPECT_EQ(service_->FindRoom("room")->actors.size(), 2u);
}

TEST_F(InputTest, RandomBytesNeverCrashTheService) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        RawClient& x = Connect("fuzz");
        // The length is 1 to 64, so bytes[0] below always exists, while bytes[1] is replaced only
        // from three bytes up, with a value from 1 to 16.
        std::vector<uint8_t> bytes(1 + rng() % 64);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        // Half of them start like a message so that decoding goes deeper.
        if (i % 2) {
            bytes[0] = 0x92;
            if (bytes.size() > 2) bytes[1] = static_cast<uint8_t>(1 + rng() % 16);
        }
        x.SendBytes(bytes);
        // One frame is enough because nothing is read back from x. Random bytes may be refused or
        // not; what counts is that the room works after all 300 rounds.
        Step(1);
    }
    EXPECT_TRUE(StillPlaying());
}

TEST_F(InputTest, OperationsBeforeHelloAndOnTheWrongChannelAreViolations) {
    // Built by hand because Connect would say hello first.
    clients_.push_back(std::make_unique<RawClient>(network_->CreateClient()));
    RawClient& rude = *clients_.back();
    Step();
    rude.Send(OpCode::JoinLobby);
    Step();
    EXPECT_EQ(rude.cause, DisconnectCause::ProtocolViolation);

    RawClient& x = Intruder();
    // x has said hello and is in the room, and the table is empty, which leaves the channel as the
    // thing to object to.
    x.Send(OpCode::SetProperties, Params({{Param::Properties, Value(ValueTable{})}}), Channel::Unreliable);
    Step();
    EXPECT_EQ(x.cause, DisconnectCause::ProtocolViolation);
}

TEST_F(InputTest, FloodingPeerIsDropped) {
    RawClient& x = Intruder();
    Message call = Params({{Param::ViewId, Value(int32_t{1})}, {Param::Method, Value("Spam")}});
    // No Step runs inside the loop, so the service meets the calls as one burst.
    for (int i = 0; i < 1000; ++i)
        x.Send(OpCode::Rpc, call);
    Step();
    EXPECT_EQ(x.cause, DisconnectCause::RateLimited);
    // Some calls may be relayed before the limit is reached, so the test only asks that fewer than
    // 1000 got through. The check after it shows that a does not pay for x's flood.
    EXPECT_LT(b_->All(EventCode::Rpc).size(), 1000u);
    EXPECT_TRUE(StillPlaying());
}

TEST_F(InputTest, TooManyPropertyKeysAreRefused) {
    ValueTable big;
    for (int i = 0; i < 300; ++i)
        big["k" + std::to_string(i)] = Value(i);
    a_->Send(OpCode::SetProperties, Params({{Param::Properties, Value(big)}}));
    Step();
    EXPECT_EQ(a_->Result(OpCode::SetProperties), ReturnCode::NotAllowed);
    // An empty table shows that the request was refused as a whole, not cut down to the number of
    // keys allowed.
    EXPECT_TRUE(service_->FindRoom("room")->properties.empty());
}

TEST_F(InputTest, RepeatedTargetActorsGetTheEventOnce) {
    // A single small request naming b 4000 times must not turn into 4000 relayed events.
    const std::vector<int32_t> targets(4000, b_->actor);
    a_->Send(OpCode::RaiseEvent,
             Params({{Param::EventCode, Value(uint8_t{7})}, {Param::TargetActors, Value(targets)}}));
    Step();
    EXPECT_EQ(b_->All(EventCode::CustomEvent).size(), 1u);
}

TEST_F(InputTest, RelayOverTheMessageLimitIsNotSent) {
    // An operation just within the limit; the relay adds the sender and the service time.
    Message event = Params({{Param::EventCode, Value(uint8_t{7})}, {Param::Data, Value(ValueArray{})}});
    // Params sets no code, and this message is encoded here instead of by RawClient::Send, so the
    // code has to be in place before the size is measured.
    event.code = Code(OpCode::RaiseEvent);
    const size_t limit = CodecLimits{}.maxMessageBytes;
    ValueArray data;
    // Adds nearly 16 KiB at a time while a full 16 KiB is still free, so no pass can exceed the
    // limit. The 8 bytes held back from each string leave space for its length header.
    while (EncodeMessage(event).size() + 16 * 1024 < limit) {
        data.emplace_back(std::string(16 * 1024 - 8, 'x'));
        event.Set(Key(Param::Data), Value(data));
    }
    // Fills what is left, again less 8 bytes for the header. With 10000 bytes free, the string
    // gets 9992 characters and the message ends less than 8 bytes short of the limit, as the two
    // assertions confirm.
    data.emplace_back(std::string(limit - EncodeMessage(event).size() - 8, 'x'));
    event.Set(Key(Param::Data), Value(data));
    ASSERT_LE(EncodeMessage(event).size(), limit);
    ASSERT_GT(EncodeMessage(event).size(), limit - 8);
    const uint64_t before = server_->BytesSent();
    a_->SendBytes(EncodeMessage(event));
    Step();
    // The sender kept within the limit, so it must not be dropped for what the relay adds.
    EXPECT_FALSE(a_->disconnected);
    // The relayed event would be larger than the limit, so a rise in bytes sent below the limit
    // shows that it was held back, even if small messages went out meanwhile.
    EXPECT_LT(server_->BytesSent() - before, limit) << "the oversized relay went out";
    EXPECT_TRUE(StillPlaying());
}

TEST_F(InputTest, PropertiesTooDeepForActorAndRoomEntriesAreRefused) {
    // Wraps the number 1 in the given number of arrays: nested(2) is [[1]].
    auto nested = [](int levels) {
        Value v(int32_t{1});
        for (int i = 0; i < levels; ++i)
            v = Value(ValueArray{v});
        return v;
    };
    // Five levels fit inside an actor entry of a join response, six would not.
    a_->Send(OpCode::SetProperties, Params({{Param::ActorNr, Value(a_->actor)},
                                            {Param::Properties, Value(ValueTable{{"deep", nested(6)}})}}));
    Step();
    EXPECT_EQ(a_->Result(OpCode::SetProperties), ReturnCode::NotAllowed);
    a_->Send(OpCode::SetProperties, Params({{Param::ActorNr, Value(a_->actor)},
                                            {Param::Properties, Value(ValueTable{{"deep", nested(5)}})}}));
    Step();
    EXPECT_EQ(a_->Result(OpCode::SetProperties), ReturnCode::Ok);
    // Only a later joiner receives a's stored properties inside an actor entry, where they sit
    // deeper than in the request that set them. Accepting six levels would therefore hurt the
    // joiner and not the sender.
    RawClient& late = Connect("late");
    EXPECT_EQ(JoinRoom(late, "room"), ReturnCode::Ok) << "the join response must stay decodable";

    // The same holds for a lobby-visible room property in the room list.
    RawClient& watcher = Connect("watcher");
    // No Step is needed here: the one inside the next Connect carries the request to the service.
    watcher.Send(OpCode::JoinLobby);
    RawClient& c = Connect("c");
    Message options = Params({{Param::Properties, Value(ValueTable{{"mode", nested(6)}})},
                              {Param::LobbyProperties, Value(ValueArray{Value("mode")})}});
    EXPECT_EQ(Create(c, "deep", options), ReturnCode::NotAllowed);
    // The refused creation left c outside any room and the name unused, so the same client can try
    // again with one level less.
    options.Set(Key(Param::Properties), Value(ValueTable{{"mode", nested(5)}}));
    EXPECT_EQ(Create(c, "deep", options), ReturnCode::Ok);
    EXPECT_FALSE(watcher.All(EventCode::RoomListUpdate).empty()) << "the room list must stay decodable";
}

class AdmissionTest : public ServiceFixture {};

TEST_F(AdmissionTest, RoomsWithoutTheirOwnLimitHoldNoMoreThanTheServiceAllows) {
    ServiceOptions options;
    options.maxPlayersLimit = 2;
    StartService(options);
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    RawClient& c = Connect("c");
    // No MaxPlayers is given, so the room has no limit of its own and the service's limit of 2
    // must apply.
    ASSERT_EQ(Create(a, "room"), ReturnCode::Ok);
    EXPECT_EQ(JoinRoom(b, "room"), ReturnCode::Ok);
    EXPECT_EQ(JoinRoom(c, "room"), ReturnCode::RoomFull);
    // The random search must respect the same limit; a room that is full only by the service's
    // limit is no match.
    c.Send(OpCode::JoinRandom);
    Step();
    EXPECT_EQ(c.Result(OpCode::JoinRandom), ReturnCode::NoMatchFound);
    EXPECT_EQ(service_->FindRoom("room")->actors.size(), 2u);
}

TEST_F(AdmissionTest, RoomListsOverTheMessageLimitArriveInParts) {
    // Replays the inbox in order: a full list starts the set afresh and an update adds to it.
    // Removals are not handled, because no room goes away in this test.
    auto listed = [](const RawClient& c) {
        std::set<std::string> names;
        for (const auto& m : c.inbox) {
            if (m.code == Code(EventCode::RoomList)) names.clear();
            if (m.code != Code(EventCode::RoomList) && m.code != Code(EventCode::RoomListUpdate)) continue;
            for (const auto& entry : *m.Get<ValueArray>(Key(Param::Rooms)))
                names.insert(*entry.As<ValueTable>()->at("name").As<std::string>());
        }
        return names;
    };
    RawClient& early = Connect("early");
    early.Send(OpCode::JoinLobby);
    std::vector<RawClient*> hosts;
    for (int i = 0; i < 40; ++i)
        hosts.push_back(&Connect("host"));
    // 40 rooms of about 4 KiB each, all created within one tick: the update is over the limit.
    const Message options =
        Params({{Param::Properties, Value(ValueTable{{"map", Value(std::string(4000, 'm'))}})},
                {Param::LobbyProperties, Value(ValueArray{Value("map")})}});
    for (int i = 0; i < 40; ++i) {
        Message m = options;
        m.Set(Key(Param::RoomName), Value("room" + std::to_string(i)));
        // The creations are sent without a Step between them so that they fall into one tick. The
        // property alone comes to 40 times 4000, or 160000 characters.
        hosts[i]->Send(OpCode::CreateRoom, m);
    }
    Step();
    EXPECT_EQ(listed(early).size(), 40u);
    RawClient& late = Connect("late");
    late.Send(OpCode::JoinLobby);
    Step();
    EXPECT_EQ(listed(late).size(), 40u);
    // The rest of a divided full list comes as updates, so late, which joined after the rooms were
    // made, must have received at least one.
    EXPECT_GT(late.All(EventCode::RoomListUpdate).size(), 0u) << "the full list came in one message";
}

TEST_F(AdmissionTest, RoomClosedAndCreatedAgainWithinATickStaysListed) {
    RawClient& watcher = Connect("watcher");
    watcher.Send(OpCode::JoinLobby);
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    ASSERT_EQ(Create(a, "room"), ReturnCode::Ok);
    // a is alone in the room, so leaving closes it. Sending both requests before the same Step
    // puts the removal and the new room into one lobby update.
    a.Send(OpCode::LeaveRoom);
    b.Send(OpCode::CreateRoom, Params({{Param::RoomName, Value("room")}}));
    Step();
    // An Ok here also shows that the leave was handled first; otherwise the name would still have
    // been taken.
    ASSERT_EQ(b.Result(OpCode::CreateRoom), ReturnCode::Ok);
    // The watcher's last word on the room must list it.
    std::optional<ValueTable> last;
    for (const auto& m : watcher.All(EventCode::RoomListUpdate))
        for (const auto& entry : *m.Get<ValueArray>(Key(Param::Rooms)))
            if (*entry.As<ValueTable>()->at("name").As<std::string>() == "room")
                last = *entry.As<ValueTable>();
    ASSERT_TRUE(last.has_value());
    // If the removal were reported after the new room, lobby clients would drop a room that
    // exists.
    EXPECT_FALSE(last->count("removed"));
}

TEST_F(AdmissionTest, WrongApplicationIdAndPeerLimit) {
    ServiceOptions options;
    options.appId = "kora";
    options.maxPeers = 2;
    StartService(options);
    RawClient& wrong = Connect("w", "other");
    EXPECT_EQ(wrong.cause, DisconnectCause::InvalidAuthentication);
    RawClient& ok1 = Connect("1", "kora");
    RawClient& ok2 = Connect("2", "kora");
    RawClient& over = Connect("3", "kora");
    // The client with the wrong id must not use up a place: with maxPeers at 2, both of these
    // still get in and only the next one is turned away.
    EXPECT_EQ(ok1.Result(OpCode::Hello), ReturnCode::Ok);
    EXPECT_EQ(ok2.Result(OpCode::Hello), ReturnCode::Ok);
    EXPECT_EQ(over.cause, DisconnectCause::MaxCcuReached);
}

}  // namespace
}  // namespace kora::net::test
