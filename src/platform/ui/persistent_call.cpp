/*
 * Turns a stored call into real method calls. Invoke resolves the target, picks the argument by
 * mode, looks the method name up in UiMethodRegistry and offers the argument to each invoker on
 * each component not marked for destruction. The name is resolved at every call, so a misspelt
 * method shows up as a warning when the event fires.
 */
#include "platform/ui/persistent_call.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

void PersistentCall::Invoke(const UiArgument& eventValue) const {
    GameObject* go = target.get();
    if (go == nullptr) {
        Debug::LogWarning("UI event: the target of '" + method + "' is missing");
        return;
    }
    UiArgument arg;
    switch (mode) {
        case PersistentCallMode::EventDefined:
            arg = eventValue;
            break;
        case PersistentCallMode::Void:
            // Leaves arg default-constructed, so the event's own value is dropped.
            break;
        case PersistentCallMode::Bool:
            arg = UiArgument::Of(boolArgument);
            break;
        case PersistentCallMode::Int:
            arg = UiArgument::Of(intArgument);
            break;
        case PersistentCallMode::Float:
            arg = UiArgument::Of(floatArgument);
            break;
        case PersistentCallMode::String:
            arg = UiArgument::Of(std::string_view(stringArgument));
            break;
    }
    const auto* invokers = UiMethodRegistry::Instance().Find(method);
    bool called = false;
    if (invokers != nullptr) {
        // Index loop: a handler may add components to the target.
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            // A component already asked to be destroyed may still be in the list, and must not
            // receive calls.
            if (c->destroyRequested()) continue;
            for (const auto& invoke : *invokers) {
                UiCallResult r = invoke(*c, arg);
                if (r == UiCallResult::BadArgument) {
                    Debug::LogError("UI event: '" + method + "' on '" + go->name() +
                                    "' cannot take the bound argument");
                    // The method was found even though the argument did not fit, so this counts as
                    // called and keeps the "no component" warning below from following the error.
                    called = true;
                } else if (r == UiCallResult::Called) {
                    called = true;
                }
            }
        }
    }
    // Reached both when the registry has no such name and when no component answered to it.
    if (!called)
        Debug::LogWarning("UI event: no component on '" + go->name() + "' has a method '" + method + "'");
}

KORA_STRUCT(PersistentCall) {
    d.Field("target", &PersistentCall::target);
    d.Field("method", &PersistentCall::method);
    d.Field("mode", &PersistentCall::mode);
    d.Field("boolArgument", &PersistentCall::boolArgument);
    d.Field("intArgument", &PersistentCall::intArgument);
    d.Field("floatArgument", &PersistentCall::floatArgument);
    d.Field("stringArgument", &PersistentCall::stringArgument);
}

}  // namespace kora
