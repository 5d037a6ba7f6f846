/*
 * Converts Values and Messages to msgpack bytes and back. Writing walks a value recursively and
 * appends to the caller's buffer; types that plain msgpack would not keep apart go out as
 * extensions tagged with an ExtType. Reading has two stages: Parse has the library build an object
 * tree under size limits, then Reader turns the tree into Values with the protocol's own checks.
 * Malformed input comes back as error text in the result. Pack and Reader must change together,
 * since one writes the extension layouts that the other checks.
 */
#include "platform/net/codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <msgpack.hpp>

namespace kora::net {

// Vectors, quaternions and number arrays are copied as raw memory into extension bodies, so they
// take the machine's byte order. Plain floats and doubles are written by shifts and do not depend
// on it.
static_assert(std::endian::native == std::endian::little, "the wire format stores floats little-endian");

namespace {

// msgpack::packer needs a sink with write(const char*, size_t).
struct ByteSink {
    std::vector<uint8_t>& out;
    void write(const char* data, size_t size) { out.insert(out.end(), data, data + size); }
};

using Packer = msgpack::packer<ByteSink>;

}  // namespace

// Takes one sequence per round: the lead byte gives the number of following bytes and narrows the
// range of the second. An empty string is valid. Lead bytes 80 to c1 and f5 to ff match no branch
// and are refused.
bool ValidUtf8(const char* data, size_t size) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xbf;  // allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            // Without these two bounds, E0 80 80 would pass as an overlong form of zero and ED A0
            // 80 as the surrogate D800.
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            // F0 needs a second byte of at least 90 to avoid overlong forms; F4 90 80 80 would be
            // 110000 hex, just past the last code point.
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return false;
        }
        // Keeps the reads below inside the buffer. For a text ending in E2 82, size - i is 2 and
        // extra is 2, so the cut sequence is refused.
        if (size - i <= extra) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        // Starts at 2 because the second byte has already passed its own, tighter range.
        for (size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

void PackExt(Packer& pk, ExtType type, const void* data, size_t size) {
    pk.pack_ext(size, static_cast<int8_t>(type));
    pk.pack_ext_body(static_cast<const char*>(data), size);
}

// msgpack-cxx writes integral floats as integers; the wire keeps the declared type, so floats are written by
// hand (big-endian IEEE 754, as msgpack specifies).
void PackFloat(ByteSink& sink, float f) {
    // For 1.0f the bits are 3f800000 hex, and shifts of 24, 16, 8 and 0 put 3f 80 00 00 after the
    // marker, whatever the machine's byte order.
    uint32_t bits = std::bit_cast<uint32_t>(f);
    char out[5] = {static_cast<char>(0xca)};
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<char>(bits >> (24 - 8 * i));
    sink.write(out, sizeof out);
}

void PackDouble(ByteSink& sink, double d) {
    // Works as PackFloat does, with eight bytes: 1.0 becomes 3f f0 and six zero bytes after the
    // marker.
    uint64_t bits = std::bit_cast<uint64_t>(d);
    char out[9] = {static_cast<char>(0xcb)};
    for (int i = 0; i < 8; ++i)
        out[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    sink.write(out, sizeof out);
}

// The packer and `sink` must feed the same buffer, because floats bypass the packer and still have
// to land in sequence. Each case dereferences As without a test, relying on Type to name the
// stored type. The reader's limits are not applied here, so a value beyond them encodes and is
// refused on decoding.
void Pack(Packer& pk, ByteSink& sink, const Value& v) {
    switch (v.Type()) {
        case ValueType::Nil:
            pk.pack_nil();
            break;
        case ValueType::Bool:
            if (*v.As<bool>())
                pk.pack_true();
            else
                pk.pack_false();
            break;
        case ValueType::Byte:
            // A byte sent as a plain integer would come back as an Int; the extension preserves
            // its type.
            PackExt(pk, ExtType::Byte, v.As<uint8_t>(), 1);
            break;
        case ValueType::Int:
            // The library picks the shortest integer form, so 5 takes one byte. Reader maps the
            // positive and negative forms alike back to Int.
            pk.pack_int32(*v.As<int32_t>());
            break;
        case ValueType::Float:
            PackFloat(sink, *v.As<float>());
            break;
        case ValueType::Double:
            PackDouble(sink, *v.As<double>());
            break;
        case ValueType::String: {
            const auto& s = *v.As<std::string>();
            pk.pack_str(static_cast<uint32_t>(s.size()));
            pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
            break;
        }
        case ValueType::Vector3: {
            const auto& p = *v.As<kora::Vector3>();
            // Copying to an array fixes the component order and the 12-byte size that ReadExt
            // insists on.
            float f[3] = {p.x, p.y, p.z};
            PackExt(pk, ExtType::Vector3, f, sizeof f);
            break;
        }
        case ValueType::Quaternion: {
            const auto& q = *v.As<kora::Quaternion>();
            float f[4] = {q.x, q.y, q.z, q.w};
            PackExt(pk, ExtType::Quaternion, f, sizeof f);
            break;
        }
        case ValueType::IntArray: {
            const auto& a = *v.As<std::vector<int32_t>>();
            // No element count is written: three ints make a 12-byte body, and the reader divides
            // by four.
            PackExt(pk, ExtType::IntArray, a.data(), a.size() * sizeof(int32_t));
            break;
        }
        case ValueType::FloatArray: {
            const auto& a = *v.As<std::vector<float>>();
            PackExt(pk, ExtType::FloatArray, a.data(), a.size() * sizeof(float));
            break;
        }
        case ValueType::Table: {
            const auto& t = *v.As<ValueTable>();
            pk.pack_map(static_cast<uint32_t>(t.size()));
            for (const auto& [key, item] : t) {
                pk.pack_str(static_cast<uint32_t>(key.size()));
                pk.pack_str_body(key.data(), static_cast<uint32_t>(key.size()));
                Pack(pk, sink, item);
            }
            break;
        }
        case ValueType::Array: {
            const auto& a = *v.As<ValueArray>();
            pk.pack_array(static_cast<uint32_t>(a.size()));
            for (const auto& item : a)
                Pack(pk, sink, item);
            break;
        }
    }
}

// Turns a parsed object tree into Values and stops at the first problem, whose text stays in
// `error`. It holds the limits by reference, so they must outlive it.
class Reader {
  public:
    explicit Reader(const CodecLimits& limits) : limits_(limits) {}

    // `depth` is the number of containers around this object within the value. `out` is assigned
    // only on success, so a false return leaves it as it was.
    bool Read(const msgpack::object& o, Value& out, size_t depth) {
        using msgpack::type::object_type;
        switch (o.type) {
            case object_type::NIL:
                out = Value();
                return true;
            case object_type::BOOLEAN:
                out = Value(o.via.boolean);
                return true;
            case object_type::POSITIVE_INTEGER:
                // Int is 32 bits, so 2147483647 passes and 2147483648 is refused instead of
                // wrapping to a negative number.
                if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                    return Fail("integer out of int range");
                out = Value(static_cast<int32_t>(o.via.u64));
                return true;
            case object_type::NEGATIVE_INTEGER:
                if (o.via.i64 < std::numeric_limits<int32_t>::min()) return Fail("integer out of int range");
                out = Value(static_cast<int32_t>(o.via.i64));
                return true;
            case object_type::FLOAT32:
                // The library keeps both float widths in a double; narrowing gives back the float
                // that was sent.
                out = Value(static_cast<float>(o.via.f64));
                return true;
            case object_type::FLOAT64:
                out = Value(o.via.f64);
                return true;
            case object_type::STR:
                if (o.via.str.size > limits_.maxStringBytes) return Fail("string too long");
                if (!ValidUtf8(o.via.str.ptr, o.via.str.size)) return Fail("string is not valid UTF-8");
                out = Value(std::string(o.via.str.ptr, o.via.str.size));
                return true;
            case object_type::BIN:
                return Fail("binary values are not part of the protocol");
            case object_type::EXT:
                return ReadExt(o, out);
            case object_type::ARRAY: {
                // With a maxDepth of 2, containers at depth 0 and 1 are accepted and a third level
                // is refused, which bounds the recursion. Scalars may still sit at depth 2.
                if (depth >= limits_.maxDepth) return Fail("nesting too deep");
                if (o.via.array.size > limits_.maxElements) return Fail("array too long");
                // The length was checked above, so the allocation is bounded. Elements start as
                // default Values and are then read in place.
                ValueArray items(o.via.array.size);
                for (uint32_t i = 0; i < o.via.array.size; ++i)
                    if (!Read(o.via.array.ptr[i], items[i], depth + 1)) return false;
                out = Value(std::move(items));
                return true;
            }
            case object_type::MAP: {
                if (depth >= limits_.maxDepth) return Fail("nesting too deep");
                if (o.via.map.size > limits_.maxElements) return Fail("table too long");
                ValueTable table;
                for (uint32_t i = 0; i < o.via.map.size; ++i) {
                    const auto& kv = o.via.map.ptr[i];
                    if (kv.key.type != object_type::STR) return Fail("table key is not a string");
                    if (kv.key.via.str.size > limits_.maxStringBytes) return Fail("table key too long");
                    if (!ValidUtf8(kv.key.via.str.ptr, kv.key.via.str.size))
                        return Fail("table key is not valid UTF-8");
                    std::string key(kv.key.via.str.ptr, kv.key.via.str.size);
                    Value item;
                    if (!Read(kv.val, item, depth + 1)) return false;
                    // emplace does not overwrite, so a repeated key is detected here and fails the
                    // whole table instead of one entry silently winning.
                    if (!table.emplace(std::move(key), std::move(item)).second)
                        return Fail("duplicate table key");
                }
                out = Value(std::move(table));
                return true;
            }
        }
        return Fail("unknown msgpack type");
    }

    // Returning false lets callers record the reason and leave in a single statement.
    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }

    std::string error;

  private:
    bool ReadExt(const msgpack::object& o, Value& out) {
        // The size covers the body without the type byte, and data() points past that byte, so the
        // checks below compare pure payload sizes.
        const auto size = o.via.ext.size;
        const char* data = o.via.ext.data();
        switch (static_cast<ExtType>(o.via.ext.type())) {
            case ExtType::Byte:
                if (size != 1) return Fail("byte extension has wrong size");
                out = Value(static_cast<uint8_t>(data[0]));
                return true;
            case ExtType::Vector3: {
                if (size != 12) return Fail("Vector3 extension has wrong size");
                float f[3];
                // The body may start at an unaligned address, so it is copied and not read through
                // a float pointer.
                std::memcpy(f, data, sizeof f);
                out = Value(kora::Vector3(f[0], f[1], f[2]));
                return true;
            }
            case ExtType::Quaternion: {
                if (size != 16) return Fail("Quaternion extension has wrong size");
                float f[4];
                std::memcpy(f, data, sizeof f);
                out = Value(kora::Quaternion(f[0], f[1], f[2], f[3]));
                return true;
            }
            case ExtType::IntArray: {
                // A body of 12 bytes gives three ints; one of 10 would leave half an element and
                // is refused.
                if (size % 4 != 0) return Fail("int array extension size is not a multiple of 4");
                if (size / 4 > limits_.maxElements) return Fail("int array too long");
                std::vector<int32_t> a(size / 4);
                // An empty vector may return a null pointer, which memcpy does not allow even for
                // zero bytes.
                if (size) std::memcpy(a.data(), data, size);
                out = Value(std::move(a));
                return true;
            }
            case ExtType::FloatArray: {
                if (size % 4 != 0) return Fail("float array extension size is not a multiple of 4");
                if (size / 4 > limits_.maxElements) return Fail("float array too long");
                std::vector<float> a(size / 4);
                if (size) std::memcpy(a.data(), data, size);
                out = Value(std::move(a));
                return true;
            }
        }
        return Fail("unknown extension type " + std::to_string(static_cast<int>(o.via.ext.type())));
    }

    const CodecLimits& limits_;
};

// Parses exactly one msgpack object covering all of bytes, within the limits.
bool Parse(std::span<const uint8_t> bytes, const CodecLimits& limits, msgpack::object_handle& handle,
           std::string& error) {
    if (bytes.empty()) {
        error = "empty message";
        return false;
    }
    // Checked before the library sees the bytes, so an oversized message costs no parsing.
    if (bytes.size() > limits.maxMessageBytes) {
        error = "message of " + std::to_string(bytes.size()) + " bytes exceeds the limit";
        return false;
    }
    // msgpack counts the extension's type byte in its size.
    const size_t ext = std::max(limits.maxElements * 4, size_t{16}) + 1;
    // These limits stop oversized input during unpacking, before Reader runs. The floor of 16
    // keeps a Quaternion readable when maxElements is below 4. The binary limit of 0 lets only
    // empty binaries through, which Reader then refuses. The 2 extra levels are for a message's
    // outer pair and parameter map, which Reader does not count.
    msgpack::unpack_limit limit(limits.maxElements, limits.maxElements, limits.maxStringBytes, 0, ext,
                                limits.maxDepth + 2);
    try {
        size_t offset = 0;
        // The tree lives in memory owned by the handle, so the caller has to keep the handle until
        // reading is finished.
        handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, nullptr,
                                 nullptr, limit);
        // unpack stops after one object and leaves its end in `offset`; anything beyond that makes
        // the input invalid.
        if (offset != bytes.size()) {
            error = "trailing bytes after the message";
            return false;
        }
    } catch (const msgpack::insufficient_bytes&) {
        // This exception derives from std::exception, so its handler must come first to give the
        // more precise text.
        error = "truncated message";
        return false;
    } catch (const std::exception& e) {
        error = std::string("malformed message: ") + e.what();
        return false;
    } catch (...) {
        error = "malformed message";
        return false;
    }
    return true;
}

}  // namespace

// Appends to `out` without clearing it, so a caller reusing a buffer has to empty it first.
void EncodeValue(const Value& value, std::vector<uint8_t>& out) {
    ByteSink sink{out};
    Packer pk(sink);
    Pack(pk, sink, value);
}

Decoded<Value> DecodeValue(std::span<const uint8_t> bytes, const CodecLimits& limits) {
    Decoded<Value> result;
    msgpack::object_handle handle;
    if (!Parse(bytes, limits, handle, result.error)) return result;
    Reader reader(limits);
    if (!reader.Read(handle.get(), result.value, 0)) result.error = reader.error;
    return result;
}

// Appends the pair [code, {key: value}]. Code 5 with one parameter starts with the bytes 92 05 81.
// Parameter keys must differ, since DecodeMessage refuses a repeated one.
void EncodeMessage(const Message& message, std::vector<uint8_t>& out) {
    ByteSink sink{out};
    Packer pk(sink);
    pk.pack_array(2);
    pk.pack_uint8(message.code);
    pk.pack_map(static_cast<uint32_t>(message.params.size()));
    for (const auto& [key, value] : message.params) {
        pk.pack_uint8(key);
        Pack(pk, sink, value);
    }
}

std::vector<uint8_t> EncodeMessage(const Message& message) {
    std::vector<uint8_t> out;
    EncodeMessage(message, out);
    return out;
}

// Checks the envelope by hand and leaves the parameter values to Reader. On a failure partway, the
// result still holds the code and the parameters read so far, so look at `error` before using the
// value.
Decoded<Message> DecodeMessage(std::span<const uint8_t> bytes, const CodecLimits& limits) {
    using msgpack::type::object_type;
    Decoded<Message> result;
    msgpack::object_handle handle;
    if (!Parse(bytes, limits, handle, result.error)) return result;
    const msgpack::object& root = handle.get();
    if (root.type != object_type::ARRAY || root.via.array.size != 2) {
        result.error = "message is not a [code, parameters] pair";
        return result;
    }
    const msgpack::object& code = root.via.array.ptr[0];
    // The range test comes before the cast below; 256 would otherwise turn into code 0.
    if (code.type != object_type::POSITIVE_INTEGER || code.via.u64 > 255) {
        result.error = "message code is not a byte";
        return result;
    }
    const msgpack::object& params = root.via.array.ptr[1];
    if (params.type != object_type::MAP) {
        result.error = "message parameters are not a map";
        return result;
    }
    result.value.code = static_cast<uint8_t>(code.via.u64);
    // Parse has already capped the map's size, so this count from the wire cannot ask for an
    // unbounded reserve.
    result.value.params.reserve(params.via.map.size);
    Reader reader(limits);
    for (uint32_t i = 0; i < params.via.map.size; ++i) {
        const auto& kv = params.via.map.ptr[i];
        if (kv.key.type != object_type::POSITIVE_INTEGER || kv.key.via.u64 > 255) {
            result.error = "parameter key is not a byte";
            return result;
        }
        const auto key = static_cast<uint8_t>(kv.key.via.u64);
        if (result.value.Find(key)) {
            result.error = "duplicate parameter key " + std::to_string(key);
            return result;
        }
        Value v;
        // Each parameter starts again at depth 0, so the envelope takes nothing from the nesting
        // allowed to a value.
        if (!reader.Read(kv.val, v, 0)) {
            result.error = "parameter " + std::to_string(key) + ": " + reader.error;
            return result;
        }
        result.value.params.emplace_back(key, std::move(v));
    }
    return result;
}

}  // namespace kora::net
