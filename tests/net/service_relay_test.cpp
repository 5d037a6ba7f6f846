/*
 * Checks what the service passes on between the actors of a room: who receives a call, event or
 * stream, which sender it is stamped with, and what is kept for those who join later. Each
 * RelayTest begins with a, b and c in one room, which a created and therefore leads as master
 * client. Tests send with the message builders, Step, and then compare inboxes. View ids carry
 * ownership: actor * 1000 + n belongs to that actor, so actor 2 may use 2001, while small ids such
 * as 5 stand for scene views that need no Instantiate.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class RelayTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        a_ = &Connect("a");
        b_ = &Connect("b");
        c_ = &Connect("c");
        ASSERT_EQ(Create(*a_, "room"), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*b_, "room"), ReturnCode::Ok);
        ASSERT_EQ(JoinRoom(*c_, "room"), ReturnCode::Ok);
    }
    // A player of 0 leaves the actor number out, as only the Player target needs one. The
    // arguments are the same for each call, so tests tell calls apart by method name.
    static Message Call(int32_t view, const std::string& method, RpcTarget target, int32_t player = 0) {
        Message m = Params({{Param::ViewId, Value(view)},
                            {Param::Method, Value(method)},
                            {Param::Target, Value(static_cast<uint8_t>(target))},
                            {Param::Args, Value(ValueArray{Value(7), Value("x")})}});
        if (player) m.Set(Key(Param::ActorNr), Value(player));
        return m;
    }
    static Message Spawn(const std::string& templ, std::vector<int32_t> views) {
        return Params({{Param::Template, Value(templ)},
                       {Param::Position, Value(kora::Vector3(1, 2, 3))},
                       {Param::ViewIds, Value(std::move(views))}});
    }
    // Keeps the order of arrival, so a comparison checks the sequence as well as the names.
    static std::vector<std::string> Methods(const RawClient& c) {
        std::vector<std::string> out;
        for (const auto& m : c.All(EventCode::Rpc))
            out.push_back(*m.Get<std::string>(Key(Param::Method)));
        return out;
    }
    RawClient* a_ = nullptr;
    RawClient* b_ = nullptr;
    RawClient* c_ = nullptr;
};

TEST_F(RelayTest, CallsReachTheirTargets) {
    struct Case {
        RpcTarget target;
        bool a, b, c;  // who receives a call sent by b (the sender runs All locally)
    };
    // b sends because it is neither the master client nor the player named, so each target gives a
    // visible result: MasterClient reaches only a, and Player only c.
    const Case cases[] = {
        {RpcTarget::All, true, false, true},
        {RpcTarget::Others, true, false, true},
        {RpcTarget::MasterClient, true, false, false},
        {RpcTarget::AllBuffered, true, false, true},
        {RpcTarget::OthersBuffered, true, false, true},
        {RpcTarget::Player, false, false, true},
    };
    for (const auto& tc : cases) {
        // Counts are per case, so what earlier cases delivered has to go first.
        for (RawClient* c : {a_, b_, c_})
            c->inbox.clear();
        b_->Send(OpCode::Rpc, Call(5, "M", tc.target, tc.target == RpcTarget::Player ? c_->actor : 0));
        Step();
        EXPECT_EQ(a_->All(EventCode::Rpc).size(), tc.a ? 1u : 0u) << static_cast<int>(tc.target);
        EXPECT_EQ(b_->All(EventCode::Rpc).size(), tc.b ? 1u : 0u) << static_cast<int>(tc.target);
        EXPECT_EQ(c_->All(EventCode::Rpc).size(), tc.c ? 1u : 0u) << static_cast<int>(tc.target);
    }
}

TEST_F(RelayTest, ACallToAListReachesEachNamedActorOnceAndIsNeverBuffered) {
    // Past the quick relay's scan (more than 64 names) and with a buffered target, the full path decides.
    std::vector<int32_t> many(70, a_->actor);
    many.push_back(c_->actor);
    struct Case {
        RpcTarget target;
        std::vector<int32_t> to;
    };
    // The first list names a twice and also 99, which is not in the room; neither may lead to a
    // second copy or a failure. The lengths 4, 2 and 71 identify the case in a failure message.
    const Case cases[] = {
        {RpcTarget::All, {a_->actor, c_->actor, a_->actor, 99}},
        {RpcTarget::AllBuffered, {a_->actor, c_->actor}},
        {RpcTarget::All, many},
    };
    for (const auto& tc : cases) {
        for (RawClient* c : {a_, b_, c_})
            c->inbox.clear();
        // The list overrides the target: even with All or AllBuffered only the named actors
        // receive the call.
        Message m = Call(5, "M", tc.target);
        m.Set(Key(Param::TargetActors), Value(tc.to));
        b_->Send(OpCode::Rpc, m);
        Step();
        EXPECT_EQ(a_->All(EventCode::Rpc).size(), 1u) << tc.to.size();
        EXPECT_EQ(b_->All(EventCode::Rpc).size(), 0u) << tc.to.size();
        EXPECT_EQ(c_->All(EventCode::Rpc).size(), 1u) << tc.to.size();
    }
    // The second case asked for buffering, so if the service had kept that call, this joiner would
    // receive it.
    RawClient& late = Connect("late");
    ASSERT_EQ(JoinRoom(late, "room"), ReturnCode::Ok);
    Step();
    EXPECT_TRUE(late.All(EventCode::Rpc).empty()) << "a call to a list is not kept for joiners";
}

TEST_F(RelayTest, TheServiceStampsTheTrueSender) {
    // c claims to be a in both messages. Receivers judge a message by its sender, so the service
    // must replace the claim with the number of the connection it came from.
    Message lie = Call(5, "Hit", RpcTarget::Others);
    lie.Set(Key(Param::Sender), Value(int32_t{a_->actor}));
    c_->Send(OpCode::Rpc, lie);
    Message event = Params({{Param::EventCode, Value(uint8_t{101})},
                            {Param::Sender, Value(int32_t{a_->actor})},
                            {Param::TargetActors, Value(std::vector<int32_t>{b_->actor})}});
    c_->Send(OpCode::RaiseEvent, event);
    Step();
    auto calls = b_->All(EventCode::Rpc);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(*calls[0].Get<int32_t>(Key(Param::Sender)), c_->actor);
    auto events = b_->All(EventCode::CustomEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(*events[0].Get<int32_t>(Key(Param::Sender)), c_->actor);
    EXPECT_TRUE(a_->All(EventCode::CustomEvent).empty()) << "only the target actor gets the event";
}

TEST_F(RelayTest, LateJoinerGetsInstantiationsAndBufferedCallsInSendOrder) {
    // All six messages wait for one Step, with the two senders interleaved, so the cache must keep
    // the order across clients. Second is aimed at the second view of Bot; a replay sorted by
    // sender would deliver it before the object exists.
    a_->Send(OpCode::Instantiate, Spawn("Player", {a_->actor * 1000 + 1}));
    a_->Send(OpCode::Rpc, Call(a_->actor * 1000 + 1, "First", RpcTarget::AllBuffered));
    b_->Send(OpCode::Rpc, Call(7, "SceneCall", RpcTarget::OthersBuffered));
    b_->Send(OpCode::Instantiate, Spawn("Bot", {b_->actor * 1000 + 1, b_->actor * 1000 + 2}));
    // Target All is relayed at once but not buffered, so this call is missing from the order
    // expected below.
    a_->Send(OpCode::Rpc, Call(a_->actor * 1000 + 1, "NotKept", RpcTarget::All));
    a_->Send(OpCode::Rpc, Call(b_->actor * 1000 + 2, "Second", RpcTarget::AllBuffered));
    Step();
    EXPECT_EQ(c_->All(EventCode::Instantiate).size(), 2u);

    RawClient& d = Connect("d");
    ASSERT_EQ(JoinRoom(d, "room"), ReturnCode::Ok);
    std::vector<std::string> order;
    bool responseFirst = false;
    for (const auto& m : d.inbox) {
        if (m.code == Code(EventCode::Response) && order.empty()) responseFirst = true;
        if (m.code == Code(EventCode::Instantiate))
            order.push_back(*m.Get<std::string>(Key(Param::Template)));
        if (m.code == Code(EventCode::Rpc)) order.push_back(*m.Get<std::string>(Key(Param::Method)));
    }
    EXPECT_TRUE(responseFirst);
    // The two kinds of entry are replayed as one sequence, not all objects first and then all
    // calls.
    EXPECT_EQ(order, (std::vector<std::string>{"Player", "First", "SceneCall", "Bot", "Second"}));
    auto spawns = d.All(EventCode::Instantiate);
    // A replayed object must still carry its creator's number and its position, not the service's
    // or the joiner's.
    EXPECT_EQ(*spawns[0].Get<int32_t>(Key(Param::Sender)), a_->actor);
    EXPECT_EQ(*spawns[0].Get<kora::Vector3>(Key(Param::Position)), kora::Vector3(1, 2, 3));
}

TEST_F(RelayTest, CleanupRemovesALeaversObjectsAndCallsForEveryone) {
    const int32_t view = b_->actor * 1000 + 1;
    // Four buffered calls cover the combinations of sender and view. When b leaves, OnB and
    // AimedAtB go with the view they are aimed at, and SceneByB goes because b sent it. SceneByA
    // has no tie to b and is all that a later joiner receives.
    b_->Send(OpCode::Instantiate, Spawn("Player", {view}));
    b_->Send(OpCode::Rpc, Call(view, "OnB", RpcTarget::AllBuffered));
    b_->Send(OpCode::Rpc, Call(3, "SceneByB", RpcTarget::AllBuffered));
    a_->Send(OpCode::Rpc, Call(view, "AimedAtB", RpcTarget::AllBuffered));
    a_->Send(OpCode::Rpc, Call(3, "SceneByA", RpcTarget::AllBuffered));
    Step();
    b_->Send(OpCode::LeaveRoom);
    Step();
    auto destroys = c_->All(EventCode::Destroy);
    // Those still in the room hold the object already, so they must be told to destroy it;
    // clearing the cache only helps later joiners.
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(*destroys[0].Get<int32_t>(Key(Param::ViewId)), view);

    RawClient& d = Connect("d");
    ASSERT_EQ(JoinRoom(d, "room"), ReturnCode::Ok);
    EXPECT_TRUE(d.All(EventCode::Instantiate).empty());
    EXPECT_EQ(Methods(d), std::vector<std::string>{"SceneByA"});
}

TEST_F(RelayTest, WithoutCleanupObjectsOutliveTheirCreator) {
    RawClient& x = Connect("x");
    RawClient& y = Connect("y");
    // Turns off the removal that the previous test relies on, for this room only.
    ASSERT_EQ(Create(x, "keep", Params({{Param::CleanupCache, Value(false)}})), ReturnCode::Ok);
    ASSERT_EQ(JoinRoom(y, "keep"), ReturnCode::Ok);
    y.Send(OpCode::Instantiate, Spawn("Crate", {y.actor * 1000 + 1}));
    Step();
    y.Send(OpCode::LeaveRoom);
    Step();
    EXPECT_TRUE(x.All(EventCode::Destroy).empty());
    RawClient& z = Connect("z");
    ASSERT_EQ(JoinRoom(z, "keep"), ReturnCode::Ok);
    EXPECT_EQ(z.All(EventCode::Instantiate).size(), 1u);
    // The master client may now remove it.
    x.Send(OpCode::Destroy, Params({{Param::ViewId, Value(y.actor * 1000 + 1)}}));
    Step();
    EXPECT_EQ(z.All(EventCode::Destroy).size(), 1u);
}

TEST_F(RelayTest, DestroyRemovesTheObjectAndItsCallsFromTheCache) {
    const int32_t view = a_->actor * 1000 + 1;
    a_->Send(OpCode::Instantiate, Spawn("Player", {view}));
    a_->Send(OpCode::Rpc, Call(view, "Kept", RpcTarget::AllBuffered));
    Step();
    // c is neither the owner nor the master client. Its refusal must also leave the object in
    // place, or a's own request below would have nothing to destroy.
    c_->Send(OpCode::Destroy, Params({{Param::ViewId, Value(view)}}));
    Step();
    EXPECT_EQ(c_->Result(OpCode::Destroy), ReturnCode::NotAllowed);
    a_->Send(OpCode::Destroy, Params({{Param::ViewId, Value(view)}}));
    Step();
    EXPECT_EQ(b_->All(EventCode::Destroy).size(), 1u);
    // The cache held two entries for this view, the object and the call Kept, and both must go; a
    // call left behind would reach later joiners without its object.
    EXPECT_TRUE(service_->FindRoom("room")->cache.empty());
    // Calls to the gone view are dropped quietly.
    b_->Send(OpCode::Rpc, Call(view, "Late", RpcTarget::Others));
    Step();
    // Kept is the copy c received when it was first sent; Late must not be added to it.
    EXPECT_EQ(Methods(*c_), std::vector<std::string>{"Kept"});
}

TEST_F(RelayTest, ViewIdsComeFromTheCreatorsOwnRange) {
    // The id lies in a's range, so accepting it would let b create an object that counts as a's.
    b_->Send(OpCode::Instantiate, Spawn("Player", {a_->actor * 1000 + 1}));
    Step();
    EXPECT_EQ(b_->Result(OpCode::Instantiate), ReturnCode::NotAllowed);
    // Both ids are in b's own range this time, so the repetition is the only ground for refusal.
    b_->Send(OpCode::Instantiate, Spawn("Player", {b_->actor * 1000 + 4, b_->actor * 1000 + 4}));
    Step();
    EXPECT_EQ(b_->Result(OpCode::Instantiate), ReturnCode::NotAllowed);
    // A refused object must not reach the others either.
    EXPECT_TRUE(a_->All(EventCode::Instantiate).empty());
}

TEST_F(RelayTest, StreamsComeOnlyFromTheViewsOwner) {
    const int32_t view = a_->actor * 1000 + 1;
    a_->Send(OpCode::Instantiate, Spawn("Player", {view}));
    Step();
    Message stream = Params({{Param::ViewId, Value(view)}, {Param::Data, Value(ValueArray{Value(1.5f)})}});
    a_->Send(OpCode::Stream, stream, Channel::Unreliable);
    b_->Send(OpCode::Stream, stream, Channel::Unreliable);  // not b's view: ignored
    Message scene = Params({{Param::ViewId, Value(int32_t{9})}, {Param::Data, Value(ValueArray{})}});
    a_->Send(OpCode::Stream, scene, Channel::Unreliable);  // the master streams scene views
    c_->Send(OpCode::Stream, scene, Channel::Unreliable);
    Step();
    auto got = c_->All(EventCode::Stream);
    // Of the four streams two pass, both from a: one for its own view and one for scene view 9,
    // which it may send as master client. Those from b and c are dropped without reaching anyone.
    ASSERT_EQ(got.size(), 2u);
    for (const auto& m : got)
        EXPECT_EQ(*m.Get<int32_t>(Key(Param::Sender)), a_->actor);
    EXPECT_EQ(b_->All(EventCode::Stream).size(), 2u);
}

TEST_F(RelayTest, RelayedEventsCarryTheirOwnParametersOnlyWhicheverPathTheyTake) {
    // The relay path forwards what it received; a table too large for it sends the same operation through
    // the full decoder. Both must relay the same parameters, stamped by the service, whatever else came.
    const int32_t view = a_->actor * 1000 + 1;
    a_->Send(OpCode::Instantiate, Spawn("Player", {view}));
    Step();
    // 40 keys are enough to send the second payload through the full decoder, while the small
    // array of the first stays on the relay path.
    ValueTable large;
    for (int i = 0; i < 40; ++i)
        large["k" + std::to_string(i)] = Value(i);
    for (const Value& payload :
         {Value(ValueArray{Value(1.5f), Value("x")}), Value(ValueArray{Value(large)})}) {
        for (auto* c : {a_, b_, c_})
            c->inbox.clear();
        // Adds four parameters that the sender has no say in or that do not belong to the
        // operation. Their values differ from the true ones, so a 99 or a -1.0 that slips through
        // is noticed.
        auto dressed = [&](Message m) {
            m.Set(Key(Param::Sender), Value(99));
            m.Set(Key(Param::ServerTime), Value(-1.0));
            m.Set(Key(Param::Cached), Value(true));
            m.Set(Key(Param::Template), Value("junk"));
            return m;
        };
        a_->Send(OpCode::Stream, dressed(Params({{Param::ViewId, Value(view)}, {Param::Data, payload}})),
                 Channel::Unreliable);
        a_->Send(OpCode::Rpc, dressed(Params({{Param::ViewId, Value(view)},
                                              {Param::Method, Value("M")},
                                              {Param::Target, Value(static_cast<uint8_t>(RpcTarget::Others))},
                                              {Param::Args, payload}})));
        a_->Send(OpCode::RaiseEvent,
                 dressed(Params({{Param::EventCode, Value(uint8_t{7})}, {Param::Data, payload}})));
        Step();
        // Step has moved the clock by two frames and the first one did the relaying. If the clock
        // stood at 0.10 before, it is now 0.12 and the expected stamp is 0.11.
        const double time = now_ - 0.01;  // the tick that relayed them
        // Builds the event that should arrive. The service time is left out because it is compared
        // separately, with a tolerance.
        auto stamped = [&](EventCode code, std::initializer_list<std::pair<Param, Value>> items) {
            Message m(Code(code));
            m.Set(Key(Param::Sender), Value(a_->actor));
            for (const auto& [k, v] : items)
                m.Set(Key(k), v);
            return m;
        };
        const auto streams = b_->All(EventCode::Stream);
        const auto calls = b_->All(EventCode::Rpc);
        const auto events = b_->All(EventCode::CustomEvent);
        ASSERT_EQ(streams.size(), 1u);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(events.size(), 1u);
        // The tolerance is slightly more than one frame, so a stamp from a neighbouring tick would
        // pass, but the -1.0 that a sent would not.
        for (const Message* m : {&streams[0], &calls[0], &events[0]})
            EXPECT_NEAR(*m->Get<double>(Key(Param::ServerTime)), time, 0.011);
        // Works on a copy, so the received message keeps its time.
        auto without = [](Message m) {
            m.params.erase(std::remove_if(m.params.begin(), m.params.end(),
                                          [](const auto& p) { return p.first == Key(Param::ServerTime); }),
                           m.params.end());
            return m;
        };
        // Equal counts together with each expected parameter being found mean that nothing is
        // missing and nothing extra came along; the lookup alone would overlook leftovers such as
        // the Template.
        auto same = [&](const Message& got, const Message& want) {
            Message g = without(got);
            EXPECT_EQ(g.params.size(), want.params.size());
            for (const auto& [k, v] : want.params)
                EXPECT_TRUE(g.Find(k) && *g.Find(k) == v) << "parameter " << static_cast<int>(k);
        };
        same(streams[0], stamped(EventCode::Stream, {{Param::ViewId, Value(view)}, {Param::Data, payload}}));
        // Target is not among the expected parameters although a sent it: it tells the service
        // where to relay and is not passed on.
        same(calls[0],
             stamped(EventCode::Rpc,
                     {{Param::ViewId, Value(view)}, {Param::Method, Value("M")}, {Param::Args, payload}}));
        same(events[0], stamped(EventCode::CustomEvent,
                                {{Param::EventCode, Value(uint8_t{7})}, {Param::Data, payload}}));
        // A stream does not come back to its sender on either path.
        EXPECT_TRUE(a_->All(EventCode::Stream).empty());
    }
}

}  // namespace
}  // namespace kora::net::test
