#pragma once

// Composite formatting of the game's texts: "{index[,alignment][:format]}" items with the invariant-culture
// numeric formats (standard F, N, D, X, P, G/R and custom patterns built from 0 # . , % and literals).
//
// Numbers are rounded from the exact decimal value of their binary representation, half away from zero on
// exact ties: F2 of 1.005f is "1.00" (the float is 1.00499999...), F0 of 2.5 is "3". Plain "{0}" of a float
// or double prints the shortest text that reads back to the same value ("0.1" for 0.1f, "2" for 2.0f).
// A result that rounds to zero never carries a minus sign ("-0" is never printed).
//
// Nothing here throws or crashes on bad input: a missing argument or a malformed item is copied to the output
// unchanged and reported through the error flag (TryFormat) so the caller can log it.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace kora {

// One argument of a composite format. Converts implicitly from the built-in numbers, bool, characters and
// strings so call sites read Format("{0} of {1}", 5, name). A string_view alternative does not own its text:
// the variadic Format keeps the caller's strings alive for the call; store std::string to own it.
class FormatArg {
  public:
    using Value = std::variant<int64_t, uint64_t, double, float, bool, std::string_view, std::string>;

    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v)
        : value_(static_cast<int64_t>(v)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool> && !std::same_as<T, char8_t>) FormatArg(T v)
        : value_(static_cast<uint64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(v) {}
    FormatArg(char c) : value_(std::string(1, c)) {}
    FormatArg(const char* s) : value_(std::string_view(s ? s : "")) {}
    FormatArg(std::string_view s) : value_(s) {}
    FormatArg(const std::string& s) : value_(std::string_view(s)) {}
    FormatArg(std::string&& s) : value_(std::move(s)) {}

    const Value& value() const { return value_; }

  private:
    Value value_;
};

// Formats into `out` (replacing its contents). Returns false when an item was missing or malformed; the text
// is produced anyway with such items copied unchanged.
bool TryFormat(std::string_view fmt, std::span<const FormatArg> args, std::string& out);

// Same, returning the text; `ok` (optional) receives the success flag.
std::string FormatArgs(std::string_view fmt, std::span<const FormatArg> args, bool* ok = nullptr);

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(fmt, list);
    }
}

// A single value with a numeric format specifier ("F2", "N0", "00.0", "X2", "" for the default text).
// `ok` (optional) is false for a specifier that does not apply (e.g. "D2" of a non-integer); the value's
// default text is returned then.
std::string FormatNumber(double value, std::string_view spec, bool* ok = nullptr);
std::string FormatNumber(float value, std::string_view spec, bool* ok = nullptr);
std::string FormatNumber(int64_t value, std::string_view spec, bool* ok = nullptr);
inline std::string FormatNumber(int value, std::string_view spec, bool* ok = nullptr) {
    return FormatNumber(static_cast<int64_t>(value), spec, ok);
}

// Changes ASCII letters only; every other byte (UTF-8 sequences included) is copied unchanged.
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);

}  // namespace kora
