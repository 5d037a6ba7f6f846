#pragma once
// Finding components by type across the current runtime's scenes (active objects, enabled components), in
// scene order. These walk every object: call them at set-up, not per frame.

#include <vector>

#include "platform/engine/runtime.h"

namespace kora {

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    Runtime::Get().scenes().ForEachObject([&](GameObject& go) {
        if (found != nullptr || go.destroyRequested() || (!includeInactive && !go.activeInHierarchy()))
            return;
        if (T* c = go.GetComponent<T>(); c != nullptr && (includeInactive || c->enabled())) found = c;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    Runtime::Get().scenes().ForEachObject([&](GameObject& go) {
        if (go.destroyRequested() || (!includeInactive && !go.activeInHierarchy())) return;
        const size_t first = out.size();
        go.GetComponents<T>(out);
        if (!includeInactive) {
            std::erase_if(out, [&, i = size_t{0}](T* c) mutable { return i++ >= first && !c->enabled(); });
        }
    });
    return out;
}

}  // namespace kora
