#pragma once
// A multicast event: listeners are called synchronously, in subscription order. A listener may name the
// component it belongs to; a destroyed owner is never called (its entry is dropped). Listeners added while
// the event is being raised are called from the next raise on; listeners removed while it is being raised
// are not called any more, not even later in that raise.

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

using ListenerId = uint64_t;

template <class... Args>
class MulticastEvent {
  public:
    using Fn = std::function<void(const Args&...)>;

    ListenerId Add(Component* owner, Fn fn) {
        const ListenerId id = nextId_++;
        listeners_.push_back(Listener{id, Ref<Component>(owner), owner != nullptr, std::move(fn)});
        return id;
    }
    ListenerId Add(Fn fn) { return Add(nullptr, std::move(fn)); }
    void Remove(ListenerId id) {
        for (Listener& l : listeners_) {
            if (l.id == id) Drop(l);
        }
        Compact();
    }
    // Every listener of `owner` (what a component calls when it becomes inactive).
    void RemoveOwner(const Component* owner) {
        for (Listener& l : listeners_) {
            if (l.hasOwner && l.owner.get() == owner) Drop(l);
        }
        Compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const Listener& l : listeners_)
            n += l.live && (!l.hasOwner || l.owner);
        return n;
    }
    bool empty() const { return listenerCount() == 0; }

    void Raise(const Args&... args) {
        if (listeners_.empty()) return;
        // A listener that throws stops the rest of this raise; the guard keeps the list usable afterwards.
        struct Depth {
            MulticastEvent& e;
            explicit Depth(MulticastEvent& ev) : e(ev) { ++e.raising_; }
            ~Depth() {
                --e.raising_;
                e.Compact();
            }
        } depth(*this);
        const size_t count = listeners_.size();  // later additions wait for the next raise
        for (size_t i = 0; i < count; ++i) {
            Listener& l = listeners_[i];  // deque: stays valid while listeners are appended
            if (!l.live) continue;
            if (l.hasOwner && !l.owner) {
                Drop(l);
                continue;
            }
            l.fn(args...);
        }
    }

  private:
    struct Listener {
        ListenerId id;
        Ref<Component> owner;
        bool hasOwner;
        Fn fn;
        bool live = true;
    };
    void Drop(Listener& l) { l.live = false; }
    // Entries are only erased outside a raise, so a running raise never sees its entries move.
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(listeners_, [](const Listener& l) { return !l.live; });
    }

    std::deque<Listener> listeners_;
    ListenerId nextId_ = 1;
    int raising_ = 0;
};

}  // namespace kora
