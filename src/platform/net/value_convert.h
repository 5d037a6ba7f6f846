/*
 * Maps C++ types to wire values and back through ValueConvert, specialized where a type is not
 * stored as itself. To always yields a value, while From yields an empty optional when the wire
 * holds another type, so callers must test the result.
 */
#pragma once
// Typed views of wire values for remote-call arguments and streams. Conversion is strict: an int argument
// needs an int on the wire. Enums travel as ints, players as actor numbers.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/net/player.h"
#include "platform/net/value.h"

namespace kora::net {

// For types that Value stores directly. Asking for a float when the wire holds a double gives
// nullopt, with no conversion.
template <typename T, typename Enable = void>
struct ValueConvert {
    static Value To(const T& v) { return Value(v); }
    static std::optional<T> From(const Value& v) {
        if (const T* t = v.As<T>()) return *t;
        return std::nullopt;
    }
};

template <>
struct ValueConvert<int> {
    static Value To(int v) { return Value(static_cast<int32_t>(v)); }
    static std::optional<int> From(const Value& v) {
        if (const auto* t = v.As<int32_t>()) return *t;
        return std::nullopt;
    }
};

// Passes values through untouched, so From succeeds for every type, nil included.
template <>
struct ValueConvert<Value> {
    static Value To(const Value& v) { return v; }
    static std::optional<Value> From(const Value& v) { return v; }
};

template <>
struct ValueConvert<Player> {
    static Value To(const Player& p) { return Value(p.ActorNumber()); }
    static std::optional<Player> From(const Value& v) {
        if (const auto* t = v.As<int32_t>()) return Player(*t);
        return std::nullopt;
    }
};

// Chosen for enums only; the number travels as int32_t whatever the enum's underlying type.
template <typename E>
struct ValueConvert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Value To(E v) { return Value(static_cast<int32_t>(v)); }
    static std::optional<E> From(const Value& v) {
        if (const auto* t = v.As<int32_t>()) return static_cast<E>(*t);
        return std::nullopt;
    }
};

template <typename T>
Value ToValue(const T& v) {
    return ValueConvert<std::decay_t<T>>::To(v);
}
// String literals pick this overload over the template, and their text is copied into a string.
inline Value ToValue(const char* s) {
    return Value(std::string(s));
}

}  // namespace kora::net
