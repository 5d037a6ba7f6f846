#pragma once
// The match scene's relay of the room callbacks: any component listens here instead of registering with the
// room connection. Without a relay in the scene no relayed event fires.

#include "core/multicast_event.h"
#include "core/room_connection.h"
#include "platform/engine/component.h"

namespace kora {

class gx_NetworkCallbacks : public Component, public RoomCallbacks {
  public:
    using PlayerPropertiesEvent = MulticastEvent<RoomPlayer, net::ValueTable>;
    using PlayerEvent = MulticastEvent<RoomPlayer>;
    using TableEvent = MulticastEvent<net::ValueTable>;
    using SignalEvent = MulticastEvent<>;

    // The events (this runtime's).
    static PlayerPropertiesEvent& PlayerPropertiesUpdate();
    static PlayerEvent& PlayerLeftRoom();
    static PlayerEvent& PlayerEnteredRoom();
    static TableEvent& RoomPropertiesUpdate();
    static SignalEvent& LeftRoom();
    static void RemoveOwner(const Component* owner);

    void OnEnable() override;
    void OnDisable() override;

    void OnPlayerPropertiesUpdate(const RoomPlayer& target, const net::ValueTable& changedProps) override;
    void OnPlayerLeftRoom(const RoomPlayer& otherPlayer) override;
    void OnPlayerEnteredRoom(const RoomPlayer& newPlayer) override;
    void OnRoomPropertiesUpdate(const net::ValueTable& propertiesThatChanged) override;
    void OnLeftRoom() override;

  private:
    int registration_ = 0;
};

}  // namespace kora
