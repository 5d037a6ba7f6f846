#pragma once
// The match scene's relay of the room callbacks: any component listens here instead of registering with the
// room client. Without a relay in the scene no relayed event fires.

#include "core/multicast_event.h"
#include "platform/engine/component.h"
#include "platform/net/callbacks.h"

namespace kora {

class gx_NetworkCallbacks : public Component,
                            public net::IInRoomCallbacks,
                            public net::IMatchmakingCallbacks {
  public:
    using PlayerPropertiesEvent = MulticastEvent<net::Player, net::ValueTable>;
    using PlayerEvent = MulticastEvent<net::Player>;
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

    void OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& changedProps) override;
    void OnPlayerLeftRoom(net::Player otherPlayer) override;
    void OnPlayerEnteredRoom(net::Player newPlayer) override;
    void OnRoomPropertiesUpdate(const net::ValueTable& propertiesThatChanged) override;
    void OnLeftRoom() override;
};

}  // namespace kora
