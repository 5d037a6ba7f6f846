/*
 * Keeps, for each method name, the invokers registered under it, in order of registration.
 */
#include "platform/ui/ui_method_registry.h"

namespace kora {

UiMethodRegistry& UiMethodRegistry::Instance() {
    // Built on first use, so static initialisers in other files can register whatever order they
    // run in.
    static UiMethodRegistry registry;
    return registry;
}

void UiMethodRegistry::Add(std::string method, Invoker invoker) {
    methods_[std::move(method)].push_back(std::move(invoker));
}

const std::vector<UiMethodRegistry::Invoker>* UiMethodRegistry::Find(std::string_view method) const {
    auto it = methods_.find(std::string(method));
    return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace kora
