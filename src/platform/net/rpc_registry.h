#pragma once
// Remote-call methods by name, registered per component class from static initialisers:
//
//   KORA_RPC(gx_GameManager, RPCMatchState);
//
// A method takes wire-convertible arguments (value_convert.h) and may end with `const MessageInfo&`. The
// registry is filled before main and only read afterwards.

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/net/message_info.h"
#include "platform/net/value_convert.h"

namespace kora::net {

class RpcRegistry {
  public:
    // Calls the method on `target` when its class declares it. Returns false when it does not; sets `error`
    // (and does not call) when the arguments do not fit.
    using Invoker = std::function<bool(Component& target, const ValueArray& args, const MessageInfo& info,
                                       std::string& error)>;

    static RpcRegistry& Instance();
    void Add(std::string method, Invoker invoker);
    // Every invoker registered under `method`, or null.
    const std::vector<Invoker>* Find(std::string_view method) const;

    template <class C, class... Args>
    static bool Register(const char* method, void (C::*fn)(Args...)) {
        Instance().Add(method, [fn, method](Component& target, const ValueArray& args,
                                            const MessageInfo& info, std::string& error) {
            C* self = dynamic_cast<C*>(&target);
            if (!self) return false;
            Invoke(self, fn, args, info, error, method, std::index_sequence_for<Args...>{});
            return true;
        });
        return true;
    }

  private:
    template <class A>
    static constexpr bool kIsInfo = std::is_same_v<std::decay_t<A>, MessageInfo>;

    template <class C, class... Args, size_t... I>
    static void Invoke(C* self, void (C::*fn)(Args...), const ValueArray& args, const MessageInfo& info,
                       std::string& error, const char* method, std::index_sequence<I...>) {
        constexpr size_t infos = (0 + ... + (kIsInfo<Args> ? 1 : 0));
        constexpr size_t wire = sizeof...(Args) - infos;
        static_assert(infos == 0 || (infos == 1 &&
                                     kIsInfo<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>>),
                      "MessageInfo may only be the last parameter");
        if (args.size() != wire) {
            error = std::string(method) + " takes " + std::to_string(wire) + " arguments, got " +
                    std::to_string(args.size());
            return;
        }
        std::tuple<std::optional<std::decay_t<Args>>...> converted;
        bool ok = true;
        size_t bad = 0;
        (
            [&] {
                if constexpr (kIsInfo<Args>) {
                    std::get<I>(converted) = info;
                } else {
                    std::get<I>(converted) = ValueConvert<std::decay_t<Args>>::From(args[I]);
                    if (!std::get<I>(converted) && ok) {
                        ok = false;
                        bad = I;
                    }
                }
            }(),
            ...);
        if (!ok) {
            error = std::string(method) + ": argument " + std::to_string(bad) + " has the wrong type (" +
                    ValueTypeName(args[bad].Type()) + ")";
            return;
        }
        (self->*fn)(*std::get<I>(converted)...);
    }

    std::unordered_map<std::string, std::vector<Invoker>> methods_;
};

}  // namespace kora::net

#define KORA_RPC_CONCAT2(a, b) a##b
#define KORA_RPC_CONCAT(a, b) KORA_RPC_CONCAT2(a, b)
#define KORA_RPC(T, M)                                                        \
    [[maybe_unused]] static const bool KORA_RPC_CONCAT(kKoraRpc_, __LINE__) = \
        ::kora::net::RpcRegistry::Register<T>(#M, &T::M)
