#include "platform/net/room.h"

#include <algorithm>

namespace kora::net {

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

int32_t Room::LowestActor() const {
    int32_t lowest = 0;
    for (const auto& a : actors)
        if (lowest == 0 || a.number < lowest) lowest = a.number;
    return lowest;
}

ValueTable Room::LobbyProperties() const {
    ValueTable out;
    for (const auto& key : lobbyKeys) {
        auto it = properties.find(key);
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
    if (withUserId || publishUserId) t["userId"] = Value(actor.userId);
    t["properties"] = Value(actor.properties);
    return Value(std::move(t));
}

}  // namespace kora::net
