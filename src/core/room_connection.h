#pragma once
// The game's view of this client's room-service connection: the players and property tables of the current
// room, property writes and the room callbacks. The client of the room service plugs in behind it
// (RoomConnection::Install); tests install their own. Without one, the game reads as not connected.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/net/value.h"

namespace kora {

class Component;

// One player of the current room as this client sees it.
struct RoomPlayer {
    int32_t actorNumber = 0;
    std::string nickName;
    bool isLocal = false;
    net::ValueTable customProperties;
};

// Receivers of the room callbacks (the relay of the match scene).
class RoomCallbacks {
  public:
    virtual ~RoomCallbacks() = default;
    virtual void OnPlayerPropertiesUpdate(const RoomPlayer& /*target*/,
                                          const net::ValueTable& /*changedProps*/) {}
    virtual void OnPlayerLeftRoom(const RoomPlayer& /*otherPlayer*/) {}
    virtual void OnPlayerEnteredRoom(const RoomPlayer& /*newPlayer*/) {}
    virtual void OnRoomPropertiesUpdate(const net::ValueTable& /*propertiesThatChanged*/) {}
    virtual void OnLeftRoom() {}
};

class RoomConnection {
  public:
    // Outcome of a write: false when the service refused it (a compare-and-set whose expected values no
    // longer held, or the client left the room).
    using WriteDone = std::function<void(bool ok)>;

    virtual ~RoomConnection() = default;

    virtual bool isConnected() const = 0;
    virtual bool inRoom() const = 0;
    // The local nickname (also outside a room).
    virtual std::string NickName() const = 0;
    // Null when not in a room.
    virtual const RoomPlayer* LocalPlayer() const = 0;
    // The room's players in room order (ascending actor number), the local one included.
    virtual void Players(std::vector<const RoomPlayer*>& out) const = 0;
    virtual const net::ValueTable& RoomProperties() const = 0;
    // Writes the named keys of the local player's table; other keys keep their values. The local copy
    // changes at once.
    virtual void SetLocalPlayerProperties(const net::ValueTable& props) = 0;
    // Writes the named keys of the room's table. With `expected` not empty the service applies the write only
    // while every expected key still holds that value (nil: the key is absent); the local copy changes when
    // the service confirms.
    virtual void SetRoomProperties(const net::ValueTable& props, const net::ValueTable& expected,
                                   WriteDone done) = 0;

    // Callback receivers; `owner` is checked before every call so a destroyed one is never reached.
    int AddCallbacks(Component* owner, RoomCallbacks* callbacks);
    void RemoveCallbacks(int id);
    size_t callbackCount() const { return targets_.size(); }

    // The current runtime's connection, or null.
    static RoomConnection* Current();
    static void Install(std::shared_ptr<RoomConnection> connection);

  protected:
    // For implementations: deliver a callback to every live receiver, in registration order.
    void ForEachCallbacks(const std::function<void(RoomCallbacks&)>& fn);

  private:
    struct Target {
        int id;
        Ref<Component> owner;
        RoomCallbacks* callbacks;
    };
    std::vector<Target> targets_;
    int nextId_ = 1;
};

}  // namespace kora
