/*
 * Passes room callbacks from the network client on to multicast events that other components
 * subscribe to. While a gx_NetworkCallbacks is enabled it is a callback target of the client, and
 * its overrides raise the matching event with the arguments they received. The events live in a
 * runtime service and not in the relay, so subscriptions do not depend on a particular relay
 * object.
 */
#include "core/network_callbacks.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/runtime.h"
#include "platform/net/network_client.h"

namespace kora {
namespace {

struct NetworkCallbackEvents {
    gx_NetworkCallbacks::PlayerPropertiesEvent playerProperties;
    gx_NetworkCallbacks::PlayerEvent playerLeft;
    gx_NetworkCallbacks::PlayerEvent playerEntered;
    gx_NetworkCallbacks::TableEvent roomProperties;
    gx_NetworkCallbacks::SignalEvent leftRoom;
};

// Looked up on each call instead of being held in a static, so the events belong to the current
// runtime.
NetworkCallbackEvents& Events() {
    return Runtime::Get().Service<NetworkCallbackEvents>();
}

}  // namespace

KORA_COMPONENT(gx_NetworkCallbacks) {}

gx_NetworkCallbacks::PlayerPropertiesEvent& gx_NetworkCallbacks::PlayerPropertiesUpdate() {
    return Events().playerProperties;
}
gx_NetworkCallbacks::PlayerEvent& gx_NetworkCallbacks::PlayerLeftRoom() {
    return Events().playerLeft;
}
gx_NetworkCallbacks::PlayerEvent& gx_NetworkCallbacks::PlayerEnteredRoom() {
    return Events().playerEntered;
}
gx_NetworkCallbacks::TableEvent& gx_NetworkCallbacks::RoomPropertiesUpdate() {
    return Events().roomProperties;
}
gx_NetworkCallbacks::SignalEvent& gx_NetworkCallbacks::LeftRoom() {
    return Events().leftRoom;
}

// An event added to NetworkCallbackEvents needs a line here too, or an owner that unsubscribes
// through this call would go on receiving it.
void gx_NetworkCallbacks::RemoveOwner(const Component* owner) {
    NetworkCallbackEvents& e = Events();
    e.playerProperties.RemoveOwner(owner);
    e.playerLeft.RemoveOwner(owner);
    e.playerEntered.RemoveOwner(owner);
    e.roomProperties.RemoveOwner(owner);
    e.leftRoom.RemoveOwner(owner);
}

void gx_NetworkCallbacks::OnEnable() {
    net::NetworkClient::Get().AddCallbackTarget(this);
}

// Stops the forwarding only; listeners stay subscribed and hear events again once a relay is
// enabled.
void gx_NetworkCallbacks::OnDisable() {
    net::NetworkClient::Get().RemoveCallbackTarget(this);
}

void gx_NetworkCallbacks::OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& changedProps) {
    PlayerPropertiesUpdate().Raise(target, changedProps);
}
void gx_NetworkCallbacks::OnPlayerLeftRoom(net::Player otherPlayer) {
    PlayerLeftRoom().Raise(otherPlayer);
}
void gx_NetworkCallbacks::OnPlayerEnteredRoom(net::Player newPlayer) {
    PlayerEnteredRoom().Raise(newPlayer);
}
void gx_NetworkCallbacks::OnRoomPropertiesUpdate(const net::ValueTable& propertiesThatChanged) {
    RoomPropertiesUpdate().Raise(propertiesThatChanged);
}
void gx_NetworkCallbacks::OnLeftRoom() {
    LeftRoom().Raise();
}

}  // namespace kora
