#pragma once
// The value a UI event passes to a listener bound in content (a toggle's state, a slider's value, ...).

#include <string_view>

namespace kora {

struct UiArgument {
    enum class Kind { None, Bool, Int, Float, String };
    Kind kind = Kind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string_view stringValue;

    static UiArgument Of() { return {}; }
    static UiArgument Of(bool v) {
        UiArgument a;
        a.kind = Kind::Bool;
        a.boolValue = v;
        return a;
    }
    static UiArgument Of(int v) {
        UiArgument a;
        a.kind = Kind::Int;
        a.intValue = v;
        return a;
    }
    static UiArgument Of(float v) {
        UiArgument a;
        a.kind = Kind::Float;
        a.floatValue = v;
        return a;
    }
    static UiArgument Of(std::string_view v) {
        UiArgument a;
        a.kind = Kind::String;
        a.stringValue = v;
        return a;
    }
};

}  // namespace kora
