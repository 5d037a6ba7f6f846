/*
 * Keeps a list of invokers for each method name, so several component classes can register the
 * same name.
 */
#include "platform/net/rpc_registry.h"

namespace kora::net {

// Built on first use, so static initialisers in other files can register in any order.
RpcRegistry& RpcRegistry::Instance() {
    static RpcRegistry registry;
    return registry;
}

void RpcRegistry::Add(std::string method, Invoker invoker) {
    methods_[std::move(method)].push_back(std::move(invoker));
}

const std::vector<RpcRegistry::Invoker>* RpcRegistry::Find(std::string_view method) const {
    auto it = methods_.find(std::string(method));
    return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace kora::net
