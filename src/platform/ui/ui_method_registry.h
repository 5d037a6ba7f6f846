#pragma once
// Methods of components that content may bind to UI events by name, e.g. a lobby button calling
// ChangeMaxPlayer(true). A method takes nothing, or one bool, int, float or string. Registration runs from
// static initialisers, next to the component's own registration:
//
//   KORA_UI_METHOD(gx_Lobby, ChangeMaxPlayer);

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/ui_argument.h"

namespace kora {

enum class UiCallResult { NotThisType, Called, BadArgument };

class UiMethodRegistry {
  public:
    using Invoker = std::function<UiCallResult(Component&, const UiArgument&)>;
    static UiMethodRegistry& Instance();
    void Add(std::string method, Invoker invoker);
    // Every invoker registered under `method` (several component types may declare one name); null if none.
    const std::vector<Invoker>* Find(std::string_view method) const;

  private:
    std::unordered_map<std::string, std::vector<Invoker>> methods_;
};

namespace detail {

template <class P>
bool ConvertUiArgument(const UiArgument& a, P& out) {
    using K = UiArgument::Kind;
    if constexpr (std::is_same_v<P, bool>) {
        if (a.kind != K::Bool) return false;
        out = a.boolValue;
    } else if constexpr (std::is_same_v<P, int>) {
        if (a.kind != K::Int) return false;
        out = a.intValue;
    } else if constexpr (std::is_same_v<P, float>) {
        if (a.kind == K::Float)
            out = a.floatValue;
        else if (a.kind == K::Int)
            out = static_cast<float>(a.intValue);
        else
            return false;
    } else if constexpr (std::is_same_v<P, std::string>) {
        if (a.kind != K::String) return false;
        out.assign(a.stringValue);
    } else {
        static_assert(sizeof(P) == 0, "UI methods take nothing, or one bool, int, float or string");
    }
    return true;
}

template <class T, class R>
UiMethodRegistry::Invoker MakeUiInvoker(R (T::*method)()) {
    return [method](Component& c, const UiArgument&) -> UiCallResult {
        T* self = dynamic_cast<T*>(&c);
        if (self == nullptr) return UiCallResult::NotThisType;
        (self->*method)();
        return UiCallResult::Called;
    };
}

template <class T, class R, class P>
UiMethodRegistry::Invoker MakeUiInvoker(R (T::*method)(P)) {
    return [method](Component& c, const UiArgument& arg) -> UiCallResult {
        T* self = dynamic_cast<T*>(&c);
        if (self == nullptr) return UiCallResult::NotThisType;
        std::remove_cvref_t<P> value{};
        if (!ConvertUiArgument(arg, value)) return UiCallResult::BadArgument;
        (self->*method)(value);
        return UiCallResult::Called;
    };
}

template <class T, class M>
bool RegisterUiMethod(const char* name, M method) {
    UiMethodRegistry::Instance().Add(name, MakeUiInvoker<T>(method));
    return true;
}

}  // namespace detail
}  // namespace kora

#define KORA_UI_METHOD(T, Method)                                                  \
    [[maybe_unused]] static const bool KORA_REG_CONCAT(kKoraUiMethod_, __LINE__) = \
        ::kora::detail::RegisterUiMethod<T>(#Method, &T::Method)

#ifndef KORA_REG_CONCAT
#define KORA_REG_CONCAT2(a, b) a##b
#define KORA_REG_CONCAT(a, b) KORA_REG_CONCAT2(a, b)
#endif
