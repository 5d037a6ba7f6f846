#pragma once
// A checked view of one encoded message that builds no values: its code and where each parameter's bytes
// lie. The relay path reads what it routes by and forwards the rest as received. Scan accepts only what
// DecodeMessage accepts; it may refuse more (large tables, unusual integer forms), and the caller then takes
// the full decoder, which also names what is wrong with bad input.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/codec.h"

namespace kora::net {

class MessageScan {
  public:
    // False when the bytes are not a message the fast path can vouch for.
    bool Scan(std::span<const uint8_t> bytes, const CodecLimits& limits);

    uint8_t code() const { return code_; }
    bool Has(uint8_t key) const { return at_[key] != 0; }
    // The encoded value of a parameter (empty when absent).
    std::span<const uint8_t> Raw(uint8_t key) const;

    // Typed reads; nullopt when absent or of another type.
    std::optional<int32_t> Int(uint8_t key) const;
    std::optional<uint8_t> Byte(uint8_t key) const;
    std::optional<std::string_view> String(uint8_t key) const;
    bool IsArray(uint8_t key) const;
    // The ints of an int array parameter, at most out.size() of them; nullopt when absent, of another type or
    // longer.
    std::optional<size_t> Ints(uint8_t key, std::span<int32_t> out) const;

  private:
    struct Span {
        uint32_t begin = 0;
        uint32_t end = 0;
        uint8_t key = 0;
    };
    bool Skip(size_t& at, size_t depth);
    bool Need(size_t at, size_t n) const { return n <= bytes_.size() - at; }
    bool ReadLength(size_t& at, size_t width, uint32_t& out);

    std::span<const uint8_t> bytes_;
    const CodecLimits* limits_ = nullptr;
    uint8_t code_ = 0;
    std::array<uint16_t, 256> at_{};  // 1 + index into params_, 0 when absent
    std::array<Span, 256> params_{};
    size_t count_ = 0;
};

// Appends msgpack forms to a byte buffer, for messages assembled from scanned parts.
void AppendInt(std::vector<uint8_t>& out, int32_t v);
void AppendDouble(std::vector<uint8_t>& out, double v);
void AppendMapHeader(std::vector<uint8_t>& out, size_t entries);

}  // namespace kora::net
