/*
 * Looks up a room's actors and keys, estimates how large a join response gets, and builds the
 * tables that describe the room and its actors to clients. The size estimate relies on the byte
 * counts stored beside the property tables, so whoever changes a table must update its count too.
 */
#include "platform/net/room.h"

#include <algorithm>

namespace kora::net {

// The pointer goes into the actors vector, so adding or removing an actor can invalidate it.
RoomActor* Room::FindActor(int32_t number) {
    for (auto& a : actors)
        if (a.number == number) return &a;
    return nullptr;
}

const RoomActor* Room::FindActor(int32_t number) const {
    for (const auto& a : actors)
        if (a.number == number) return &a;
    return nullptr;
}

// Returns 0 for an empty room. Zero also serves as "nothing found yet": numbers 7, 3, 5 give 7,
// then 3, and 3 stays.
int32_t Room::LowestActor() const {
    int32_t lowest = 0;
    for (const auto& a : actors)
        if (lowest == 0 || a.number < lowest) lowest = a.number;
    return lowest;
}

// The binary search needs masterKeys sorted by the same string order; in an unsorted list it can
// miss keys.
bool Room::IsMasterKey(const std::string& key) const {
    return std::binary_search(masterKeys.begin(), masterKeys.end(), key);
}

namespace {
// Framing of a join response around the tables and strings: parameter keys, flags, numbers and headers,
// rounded up.
constexpr size_t kJoinFraming = 160;
// Per actor entry: the table header, its four keys and the actor number, rounded up.
constexpr size_t kEntryFraming = 64;
}  // namespace

size_t Room::EntryBytes(const RoomActor& actor) {
    return kEntryFraming + actor.nickName.size() + actor.userId.size() + actor.tableBytes;
}

size_t Room::JoinBytes() const {
    size_t bytes = kJoinFraming + name.size() + propertyBytes;
    // Each key counts its text plus 5 bytes of overhead, so a key of 4 characters adds 9.
    for (const auto& k : lobbyKeys)
        bytes += k.size() + 5;
    for (const auto& k : masterKeys)
        bytes += k.size() + 5;
    for (const auto& a : actors)
        bytes += EntryBytes(a);
    return bytes;
}

ValueTable Room::LobbyProperties() const {
    ValueTable out;
    for (const auto& key : lobbyKeys) {
        auto it = properties.find(key);
        // A lobby key the room has no property for is left out, not sent as an empty value.
        if (it != properties.end()) out.emplace(key, it->second);
    }
    return out;
}

Value Room::ListEntry() const {
    ValueTable t;
    t["name"] = Value(name);
    t["players"] = Value(static_cast<int32_t>(actors.size()));
    t["maxPlayers"] = Value(maxPlayers);
    t["open"] = Value(open);
    t["visible"] = Value(visible);
    t["properties"] = Value(LobbyProperties());
    return Value(std::move(t));
}

Value Room::ActorEntry(const RoomActor& actor, bool withUserId) const {
    ValueTable t;
    t["actor"] = Value(actor.number);
    t["nickName"] = Value(actor.nickName);
    // Without permission the key is missing altogether, so a reader must not expect it.
    if (withUserId || publishUserId) t["userId"] = Value(actor.userId);
    t["properties"] = Value(actor.properties);
    return Value(std::move(t));
}

}  // namespace kora::net
