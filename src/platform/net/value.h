#pragma once
// The values that travel on the wire: a closed set, so that both ends agree on every type.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/math.h"

namespace kora::net {

struct Value;
using ValueArray = std::vector<Value>;
// Tables are keyed by strings and kept sorted, so their encoding is deterministic.
using ValueTable = std::map<std::string, Value>;

enum class ValueType : uint8_t {
    Nil,
    Bool,
    Byte,
    Int,
    Float,
    Double,
    String,
    Vector3,
    Quaternion,
    IntArray,
    FloatArray,
    Table,
    Array,
};

const char* ValueTypeName(ValueType type);

struct Value {
    using Storage =
        std::variant<std::monostate, bool, uint8_t, int32_t, float, double, std::string, kora::Vector3,
                     kora::Quaternion, std::vector<int32_t>, std::vector<float>, ValueTable, ValueArray>;
    Storage data;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data(v) {}
    Value(uint8_t v) : data(v) {}
    Value(int32_t v) : data(v) {}
    Value(float v) : data(v) {}
    Value(double v) : data(v) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(const kora::Vector3& v) : data(v) {}
    Value(const kora::Quaternion& v) : data(v) {}
    Value(std::vector<int32_t> v) : data(std::move(v)) {}
    Value(std::vector<float> v) : data(std::move(v)) {}
    Value(ValueTable v) : data(std::move(v)) {}
    Value(ValueArray v) : data(std::move(v)) {}

    ValueType Type() const { return static_cast<ValueType>(data.index()); }
    bool IsNil() const { return Type() == ValueType::Nil; }

    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(data);
    }
    // Null when the value holds another type.
    template <typename T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
    template <typename T>
    T* As() {
        return std::get_if<T>(&data);
    }

    // Exact comparison (floats bit for bit as stored); what compare-and-set needs.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // Short readable form for logs.
    std::string ToString() const;
};

}  // namespace kora::net
