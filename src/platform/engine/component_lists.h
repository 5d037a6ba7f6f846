#pragma once
// Flat per-hook dispatch lists, in the order components became active and enabled. Removal leaves a hole,
// compacted at the start of the next pass, so a component removed during a pass is skipped and no component
// after it is missed; a component appended during a pass is visited in that pass once it has started.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kora {

class Component;

enum class HookList : uint8_t { Update = 0, FixedUpdate = 1, LateUpdate = 2, OnGUI = 3 };
inline constexpr int kHookListCount = 4;

class ComponentLists {
  public:
    void Add(HookList list, Component* c);
    void Remove(HookList list, Component* c);
    // Calls fn(Component&) on each live entry, in order.
    template <class Fn>
    void ForEach(HookList which, Fn&& fn) {
        List& list = lists_[static_cast<int>(which)];
        if (list.passes == 0 && list.holes > 0) Compact(list, which);
        ++list.passes;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            Component* c = list.entries[i];
            if (c != nullptr) fn(*c);
        }
        --list.passes;
    }
    size_t size(HookList list) const {
        const List& l = lists_[static_cast<int>(list)];
        return l.entries.size() - l.holes;
    }

  private:
    struct List {
        std::vector<Component*> entries;
        uint32_t holes = 0;
        int passes = 0;  // nesting depth of running passes
    };
    void Compact(List& list, HookList which);
    List lists_[kHookListCount];
};

}  // namespace kora
