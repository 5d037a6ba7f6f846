// Room objects: made by the master client only, kept with their buffered calls when it leaves (clean-up on),
// streamed and destroyed by whoever is master now.
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class RoomObjectTest : public ServiceFixture {
  protected:
    static Message RoomSpawn(int32_t view) {
        return Params({{Param::Template, Value("Bot")},
                       {Param::ViewIds, Value(std::vector<int32_t>{view})},
                       {Param::RoomObject, Value(true)}});
    }
    static Message Stream(int32_t view) {
        return Params({{Param::ViewId, Value(view)}, {Param::Data, Value(ValueArray{Value(1.0f)})}});
    }
};

TEST_F(RoomObjectTest, OnlyTheMasterMakesOneAndItOutlivesTheMasterWithItsOwnership) {
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    RawClient& c = Connect("c");
    ASSERT_EQ(Create(a, "room"), ReturnCode::Ok);  // clean-up on
    ASSERT_EQ(JoinRoom(b, "room"), ReturnCode::Ok);
    ASSERT_EQ(JoinRoom(c, "room"), ReturnCode::Ok);

    b.Send(OpCode::Instantiate, RoomSpawn(b.actor * 1000 + 1));
    Step();
    EXPECT_EQ(b.Result(OpCode::Instantiate), ReturnCode::NotAllowed);
    EXPECT_TRUE(c.All(EventCode::Instantiate).empty());

    const int32_t view = a.actor * 1000 + 1;
    a.Send(OpCode::Instantiate, RoomSpawn(view));
    Step();
    auto made = c.All(EventCode::Instantiate);
    ASSERT_EQ(made.size(), 1u);
    const bool* roomObject = made[0].Get<bool>(Key(Param::RoomObject));
    EXPECT_TRUE(roomObject != nullptr && *roomObject);
    Message buffered = Params({{Param::ViewId, Value(view)},
                               {Param::Method, Value("DestroyRpc")},
                               {Param::Target, Value(static_cast<uint8_t>(RpcTarget::AllBuffered))}});
    a.Send(OpCode::Rpc, buffered);
    // The master streams the object it made for the room; another client may not.
    c.inbox.clear();
    a.Send(OpCode::Stream, Stream(view), Channel::Unreliable);
    b.Send(OpCode::Stream, Stream(view), Channel::Unreliable);
    Step();
    auto first = c.All(EventCode::Stream);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(*first[0].Get<int32_t>(Key(Param::Sender)), a.actor);
    b.inbox.clear();

    // The master leaves: the object and its buffered call stay; b is master and owns the object now.
    a.Send(OpCode::LeaveRoom);
    Step();
    EXPECT_TRUE(b.All(EventCode::Destroy).empty());
    c.inbox.clear();
    b.Send(OpCode::Stream, Stream(view), Channel::Unreliable);
    c.Send(OpCode::Stream, Stream(view), Channel::Unreliable);  // not the master: ignored
    Step();
    EXPECT_TRUE(b.All(EventCode::Stream).empty());
    auto streams = c.All(EventCode::Stream);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(*streams[0].Get<int32_t>(Key(Param::Sender)), b.actor);

    RawClient& d = Connect("d");
    ASSERT_EQ(JoinRoom(d, "room"), ReturnCode::Ok);
    EXPECT_EQ(d.All(EventCode::Instantiate).size(), 1u);
    EXPECT_EQ(d.All(EventCode::Rpc).size(), 1u);

    c.Send(OpCode::Destroy, Params({{Param::ViewId, Value(view)}}));
    Step();
    EXPECT_EQ(c.Result(OpCode::Destroy), ReturnCode::NotAllowed);
    b.Send(OpCode::Destroy, Params({{Param::ViewId, Value(view)}}));
    Step();
    EXPECT_EQ(d.All(EventCode::Destroy).size(), 1u);
}

}  // namespace
}  // namespace kora::net::test
