#pragma once
// Named timers of components. Entries are heap-stable so a timer may schedule or cancel timers while it
// runs; cancelled entries are swept after the firing pass.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ref.h"

namespace kora {

class Component;

class TimerQueue {
  public:
    void Add(Component* owner, std::string_view name, double due, float rate, std::function<void()> fn);
    void Cancel(const Component* owner, std::string_view name);
    void CancelAll(const Component* owner);
    bool IsPending(const Component* owner, std::string_view name) const;
    bool IsPending(const Component* owner) const;
    // Fires every timer due at `now`, earliest first; a repeating timer behind by several periods fires once.
    void FireDue(double now);
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        double due;
        float rate;  // > 0: repeating
        uint64_t order;
        bool dead = false;
        double firedAt = -1;  // a repeating timer fires at most once per pass
        std::function<void()> fn;
    };
    void Sweep();
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextOrder_ = 0;
    bool firing_ = false;
};

}  // namespace kora
