#pragma once
// A UI event (click, value changed, submit): listeners added by code, then the calls authored in content.
// Code binds arguments by capture: button.onClick.AddListener([this] { ChangeMaxPlayer(true); });
// Listeners added while the event runs wait for the next Invoke; removed ones are skipped at once.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component_registry.h"
#include "platform/ui/persistent_call.h"

namespace kora {

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        entries_.push_back(Entry{nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (Entry& e : entries_) {
            if (e.id == id) e.fn = nullptr;
        }
        Compact();
    }
    // Code listeners only; the authored calls stay, as they are part of the content.
    void RemoveAllListeners() {
        for (Entry& e : entries_)
            e.fn = nullptr;
        Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (const Entry& e : entries_)
            n += e.fn ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        ++invoking_;
        for (const PersistentCall& call : persistent) {
            call.Invoke(ToArgument(args...));
        }
        const size_t count = entries_.size();
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            if (!entries_[i].fn) continue;
            Listener fn = entries_[i].fn;  // the list may grow while it runs
            fn(args...);
        }
        --invoking_;
        Compact();
    }

    std::vector<PersistentCall> persistent;

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    static UiArgument ToArgument() { return {}; }
    template <class A>
    static UiArgument ToArgument(const A& a) {
        if constexpr (std::is_same_v<A, std::string>)
            return UiArgument::Of(std::string_view(a));
        else
            return UiArgument::Of(a);
    }
    void Compact() {
        if (invoking_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }

    std::vector<Entry> entries_;
    int nextId_ = 1;
    int invoking_ = 0;
};

// In content an event is its array of authored calls.
template <class... Args>
struct FieldCodec<UIEvent<Args...>> {
    static bool Read(const nlohmann::json& v, UIEvent<Args...>& out, FieldContext& ctx) {
        return FieldCodec<std::vector<PersistentCall>>::Read(v, out.persistent, ctx);
    }
};

}  // namespace kora
