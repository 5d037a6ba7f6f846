#pragma once
// Codes of the room protocol. docs/protocol.md describes every message; keep the two in step.

#include <cstdint>

namespace kora::net {

// Client to service.
enum class OpCode : uint8_t {
    Hello = 1,
    JoinLobby = 2,
    LeaveLobby = 3,
    CreateRoom = 4,
    JoinRoom = 5,
    JoinRandom = 6,
    LeaveRoom = 7,
    SetProperties = 8,
    SetNickName = 9,
    Instantiate = 10,
    Destroy = 11,
    Rpc = 12,
    RaiseEvent = 13,
    Stream = 14,
    SetMasterClient = 15,
    TimeSync = 16,
};

// Service to client.
enum class EventCode : uint8_t {
    Response = 1,
    RoomList = 2,
    RoomListUpdate = 3,
    Join = 4,
    Leave = 5,
    MasterClientSwitched = 6,
    PropertiesChanged = 7,
    Instantiate = 8,
    Destroy = 9,
    Rpc = 10,
    CustomEvent = 11,
    Stream = 12,
    TimeSync = 13,
    NickNameChanged = 14,
};

enum class Param : uint8_t {
    AppId = 1,
    AppVersion = 2,
    NickName = 3,
    UserId = 4,
    RoomName = 5,
    MaxPlayers = 6,
    IsOpen = 7,
    IsVisible = 8,
    CleanupCache = 9,
    PublishUserId = 10,
    Properties = 11,
    LobbyProperties = 12,
    Secret = 13,
    ActorNr = 14,
    Expected = 15,
    Template = 16,
    Position = 17,
    Rotation = 18,
    ViewIds = 19,
    Group = 20,
    Data = 21,
    ViewId = 22,
    Method = 23,
    Target = 24,
    Args = 25,
    EventCode = 26,
    Receivers = 27,
    TargetActors = 28,
    Cache = 29,
    ClientTime = 30,
    ServerTime = 31,
    Sender = 32,
    OpCode = 33,
    ReturnCode = 34,
    DebugMessage = 35,
    MasterClient = 36,
    Actors = 37,
    Rooms = 38,
    Cached = 39,
    MasterKeys = 40,
    RoomObject = 41,
};

constexpr uint8_t Key(Param p) {
    return static_cast<uint8_t>(p);
}
constexpr uint8_t Code(OpCode c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t Code(EventCode c) {
    return static_cast<uint8_t>(c);
}

enum class ReturnCode : int32_t {
    Ok = 0,
    InvalidRequest = 1,
    NotAllowed = 2,
    RoomFull = 3,
    RoomClosed = 4,
    RoomNotFound = 5,
    RoomExists = 6,
    NoMatchFound = 7,
    WrongSecret = 8,
    CompareFailed = 9,
    AlreadyInRoom = 10,
    NotInRoom = 11,
    Timeout = 12,  // never on the wire: a client gave up waiting for the answer
};

const char* ReturnCodeName(ReturnCode code);
// The code in words, for lines people read ("the room is full").
const char* ReturnCodeText(ReturnCode code);

enum class RpcTarget : uint8_t {
    All = 0,
    Others = 1,
    MasterClient = 2,
    AllBuffered = 3,
    OthersBuffered = 4,
    Player = 5,
    // Like All and AllBuffered, but the sender's own copy runs only when the service relays the call back, so
    // every client, the sender included, runs the calls of one view in the service's order.
    AllViaServer = 6,
    AllBufferedViaServer = 7,
};
enum class ReceiverGroup : uint8_t { Others = 0, All = 1, MasterClient = 2 };
enum class EventCaching : uint8_t { DoNotCache = 0, AddToRoomCache = 1 };

// Event codes from 200 up are reserved for the platform.
constexpr uint8_t kMaxUserEventCode = 199;
// View ids: actor * kViewsPerActor + n, n in 1..kViewsPerActor-1; scene views are 1..kViewsPerActor-1.
constexpr int32_t kViewsPerActor = 1000;
// The creator recorded for room objects: the room itself, owned by whoever is master.
constexpr int32_t kRoomActor = 0;

inline int32_t ViewOwnerActor(int32_t viewId) {
    return viewId / kViewsPerActor;
}
inline bool IsSceneView(int32_t viewId) {
    return viewId > 0 && viewId < kViewsPerActor;
}

}  // namespace kora::net
