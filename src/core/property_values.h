#pragma once
// Typed reads of property tables. A key that is absent reads as the caller's default; a value of another
// type is a protocol violation: it is logged as an error and also reads as the default, never a crash.

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/value.h"

namespace kora {

class PropertyValues {
  public:
    static int Int(const net::ValueTable& table, std::string_view key, int defaultValue = 0);
    static float Float(const net::ValueTable& table, std::string_view key, float defaultValue = 0.0f);
    static bool Bool(const net::ValueTable& table, std::string_view key, bool defaultValue = false);
    // None when absent or of another type.
    static std::optional<std::string> String(const net::ValueTable& table, std::string_view key);
};

}  // namespace kora
