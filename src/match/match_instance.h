#pragma once
// The scene-wide managers' `Instance` accessors: the first enabled component of the class in the loaded
// scenes, searched once per runtime and kept as a handle (searched again once that component is gone).
#include "platform/engine/engine.h"

namespace kora {

template <class T>
struct MatchInstanceSlot {
    Ref<T> instance;
};

template <class T>
T* FindMatchInstance() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    auto& slot = runtime->Service<MatchInstanceSlot<T>>();
    if (T* cached = slot.instance.get(); cached != nullptr && !cached->destroyRequested()) return cached;
    slot.instance = Ref<T>(FindObjectOfType<T>());
    return slot.instance.get();
}

}  // namespace kora
