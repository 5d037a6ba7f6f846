/*
 * Checks which rooms the lobby shows, which ones a client can find or enter, and which code
 * explains a refusal. Lobby tests let a watcher join the lobby and rebuild its view with Listing;
 * join tests compare return codes or the name of the room chosen. The order of steps within a test
 * matters, since a room is often changed so that only one reason for a refusal is left.
 */
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace kora::net::test {
namespace {

class LobbyTest : public ServiceFixture {
  protected:
    // The lobby's current view of the rooms, from the full list and the updates after it.
    static std::map<std::string, ValueTable> Listing(const RawClient& c) {
        std::map<std::string, ValueTable> rooms;
        for (const auto& m : c.inbox) {
            if (m.code != Code(EventCode::RoomList) && m.code != Code(EventCode::RoomListUpdate)) continue;
            if (m.code == Code(EventCode::RoomList)) rooms.clear();
            for (const auto& entry : *m.Get<ValueArray>(Key(Param::Rooms))) {
                const auto& t = *entry.As<ValueTable>();
                const std::string name = *t.at("name").As<std::string>();
                if (t.count("removed"))
                    rooms.erase(name);
                else
                    rooms[name] = t;
            }
        }
        return rooms;
    }
};

TEST_F(LobbyTest, RoomAppearsWithLobbyPropertiesAndDisappearsWhenClosedHiddenOrEmpty) {
    RawClient& watcher = Connect("watcher");
    watcher.Send(OpCode::JoinLobby);
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    RawClient& c = Connect("c");

    // GameMode is named as a lobby property and Secret is not, so the listing must hold one and
    // omit the other. This Secret is an ordinary room property, not the join secret of
    // Param::Secret.
    Message options =
        Params({{Param::MaxPlayers, Value(int32_t{8})},
                {Param::Properties, Value(ValueTable{{"GameMode", Value("TDM")}, {"Secret", Value(1)}})},
                {Param::LobbyProperties, Value(ValueArray{Value("GameMode")})}});
    ASSERT_EQ(Create(a, "closing", options), ReturnCode::Ok);
    ASSERT_EQ(Create(b, "hiding", options), ReturnCode::Ok);
    ASSERT_EQ(Create(c, "emptying", options), ReturnCode::Ok);
    auto rooms = Listing(watcher);
    ASSERT_EQ(rooms.size(), 3u);
    const ValueTable& entry = rooms.at("closing");
    EXPECT_EQ(*entry.at("players").As<int32_t>(), 1);
    EXPECT_EQ(*entry.at("maxPlayers").As<int32_t>(), 8);
    const auto& props = *entry.at("properties").As<ValueTable>();
    EXPECT_EQ(props.size(), 1u) << "only lobby-visible keys are listed";
    EXPECT_EQ(*props.at("GameMode").As<std::string>(), "TDM");

    a.Send(OpCode::SetProperties, Params({{Param::IsOpen, Value(false)}}));
    b.Send(OpCode::SetProperties, Params({{Param::IsVisible, Value(false)}}));
    c.Send(OpCode::LeaveRoom);
    Step();
    EXPECT_TRUE(Listing(watcher).empty());
    // Losing its last actor ends the room itself, not just its listing.
    EXPECT_EQ(service_->FindRoom("emptying"), nullptr);

    // A newcomer to the lobby sees neither the closed nor the hidden room.
    RawClient& late = Connect("late");
    late.Send(OpCode::JoinLobby);
    Step();
    EXPECT_TRUE(Listing(late).empty());
}

TEST_F(LobbyTest, JoinRandomPicksAnOpenRoomWithSpace) {
    RawClient& a = Connect("a");
    RawClient& seeker = Connect("seeker");
    seeker.Send(OpCode::JoinRandom);
    Step();
    EXPECT_EQ(seeker.Result(OpCode::JoinRandom), ReturnCode::NoMatchFound);

    RawClient& b = Connect("b");
    RawClient& c = Connect("c");
    // With space for one player, the room is full as soon as its creator is in it.
    ASSERT_EQ(Create(a, "full", Params({{Param::MaxPlayers, Value(int32_t{1})}})), ReturnCode::Ok);
    ASSERT_EQ(Create(b, "closed", Params({{Param::IsOpen, Value(false)}})), ReturnCode::Ok);
    // A random join carries no secret, so a locked room cannot be a match even though it is open
    // and has space.
    ASSERT_EQ(Create(c, "locked", Params({{Param::Secret, Value("pw")}})), ReturnCode::Ok);
    seeker.Send(OpCode::JoinRandom);
    Step();
    EXPECT_EQ(seeker.Result(OpCode::JoinRandom), ReturnCode::NoMatchFound);

    // The other three rooms remain, so this is the only possible match and the result does not
    // depend on how the service chooses.
    RawClient& d = Connect("d");
    ASSERT_EQ(Create(d, "space", Params({{Param::MaxPlayers, Value(int32_t{4})}})), ReturnCode::Ok);
    seeker.Send(OpCode::JoinRandom);
    Step();
    ASSERT_EQ(seeker.Result(OpCode::JoinRandom), ReturnCode::Ok);
    EXPECT_EQ(*seeker.Response(OpCode::JoinRandom)->Get<std::string>(Key(Param::RoomName)), "space");
}

TEST_F(LobbyTest, JoinRandomFiltersOnExpectedProperties) {
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    RawClient& seeker = Connect("seeker");
    // Both rooms are open and have space, so the property alone decides; the one to be passed over
    // is created first.
    Create(a, "ffa", Params({{Param::Properties, Value(ValueTable{{"GameMode", Value("FFA")}})}}));
    Create(b, "tdm", Params({{Param::Properties, Value(ValueTable{{"GameMode", Value("TDM")}})}}));
    seeker.Send(OpCode::JoinRandom,
                Params({{Param::Properties, Value(ValueTable{{"GameMode", Value("TDM")}})}}));
    Step();
    ASSERT_EQ(seeker.Result(OpCode::JoinRandom), ReturnCode::Ok);
    EXPECT_EQ(*seeker.Response(OpCode::JoinRandom)->Get<std::string>(Key(Param::RoomName)), "tdm");
}

TEST_F(LobbyTest, JoinRoomRefusals) {
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    RawClient& c = Connect("c");
    ASSERT_EQ(Create(a, "duo", Params({{Param::MaxPlayers, Value(int32_t{2})}})), ReturnCode::Ok);
    EXPECT_EQ(Create(b, "duo"), ReturnCode::RoomExists);
    EXPECT_EQ(JoinRoom(b, "nowhere"), ReturnCode::RoomNotFound);
    ASSERT_EQ(JoinRoom(b, "duo"), ReturnCode::Ok);
    // The room is full by now as well, but for a client already inside the answer must be
    // AlreadyInRoom.
    EXPECT_EQ(JoinRoom(b, "duo"), ReturnCode::AlreadyInRoom);
    EXPECT_EQ(JoinRoom(c, "duo"), ReturnCode::RoomFull);
    // Raising the limit to 4 while closing the room removes RoomFull as a possible reason, so the
    // next refusal can only come from the closed door.
    a.Send(OpCode::SetProperties,
           Params({{Param::IsOpen, Value(false)}, {Param::MaxPlayers, Value(int32_t{4})}}));
    Step();
    EXPECT_EQ(JoinRoom(c, "duo"), ReturnCode::RoomClosed);
}

TEST_F(LobbyTest, RoomsOfAnotherApplicationVersionAreInvisible) {
    RawClient& a = Connect("a");
    Create(a, "v1");
    // Connect always reports version 1.0, so a client of another version has to say hello by hand.
    clients_.push_back(std::make_unique<RawClient>(network_->CreateClient()));
    RawClient& other = *clients_.back();
    Step();
    other.Send(OpCode::Hello, Params({{Param::AppVersion, Value("2.0")}}));
    other.Send(OpCode::JoinLobby);
    Step();
    EXPECT_TRUE(Listing(other).empty());
    // The answer is the same as for a room that does not exist, so it gives no hint that another
    // version has one by that name.
    EXPECT_EQ(JoinRoom(other, "v1"), ReturnCode::RoomNotFound);
}

TEST_F(LobbyTest, JoinSecretIsCheckedByTheService) {
    RawClient& a = Connect("a");
    RawClient& b = Connect("b");
    ASSERT_EQ(Create(a, "locked", Params({{Param::Secret, Value("open sesame")}})), ReturnCode::Ok);
    // JoinRoom leaves the secret out when it is empty; a missing secret gets the same code as a
    // wrong one, and neither keeps b from trying again.
    EXPECT_EQ(JoinRoom(b, "locked"), ReturnCode::WrongSecret);
    EXPECT_EQ(JoinRoom(b, "locked", "open barley"), ReturnCode::WrongSecret);
    EXPECT_EQ(JoinRoom(b, "locked", "open sesame"), ReturnCode::Ok);
}

}  // namespace
}  // namespace kora::net::test
