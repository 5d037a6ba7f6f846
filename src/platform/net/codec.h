#pragma once
// msgpack encoding of values and messages. Decoding is strict: sizes, depth, types and trailing bytes are all
// checked, and every failure comes back as an error string, never as an exception.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/message.h"
#include "platform/net/value.h"

namespace kora::net {

// Extension type numbers of the wire format (docs/protocol.md).
enum class ExtType : int8_t { Byte = 1, Vector3 = 2, Quaternion = 3, IntArray = 4, FloatArray = 5 };

struct CodecLimits {
    size_t maxMessageBytes = 64 * 1024;
    size_t maxDepth = 8;        // nesting of arrays and tables inside one value
    size_t maxElements = 4096;  // per array, table or typed array
    size_t maxStringBytes = 16 * 1024;
};

template <typename T>
struct Decoded {
    T value{};
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(const char* data, size_t size);

void EncodeValue(const Value& value, std::vector<uint8_t>& out);
Decoded<Value> DecodeValue(std::span<const uint8_t> bytes, const CodecLimits& limits = {});

// Appends the encoding of the message to out.
void EncodeMessage(const Message& message, std::vector<uint8_t>& out);
std::vector<uint8_t> EncodeMessage(const Message& message);
Decoded<Message> DecodeMessage(std::span<const uint8_t> bytes, const CodecLimits& limits = {});

}  // namespace kora::net
