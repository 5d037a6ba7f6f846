#pragma once
// Callback target interfaces of the NetworkClient. A component implements any of them and registers with
// NetworkClient::AddCallbackTarget; callbacks run on the main thread during the network pump.

#include <string>
#include <vector>

#include "platform/net/message_info.h"
#include "platform/net/player.h"
#include "platform/net/protocol.h"
#include "platform/net/room_info.h"
#include "platform/net/transport.h"

namespace kora::net {

class IConnectionCallbacks {
  public:
    virtual ~IConnectionCallbacks() = default;
    virtual void OnConnected() {}
    // Connected and greeted by the service: ready for the lobby and rooms.
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
};

class ILobbyCallbacks {
  public:
    virtual ~ILobbyCallbacks() = default;
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    // The changed entries; removed rooms come with removedFromList set.
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
};

class IMatchmakingCallbacks {
  public:
    virtual ~IMatchmakingCallbacks() = default;
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(ReturnCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(ReturnCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ReturnCode /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
};

class IInRoomCallbacks {
  public:
    virtual ~IInRoomCallbacks() = default;
    virtual void OnPlayerEnteredRoom(Player /*newPlayer*/) {}
    virtual void OnPlayerLeftRoom(Player /*otherPlayer*/) {}
    virtual void OnRoomPropertiesUpdate(const ValueTable& /*propertiesThatChanged*/) {}
    virtual void OnPlayerPropertiesUpdate(Player /*target*/, const ValueTable& /*changedProps*/) {}
    virtual void OnMasterClientSwitched(Player /*newMasterClient*/) {}
};

class IOnEventCallback {
  public:
    virtual ~IOnEventCallback() = default;
    virtual void OnEvent(const EventData& event) = 0;
};

}  // namespace kora::net
