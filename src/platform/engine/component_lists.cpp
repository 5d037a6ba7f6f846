/*
 * Stores a component's slot in the component itself, one index per hook list with -1 for absent,
 * so a second Add or Remove does nothing and removal needs no search.
 */
#include "platform/engine/component_lists.h"

#include "platform/engine/component.h"

namespace kora {

void ComponentLists::Add(HookList which, Component* c) {
    const int w = static_cast<int>(which);
    if (c->listIndex_[w] >= 0) return;
    List& list = lists_[w];
    c->listIndex_[w] = static_cast<int32_t>(list.entries.size());
    list.entries.push_back(c);
}

void ComponentLists::Remove(HookList which, Component* c) {
    const int w = static_cast<int>(which);
    const int32_t index = c->listIndex_[w];
    if (index < 0) return;
    List& list = lists_[w];
    list.entries[static_cast<size_t>(index)] = nullptr;
    ++list.holes;
    c->listIndex_[w] = -1;
}

// Slides live entries down in order and rewrites their indices: [A, null, C] becomes [A, C] and C
// moves from 2 to 1. During a pass this would shift entries under the loop counter.
void ComponentLists::Compact(List& list, HookList which) {
    const int w = static_cast<int>(which);
    size_t out = 0;
    for (Component* c : list.entries) {
        if (c == nullptr) continue;
        c->listIndex_[w] = static_cast<int32_t>(out);
        list.entries[out++] = c;
    }
    list.entries.resize(out);
    list.holes = 0;
}

}  // namespace kora
