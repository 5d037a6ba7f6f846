/*
 * Names, compares and prints wire values. Equality first matches the variant's alternatives and
 * then visits the left value with the right one at hand; tables and arrays come back through
 * Value's own operator== for their items. Printing recurses in a similar way, but with a depth
 * limit, so deeply nested values give a shortened text. The text is for reading and does not keep
 * everything needed to rebuild the value.
 */
#include "platform/net/value.h"

#include <cstring>
#include <sstream>

namespace kora::net {

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Nil:
            return "nil";
        case ValueType::Bool:
            return "bool";
        case ValueType::Byte:
            return "byte";
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::Double:
            return "double";
        case ValueType::String:
            return "string";
        case ValueType::Vector3:
            return "Vector3";
        case ValueType::Quaternion:
            return "Quaternion";
        case ValueType::IntArray:
            return "int[]";
        case ValueType::FloatArray:
            return "float[]";
        case ValueType::Table:
            return "table";
        case ValueType::Array:
            return "array";
    }
    // Reached only by a number outside the enum. Without a default case, compilers can warn when a
    // new type has no name here.
    return "?";
}

namespace {

// Equal bit patterns (so a NaN equals itself and compare-and-set on it can succeed), or equal values (so 0
// and -0 agree).
template <typename F>
bool SameBits(F a, F b) {
    // The first test accepts a NaN with the same bits, which == would reject; the second accepts 0
    // and -0, whose bits differ. NaNs with different bits stay unequal.
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

// Compares the visited value with other, which must hold the same alternative; otherwise std::get
// throws. Value::operator== checks this before visiting.
struct EqualVisitor {
    const Value::Storage& other;
    // Nil has no content, so two nils are equal.
    bool operator()(const std::monostate&) const { return true; }
    // The float-based types have their own overloads, which win over the template below, so that
    // each component goes through SameBits.
    bool operator()(const kora::Vector3& v) const {
        const auto& o = std::get<kora::Vector3>(other);
        return SameBits(v.x, o.x) && SameBits(v.y, o.y) && SameBits(v.z, o.z);
    }
    bool operator()(const kora::Quaternion& v) const {
        const auto& o = std::get<kora::Quaternion>(other);
        return SameBits(v.x, o.x) && SameBits(v.y, o.y) && SameBits(v.z, o.z) && SameBits(v.w, o.w);
    }
    bool operator()(float v) const { return SameBits(v, std::get<float>(other)); }
    bool operator()(double v) const { return SameBits(v, std::get<double>(other)); }
    bool operator()(const std::vector<float>& v) const {
        const auto& o = std::get<std::vector<float>>(other);
        // Must come before the loop, which indexes o by the length of v.
        if (v.size() != o.size()) return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (!SameBits(v[i], o[i])) return false;
        return true;
    }
    // Takes the remaining types: bool, integers, strings, int arrays, tables and arrays. The last
    // two compare their items with Value::operator==, so a NaN inside a table still equals itself.
    template <typename T>
    bool operator()(const T& v) const {
        return v == std::get<T>(other);
    }
};

// Appends v to out; depth is 0 for the outermost value and grows by one per table or array.
void Write(std::ostringstream& out, const Value& v, int depth) {
    // Type() is the variant's index cast to ValueType, so the enum and Storage must list their
    // types in the same order. Out of step, As would return null in these cases and be
    // dereferenced.
    switch (v.Type()) {
        case ValueType::Nil:
            out << "nil";
            break;
        case ValueType::Bool:
            out << (*v.As<bool>() ? "true" : "false");
            break;
        case ValueType::Byte:
            // Without the cast a uint8_t would stream as a character. The value 65 prints as 65b,
            // not as A.
            out << static_cast<int>(*v.As<uint8_t>()) << "b";
            break;
        case ValueType::Int:
            out << *v.As<int32_t>();
            break;
        case ValueType::Float:
            // The suffix tells a float from a double: 1.5 prints as 1.5f here and as 1.5 below.
            // Both use the stream's default of six significant digits.
            out << *v.As<float>() << "f";
            break;
        case ValueType::Double:
            out << *v.As<double>();
            break;
        case ValueType::String:
            out << '"' << *v.As<std::string>() << '"';
            break;
        case ValueType::Vector3: {
            auto p = *v.As<kora::Vector3>();
            out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            break;
        }
        case ValueType::Quaternion: {
            auto q = *v.As<kora::Quaternion>();
            out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
            break;
        }
        case ValueType::IntArray: {
            out << "int[";
            const auto& a = *v.As<std::vector<int32_t>>();
            for (size_t i = 0; i < a.size(); ++i)
                out << (i ? "," : "") << a[i];
            out << "]";
            break;
        }
        case ValueType::FloatArray: {
            out << "float[";
            const auto& a = *v.As<std::vector<float>>();
            for (size_t i = 0; i < a.size(); ++i)
                out << (i ? "," : "") << a[i];
            out << "]";
            break;
        }
        case ValueType::Table: {
            out << "{";
            bool first = true;
            for (const auto& [k, item] : *v.As<ValueTable>()) {
                out << (first ? "" : ", ") << k << "=";
                // Items of a container at depth 4 become dots, even plain ones, though table keys
                // still show. Five nested arrays around a 1 print as [[[[[...]]]]].
                if (depth < 4)
                    Write(out, item, depth + 1);
                else
                    out << "...";
                first = false;
            }
            out << "}";
            break;
        }
        case ValueType::Array: {
            out << "[";
            const auto& a = *v.As<ValueArray>();
            for (size_t i = 0; i < a.size(); ++i) {
                out << (i ? ", " : "");
                if (depth < 4)
                    Write(out, a[i], depth + 1);
                else
                    out << "...";
            }
            out << "]";
            break;
        }
    }
}

}  // namespace

bool Value::operator==(const Value& other) const {
    // Values of different types are never equal: int 1 differs from float 1 and from byte 1.
    if (data.index() != other.data.index()) return false;
    return std::visit(EqualVisitor{other.data}, data);
}

std::string Value::ToString() const {
    std::ostringstream out;
    Write(out, *this, 0);
    return out.str();
}

}  // namespace kora::net
