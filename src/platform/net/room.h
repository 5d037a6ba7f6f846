#pragma once
// One room as the service keeps it: options, actors, properties, the event cache and the live networked
// objects.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/message.h"
#include "platform/net/transport.h"
#include "platform/net/value.h"

namespace kora::net {

struct RoomActor {
    int32_t number = 0;
    PeerId peer = 0;
    std::string nickName;
    std::string userId;
    ValueTable properties;
    size_t tableBytes = 1;  // encoded size of properties
};

// A relayed event kept for joiners. `views` are the ids an instantiation created, or the one view a call
// targets (empty for raised events), so that destroying an object also drops its calls.
struct CachedEvent {
    int32_t actor = 0;
    bool instantiation = false;
    std::vector<int32_t> views;
    Message event;
    size_t bytes = 0;  // encoded size, counted against the room's and the actor's cache budgets
};

struct Room {
    std::string name;
    uint32_t number = 0;     // unique among the service's rooms, never reused
    std::string appVersion;  // peers of other versions neither see nor join the room
    int32_t maxPlayers = 0;  // 0: no limit
    bool open = true;
    bool visible = true;
    bool cleanupCache = true;
    bool publishUserId = false;
    ValueTable properties;
    size_t propertyBytes = 1;  // encoded size of properties
    std::vector<std::string> lobbyKeys;
    // Room keys only the master client may write (sorted).
    std::vector<std::string> masterKeys;
    // Keyed hash of the join secret; the secret itself is not kept.
    std::optional<std::array<uint8_t, 32>> secretHash;

    std::vector<RoomActor> actors;  // in join order
    int32_t nextActor = 1;
    int32_t master = 0;
    std::vector<CachedEvent> cache;
    size_t cacheBytes = 0;
    std::unordered_map<int32_t, size_t> actorCacheBytes;  // by the actor that cached, present or gone
    std::unordered_map<int32_t, int32_t> viewCreator;     // live instantiated view id -> creating actor

    bool listDirty = true;   // the lobby has not seen the current listing
    bool wasListed = false;  // the lobby's last view of the room had it listed

    RoomActor* FindActor(int32_t number);
    const RoomActor* FindActor(int32_t number) const;
    bool IsFull() const { return maxPlayers > 0 && static_cast<int32_t>(actors.size()) >= maxPlayers; }
    // Shown in the lobby: open, visible and not empty.
    bool Listed() const { return open && visible && !actors.empty(); }
    int32_t LowestActor() const;
    bool IsMasterKey(const std::string& key) const;
    // An upper bound of the encoded join response without a new joiner's entry.
    size_t JoinBytes() const;
    // What one actor adds to a join response.
    static size_t EntryBytes(const RoomActor& actor);

    // Room-list entry: name, counts, flags and the lobby-visible properties.
    Value ListEntry() const;
    // What others learn of an actor; the user id only when the room publishes it (or to the actor itself).
    Value ActorEntry(const RoomActor& actor, bool withUserId) const;
    ValueTable LobbyProperties() const;
};

}  // namespace kora::net
