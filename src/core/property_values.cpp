/*
 * Looks up one key in a property table and hands back its value in the requested type. The public
 * readers share Typed, which does the lookup and the error logging, and differ only in what they
 * return when it yields null.
 */
#include "core/property_values.h"

#include "platform/engine/log.h"

namespace kora {
namespace {

template <class T>
const T* Typed(const net::ValueTable& table, std::string_view key, const char* expected) {
    auto it = table.find(std::string(key));
    // A nil value counts as absent and stays silent; only a present value of the wrong type is
    // logged.
    if (it == table.end() || it->second.IsNil()) return nullptr;
    const T* value = it->second.As<T>();
    if (value == nullptr) {
        Debug::LogError(Format("Property '{0}' holds a {1} where a {2} belongs; read as its default", key,
                               net::ValueTypeName(it->second.Type()), expected));
    }
    // Points into the table, so callers copy the value before the table can change.
    return value;
}

}  // namespace

int PropertyValues::Int(const net::ValueTable& table, std::string_view key, int defaultValue) {
    const int32_t* v = Typed<int32_t>(table, key, "int");
    return v ? *v : defaultValue;
}

float PropertyValues::Float(const net::ValueTable& table, std::string_view key, float defaultValue) {
    const float* v = Typed<float>(table, key, "float");
    return v ? *v : defaultValue;
}

bool PropertyValues::Bool(const net::ValueTable& table, std::string_view key, bool defaultValue) {
    const bool* v = Typed<bool>(table, key, "bool");
    return v ? *v : defaultValue;
}

std::optional<std::string> PropertyValues::String(const net::ValueTable& table, std::string_view key) {
    const std::string* v = Typed<std::string>(table, key, "string");
    if (v == nullptr) return std::nullopt;
    return *v;
}

}  // namespace kora
