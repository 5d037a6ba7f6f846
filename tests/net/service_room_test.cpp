/*
 * Drives the service's room rules through three clients that share one room: table writes, write
 * permissions, what a joiner receives, how the master role moves, and the time echo. The tests
 * follow one cycle: a client sends an operation, Step() lets it take effect, then the test reads
 * the sender's result, the events in the inboxes, or the room itself through service_. The order
 * in which SetUp brings the clients in matters, because the role and takeover checks build on it.
 */
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class RoomTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The fixture keeps the clients in clients_; these members only point at them, so removing
        // an entry there ends the use of its pointer.
        a_ = &Connect("a");
        b_ = &Connect("b");
        c_ = &Connect("c");
        // Creating first makes a_ the master, and joining b_ before c_ gives b_ the lower actor
        // number. A fatal failure here makes googletest skip the test body, so tests can count on
        // all three being in the room.
        ASSERT_EQ(Create(*a_, "room"), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*b_, "room"), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*c_, "room"), ReturnCode::Ok);
    }
    // Actor 0 addresses the room's own table, any other number that actor's table. Expected is
    // attached only when it has entries, so a plain write carries no comparison; to demand that a
    // key is absent, pass the key with an empty Value.
    static Message Write(int32_t actor, ValueTable props, ValueTable expected = {}) {
        Message m = Params({{Param::ActorNr, Value(actor)}, {Param::Properties, Value(std::move(props))}});
        if (!expected.empty()) m.Set(Key(Param::Expected), Value(std::move(expected)));
        return m;
    }
    RawClient* a_ = nullptr;
    RawClient* b_ = nullptr;
    RawClient* c_ = nullptr;
};

TEST_F(RoomTest, PartialWritesKeepOtherKeysAndReachEveryone) {
    a_->Send(OpCode::SetProperties, Write(0, {{"Team1Score", Value(1)}, {"GameMode", Value("TDM")}}));
    Step();
    b_->Send(OpCode::SetProperties, Write(0, {{"Team1Score", Value(2)}}));
    Step();
    const auto& props = service_->FindRoom("room")->properties;
    EXPECT_EQ(*props.at("Team1Score").As<int32_t>(), 2);
    EXPECT_EQ(*props.at("GameMode").As<std::string>(), "TDM");
    for (RawClient* c : {a_, b_, c_}) {
        auto changes = c->All(EventCode::PropertiesChanged);
        // One event per write, and the writers a_ and b_ receive their own changes too.
        ASSERT_EQ(changes.size(), 2u);
        const auto& last = *changes.back().Get<ValueTable>(Key(Param::Properties));
        EXPECT_EQ(last.size(), 1u) << "only the written keys travel";
        EXPECT_EQ(*changes.back().Get<int32_t>(Key(Param::Sender)), b_->actor);
    }
    // A nil value removes the key.
    a_->Send(OpCode::SetProperties, Write(0, {{"GameMode", Value()}}));
    Step();
    EXPECT_EQ(service_->FindRoom("room")->properties.count("GameMode"), 0u);
}

TEST_F(RoomTest, CompareAndSetLetsExactlyOneConcurrentIncrementWin) {
    a_->Send(OpCode::SetProperties, Write(0, {{"Team2Score", Value(0)}}));
    // The 0 must be stored before the two competing writes, since both compare against it.
    Step();
    // Both read 0 and write 1 expecting 0, in the same tick.
    b_->Send(OpCode::SetProperties, Write(0, {{"Team2Score", Value(1)}}, {{"Team2Score", Value(0)}}));
    c_->Send(OpCode::SetProperties, Write(0, {{"Team2Score", Value(1)}}, {{"Team2Score", Value(0)}}));
    // One Step covers both requests. Whichever is applied first turns 0 into 1, so the other finds
    // 1 where it expected 0 and fails the comparison.
    Step();
    const ReturnCode rb = b_->Result(OpCode::SetProperties);
    const ReturnCode rc = c_->Result(OpCode::SetProperties);
    // On two bools, != is an exclusive or: it fails if both win or both lose, without assuming
    // which client is served first.
    EXPECT_TRUE((rb == ReturnCode::Ok) != (rc == ReturnCode::Ok));
    EXPECT_TRUE(rb == ReturnCode::CompareFailed || rc == ReturnCode::CompareFailed);
    // The loser retries with the value it now sees.
    RawClient* loser = rb == ReturnCode::Ok ? c_ : b_;
    loser->Send(OpCode::SetProperties, Write(0, {{"Team2Score", Value(2)}}, {{"Team2Score", Value(1)}}));
    Step();
    EXPECT_EQ(loser->Result(OpCode::SetProperties), ReturnCode::Ok);
    EXPECT_EQ(*service_->FindRoom("room")->properties.at("Team2Score").As<int32_t>(), 2);
    // Expecting nil means "absent".
    a_->Send(OpCode::SetProperties, Write(0, {{"Fresh", Value(1)}}, {{"Fresh", Value()}}));
    Step();
    EXPECT_EQ(a_->Result(OpCode::SetProperties), ReturnCode::Ok);
}

TEST_F(RoomTest, APlayerWritesOnlyItsOwnTable) {
    b_->Send(OpCode::SetProperties, Write(b_->actor, {{"Kills", Value(3)}}));
    Step();
    EXPECT_EQ(b_->Result(OpCode::SetProperties), ReturnCode::Ok);
    c_->Send(OpCode::SetProperties, Write(b_->actor, {{"Kills", Value(0)}}));
    Step();
    EXPECT_EQ(c_->Result(OpCode::SetProperties), ReturnCode::NotAllowed);
    const auto* actor = service_->FindRoom("room")->FindActor(b_->actor);
    EXPECT_EQ(*actor->properties.at("Kills").As<int32_t>(), 3);
    // The single event is b_'s accepted write; the refused one was not announced to the room.
    EXPECT_EQ(a_->All(EventCode::PropertiesChanged).size(), 1u);
    // Room options belong to the master client.
    b_->Send(OpCode::SetProperties, Params({{Param::IsOpen, Value(false)}}));
    Step();
    EXPECT_EQ(b_->Result(OpCode::SetProperties), ReturnCode::NotAllowed);
    EXPECT_TRUE(service_->FindRoom("room")->open);
}

TEST_F(RoomTest, JoinerSeesActorsAndTables) {
    b_->Send(OpCode::SetProperties, Write(b_->actor, {{"Team", Value("Delta")}}));
    Step();
    RawClient& d = Connect("d");
    ASSERT_EQ(JoinRoom(d, "room"), ReturnCode::Ok);
    const Message* joined = d.Response(OpCode::JoinRoom);
    EXPECT_EQ(*joined->Get<int32_t>(Key(Param::MasterClient)), a_->actor);
    const auto& actors = *joined->Get<ValueArray>(Key(Param::Actors));
    // Three from SetUp plus d itself: the joiner is part of the list it receives.
    ASSERT_EQ(actors.size(), 4u);
    // Entries follow the join order, so index 1 is b.
    const auto& bEntry = *actors[1].As<ValueTable>();
    EXPECT_EQ(*bEntry.at("nickName").As<std::string>(), "b");
    EXPECT_EQ(*bEntry.at("properties").As<ValueTable>()->at("Team").As<std::string>(), "Delta");
    EXPECT_EQ(bEntry.count("userId"), 0u) << "user ids are not published by default";
    for (RawClient* c : {a_, b_, c_}) {
        auto joins = c->All(EventCode::Join);
        ASSERT_FALSE(joins.empty());
        // Earlier joins may still be in the inbox, so only the newest is compared with d.
        EXPECT_EQ(*joins.back().Get<int32_t>(Key(Param::ActorNr)), d.actor);
    }
}

TEST_F(RoomTest, MasterLeavesAndTheLowestRemainingActorTakesOver) {
    a_->Send(OpCode::LeaveRoom);
    Step();
    for (RawClient* c : {b_, c_}) {
        auto switches = c->All(EventCode::MasterClientSwitched);
        ASSERT_EQ(switches.size(), 1u);
        // b_ joined before c_ and so holds the lowest number left once a_ is gone.
        EXPECT_EQ(*switches[0].Get<int32_t>(Key(Param::MasterClient)), b_->actor);
        ASSERT_EQ(c->All(EventCode::Leave).size(), 1u);
    }
    // Only the master client hands the role on.
    c_->Send(OpCode::SetMasterClient, Params({{Param::ActorNr, Value(c_->actor)}}));
    Step();
    EXPECT_EQ(c_->Result(OpCode::SetMasterClient), ReturnCode::NotAllowed);
    b_->Send(OpCode::SetMasterClient, Params({{Param::ActorNr, Value(c_->actor)}}));
    Step();
    EXPECT_EQ(service_->FindRoom("room")->master, c_->actor);
    // One switch from the takeover and one from b_ handing over; c_'s refused request caused none.
    EXPECT_EQ(b_->All(EventCode::MasterClientSwitched).size(), 2u);
}

TEST_F(RoomTest, DisconnectIsALeave) {
    // From here on only b_ and the service are checked, because a_'s client is gone.
    clients_.erase(clients_.begin());  // a's transport closes
    Step();
    EXPECT_EQ(b_->All(EventCode::Leave).size(), 1u);
    EXPECT_EQ(service_->FindRoom("room")->master, b_->actor);
    EXPECT_EQ(service_->Stats().peers, 2u);
}

TEST_F(RoomTest, TimeSyncEchoesTheClientTimeWithTheServiceClock) {
    a_->Send(OpCode::TimeSync, Params({{Param::ClientTime, Value(12.5)}}));
    Step(1);
    auto syncs = a_->All(EventCode::TimeSync);
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(*syncs[0].Get<double>(Key(Param::ClientTime)), 12.5);
    // The client's time must come back unchanged and is compared exactly, while the service clock
    // may differ from now_ by up to 0.02.
    EXPECT_NEAR(*syncs[0].Get<double>(Key(Param::ServerTime)), now_, 0.02);
}

}  // namespace
}  // namespace kora::net::test
