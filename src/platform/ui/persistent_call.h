#pragma once
// A listener authored in content: a method by name on the components of a target object, with a fixed
// argument or the event's own value. JSON: {"target": "Lobby", "method": "ChangeMaxPlayer", "mode": 2,
// "boolArgument": true}.

#include <string>

#include "platform/engine/ref.h"
#include "platform/ui/ui_argument.h"

namespace kora {

class GameObject;

enum class PersistentCallMode {
    EventDefined = 0,  // the event's own value (none for a click)
    Void = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    String = 5,
};

struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    PersistentCallMode mode = PersistentCallMode::EventDefined;
    bool boolArgument = false;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;

    // Calls the method on every component of the target that declares it. A missing target, an unknown
    // method or an argument the method cannot take is logged and skipped.
    void Invoke(const UiArgument& eventValue) const;
};

}  // namespace kora
