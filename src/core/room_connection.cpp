/*
 * Keeps the list of room callback receivers and the runtime's slot for the current connection.
 */
#include "core/room_connection.h"

#include "platform/engine/component.h"
#include "platform/engine/runtime.h"

namespace kora {
namespace {

struct RoomConnectionSlot {
    std::shared_ptr<RoomConnection> connection;
};

}  // namespace

int RoomConnection::AddCallbacks(Component* owner, RoomCallbacks* callbacks) {
    // Ids only count up and are not reused, so an old id cannot remove or reach a later receiver.
    const int id = nextId_++;
    targets_.push_back(Target{id, Ref<Component>(owner), callbacks});
    return id;
}

void RoomConnection::RemoveCallbacks(int id) {
    std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void RoomConnection::ForEachCallbacks(const std::function<void(RoomCallbacks&)>& fn) {
    // A receiver may remove itself (or another) from inside the call: walk by id over a snapshot of ids.
    std::vector<int> ids;
    ids.reserve(targets_.size());
    for (const Target& t : targets_)
        ids.push_back(t.id);
    for (int id : ids) {
        auto it =
            std::find_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; });
        // An earlier receiver of this round removed it.
        if (it == targets_.end()) continue;
        // The owner is gone, so its callbacks pointer must not be followed; the entry is dropped
        // here.
        if (!it->owner) {
            targets_.erase(it);
            continue;
        }
        // The iterator is not used after this call, since the receiver may change the list.
        // Receivers added meanwhile are not in the snapshot and first hear the next callback.
        fn(*it->callbacks);
    }
}

RoomConnection* RoomConnection::Current() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    auto* slot = runtime->FindService<RoomConnectionSlot>();
    return slot == nullptr ? nullptr : slot->connection.get();
}

void RoomConnection::Install(std::shared_ptr<RoomConnection> connection) {
    Runtime::Get().Service<RoomConnectionSlot>().connection = std::move(connection);
}

}  // namespace kora
