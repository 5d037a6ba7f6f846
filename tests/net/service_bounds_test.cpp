// Byte budgets of tables and caches, master-owned keys and idle peers: what one member can no longer do to a
// room.

#include <gtest/gtest.h>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class BoundsTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        a_ = &Connect("a");
        b_ = &Connect("b");
        Message options;
        options.Set(Key(Param::MasterKeys), Value(ValueArray{Value("RoomTime"), Value("State")}));
        ASSERT_EQ(Create(*a_, "room", options), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*b_, "room"), ReturnCode::Ok);
    }
    ReturnCode Write(RawClient& c, int32_t actor, ValueTable props) {
        c.Send(OpCode::SetProperties,
               Params({{Param::ActorNr, Value(actor)}, {Param::Properties, Value(std::move(props))}}));
        Step();
        return c.Result(OpCode::SetProperties);
    }
    RawClient* a_ = nullptr;
    RawClient* b_ = nullptr;
};

TEST_F(BoundsTest, TablesStayWithinTheirBudgetsAndJoinsAlwaysFit) {
    // Three large writes to one's own table no longer make the room unjoinable: each is refused.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Write(*b_, b_->actor,
                        {{"blob" + std::to_string(i), Value(ValueArray(2, Value(std::string(15000, 'x'))))}}),
                  ReturnCode::NotAllowed);
    EXPECT_EQ(Write(*b_, b_->actor, {{"Kills", Value(3)}}), ReturnCode::Ok);
    // The room table takes up to its budget, then refuses growth but still takes writes that do not grow it.
    EXPECT_EQ(Write(*a_, 0, {{"r1", Value(std::string(7000, 'r'))}}), ReturnCode::Ok);
    EXPECT_EQ(Write(*a_, 0, {{"r2", Value(std::string(7000, 'r'))}}), ReturnCode::Ok);
    EXPECT_EQ(Write(*a_, 0, {{"r3", Value(std::string(7000, 'r'))}}), ReturnCode::NotAllowed);
    EXPECT_EQ(Write(*a_, 0, {{"r2", Value(std::string(10, 'r'))}}), ReturnCode::Ok);
    EXPECT_EQ(service_->Stats().writesRefused, 4u);

    // Members fill their tables up to the room-wide budget; every later join still gets a decodable answer.
    std::vector<RawClient*> members{a_, b_};
    for (int i = 0; i < 20; ++i) {
        RawClient& m = Connect("m" + std::to_string(i));
        ASSERT_EQ(JoinRoom(m, "room"), ReturnCode::Ok);
        Write(m, m.actor, {{"pad", Value(std::string(3800, 'p'))}});
        members.push_back(&m);
    }
    EXPECT_GT(service_->Stats().writesRefused, 4u) << "the room-wide budget never held";
    RawClient& late = Connect("late");
    ASSERT_EQ(JoinRoom(late, "room"), ReturnCode::Ok);
    EXPECT_EQ(late.Response(OpCode::JoinRoom)->Get<ValueArray>(Key(Param::Actors))->size(),
              members.size() + 1);

    // A joiner whose own entry would not fit is refused with a code and not added, so a retry is refused the
    // same way instead of with AlreadyInRoom.
    RawClient& huge = Connect(std::string(6000, 'n'));
    EXPECT_EQ(JoinRoom(huge, "room"), ReturnCode::NotAllowed);
    EXPECT_EQ(JoinRoom(huge, "room"), ReturnCode::NotAllowed);
    EXPECT_EQ(service_->FindRoom("room")->actors.size(), members.size() + 1);
    EXPECT_EQ(service_->Stats().joinsRefused, 2u);
}

TEST_F(BoundsTest, CacheIsBoundedInBytesPerActorAndPerRoom) {
    ServiceOptions o;
    o.maxActorCacheBytes = 200 * 1024;
    o.maxCacheBytes = 260 * 1024;
    StartService(o);
    clients_.clear();
    a_ = &Connect("a");
    b_ = &Connect("b");
    ASSERT_EQ(Create(*a_, "room"), ReturnCode::Ok);
    ASSERT_EQ(JoinRoom(*b_, "room"), ReturnCode::Ok);
    const std::string part(16 * 1024 - 8, 'e');
    const Value blob(ValueArray{Value(part), Value(part), Value(part)});  // 48 KiB
    // True when the service kept the event; a refusal is answered with NotAllowed.
    auto cacheEvent = [&](RawClient& c) {
        const size_t answers = c.All(EventCode::Response).size();
        c.Send(OpCode::RaiseEvent, Params({{Param::EventCode, Value(uint8_t{9})},
                                           {Param::Data, blob},
                                           {Param::Cache, Value(uint8_t{1})}}));
        Step();
        if (c.All(EventCode::Response).size() == answers) return true;
        EXPECT_EQ(c.Result(OpCode::RaiseEvent), ReturnCode::NotAllowed);
        return false;
    };
    int taken = 0;
    while (cacheEvent(*a_) && taken < 100)
        ++taken;
    EXPECT_EQ(taken, 4) << "the actor's bound";
    EXPECT_FALSE(a_->disconnected);
    const size_t relayed = b_->All(EventCode::CustomEvent).size();
    EXPECT_EQ(relayed, 4u) << "a refused event is neither kept nor sent";
    // b has its own budget, but the room's is nearly spent.
    EXPECT_TRUE(cacheEvent(*b_));
    EXPECT_FALSE(cacheEvent(*b_));
    EXPECT_EQ(service_->FindRoom("room")->cache.size(), 5u);
    EXPECT_LE(service_->FindRoom("room")->cacheBytes, o.maxCacheBytes);
    EXPECT_EQ(service_->Stats().cacheRefused, 2u);
    // The bytes come back when the cacher leaves.
    a_->Send(OpCode::LeaveRoom);
    Step();
    EXPECT_EQ(service_->FindRoom("room")->cacheBytes, service_->FindRoom("room")->cache.front().bytes);
    EXPECT_TRUE(cacheEvent(*b_));
}

TEST_F(BoundsTest, MasterKeysAreWrittenByTheMasterOnly) {
    EXPECT_EQ(Write(*a_, 0, {{"RoomTime", Value(100.0)}}), ReturnCode::Ok);
    EXPECT_EQ(Write(*b_, 0, {{"RoomTime", Value(-1000.0)}, {"Team1Score", Value(1)}}),
              ReturnCode::NotAllowed);
    EXPECT_EQ(*service_->FindRoom("room")->properties.at("RoomTime").As<double>(), 100.0);
    EXPECT_EQ(service_->FindRoom("room")->properties.count("Team1Score"), 0u)
        << "a refused write is all refused";
    EXPECT_EQ(Write(*b_, 0, {{"Team1Score", Value(1)}}), ReturnCode::Ok) << "other keys stay open";
    // The joiner learns which keys are the master's, and a new master may write them.
    EXPECT_EQ(b_->Response(OpCode::JoinRoom)->Get<ValueArray>(Key(Param::MasterKeys))->size(), 2u);
    a_->Send(OpCode::SetMasterClient, Params({{Param::ActorNr, Value(b_->actor)}}));
    Step();
    EXPECT_EQ(Write(*b_, 0, {{"State", Value(2)}}), ReturnCode::Ok);
    EXPECT_EQ(Write(*a_, 0, {{"State", Value(3)}}), ReturnCode::NotAllowed);
    EXPECT_EQ(service_->Stats().writesRefused, 2u);
}

TEST_F(BoundsTest, GreetedPeersThatSendNothingAreDropped) {
    RawClient& quiet = Connect("quiet");
    for (int i = 0; i < 29; ++i) {
        now_ += 1.0;
        a_->Send(OpCode::TimeSync, Params({{Param::ClientTime, Value(now_)}}));
        Step(1);
    }
    EXPECT_FALSE(quiet.disconnected);
    now_ += 2.0;
    Step();
    EXPECT_TRUE(quiet.disconnected);
    EXPECT_EQ(quiet.cause, DisconnectCause::ClientTimeout);
    EXPECT_FALSE(a_->disconnected) << "a peer that pings stays";
    EXPECT_TRUE(b_->disconnected) << "a silent member of a room goes too";
    EXPECT_EQ(service_->Stats().disconnects[static_cast<size_t>(DisconnectCause::ClientTimeout)], 2u);
}

// Buffered calls share the events' byte bound, whether the sender runs its copy at once or on the echo.
TEST_F(BoundsTest, BufferedCallsOfEitherKindAreBoundedInBytes) {
    for (RpcTarget target : {RpcTarget::AllBuffered, RpcTarget::AllBufferedViaServer}) {
        ServiceOptions o;
        o.maxActorCacheBytes = 200 * 1024;
        StartService(o);
        clients_.clear();
        a_ = &Connect("a");
        ASSERT_EQ(Create(*a_, "room"), ReturnCode::Ok);
        const std::string part(16 * 1024 - 8, 'c');
        int taken = 0;
        for (int i = 0; i < 10; ++i) {
            const size_t answers = a_->All(EventCode::Response).size();
            a_->Send(OpCode::Rpc,
                     Params({{Param::ViewId, Value(int32_t{1})},
                             {Param::Method, Value(std::string("Big"))},
                             {Param::Target, Value(static_cast<uint8_t>(target))},
                             {Param::Args, Value(ValueArray{Value(part), Value(part), Value(part)})}}));
            Step();
            if (a_->All(EventCode::Response).size() != answers) break;
            ++taken;
        }
        EXPECT_EQ(taken, 4) << static_cast<int>(target);
        EXPECT_EQ(a_->Result(OpCode::Rpc), ReturnCode::NotAllowed) << static_cast<int>(target);
        EXPECT_EQ(service_->FindRoom("room")->cache.size(), 4u) << static_cast<int>(target);
    }
}

}  // namespace
}  // namespace kora::net::test
