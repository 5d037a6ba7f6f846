/*
 * Hands out slot handles for objects and reuses released slots under a new generation.
 */
#include "platform/engine/ref.h"

namespace kora {

HandleTable::Handle HandleTable::Register(Object* object) {
    uint32_t index;
    if (!free_.empty()) {
        // The slot keeps its raised generation: once handle (0, 1) is released, slot 0 returns as
        // (0, 2) and the old handle resolves to null.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    return Handle{index, slots_[index].generation};
}

void HandleTable::Release(Handle handle) {
    if (handle.index >= slots_.size()) return;
    Slot& s = slots_[handle.index];
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    // Generation 0 is never handed out, so a default Handle never resolves.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(handle.index);
}

}  // namespace kora
