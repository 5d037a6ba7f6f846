#include "platform/engine/timer_queue.h"

#include <algorithm>

#include "platform/engine/component.h"

namespace kora {

void TimerQueue::Add(Component* owner, std::string_view name, double due, float rate,
                     std::function<void()> fn) {
    auto e = std::make_unique<Entry>();
    e->owner = Ref<Component>(owner);
    e->ownerKey = owner;
    e->name = std::string(name);
    e->due = due;
    e->rate = rate;
    e->order = nextOrder_++;
    e->fn = std::move(fn);
    entries_.push_back(std::move(e));
}

void TimerQueue::Cancel(const Component* owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e->ownerKey == owner && e->name == name) e->dead = true;
    }
    if (!firing_) Sweep();
}

void TimerQueue::CancelAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e->ownerKey == owner) e->dead = true;
    }
    if (!firing_) Sweep();
}

bool TimerQueue::IsPending(const Component* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->dead && e->ownerKey == owner && e->name == name; });
}

bool TimerQueue::IsPending(const Component* owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->dead && e->ownerKey == owner; });
}

void TimerQueue::FireDue(double now) {
    if (entries_.empty()) return;
    firing_ = true;
    // Fire in due order; a timer added while firing waits for the next pass even if already due, so a
    // zero-delay repeat can never spin inside one frame.
    const uint64_t limit = nextOrder_;
    for (;;) {
        Entry* next = nullptr;
        for (auto& e : entries_) {
            if (e->dead || e->due > now || e->order >= limit || e->firedAt == now) continue;
            if (next == nullptr || e->due < next->due || (e->due == next->due && e->order < next->order)) {
                next = e.get();
            }
        }
        if (next == nullptr) break;
        if (!next->owner) {
            next->dead = true;
            continue;
        }
        if (next->rate > 0) {
            next->due += next->rate;
            // A long hitch fires a repeating timer once per pass, not a burst.
            if (next->due <= now) next->firedAt = now;
        } else {
            next->dead = true;
        }
        // Entries are only swept after the pass, so the callback stays alive while it runs even if it
        // cancels its own timer.
        next->fn();
    }
    for (auto& e : entries_)
        e->firedAt = -1;
    firing_ = false;
    Sweep();
}

void TimerQueue::Sweep() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                   entries_.end());
}

}  // namespace kora
