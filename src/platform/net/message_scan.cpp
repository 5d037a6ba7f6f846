/*
 * Checks a MessagePack message in one pass without building values, and records where each
 * parameter lies so that it can be read straight from the bytes. Scan reads the code and the
 * parameter map, while Skip walks each value, recursing into arrays and tables and applying the
 * codec limits. The readers then look up a key and decode just that value; they lean on the checks
 * made by Scan, so they are for use after it returned true and while the scanned bytes are alive.
 * The Append functions write single MessagePack pieces and share no state with the scan.
 */
#include "platform/net/message_scan.h"

#include <bit>
#include <cstring>
#include <limits>

namespace kora::net {

namespace {

// Tables larger than this are left to the full decoder, whose map finds duplicate keys without a quadratic
// walk.
constexpr size_t kMaxScannedTableEntries = 16;

// MessagePack stores lengths and numbers with the high byte first: 0x01 0x2c gives 1 * 256 + 44 =
// 300. The caller checks that width bytes exist.
uint64_t BigEndian(const uint8_t* p, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

struct Ext {
    int8_t type = 0;
    uint32_t size = 0;
    size_t data = 0;  // offset of the payload
};

// The header of an extension at `at` (the caller checked the first byte is one).
bool ReadExtHeader(std::span<const uint8_t> b, size_t at, Ext& ext) {
    const uint8_t tag = b[at];
    size_t header = 0;
    switch (tag) {
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
            // The five fixed forms carry their size in the tag: 0xd4 gives 1 byte, 0xd6 gives 1 <<
            // 2 = 4 and 0xd8 gives 16.
            ext.size = 1u << (tag - 0xd4);
            header = 1;
            break;
        case 0xc7:
        case 0xc8:
        case 0xc9: {
            const size_t width = size_t{1} << (tag - 0xc7);
            if (b.size() - at < 1 + width) return false;
            ext.size = static_cast<uint32_t>(BigEndian(&b[at + 1], width));
            header = 1 + width;
            break;
        }
        default:
            return false;
    }
    // One more byte is needed for the type. Checking for it first also keeps the subtraction in
    // the return from wrapping below zero.
    if (b.size() - at < header + 1) return false;
    ext.type = static_cast<int8_t>(b[at + header]);
    ext.data = at + header + 1;
    return ext.size <= b.size() - ext.data;
}

bool IsExt(uint8_t tag) {
    return (tag >= 0xd4 && tag <= 0xd8) || (tag >= 0xc7 && tag <= 0xc9);
}

// Where a string at `at` starts and how long it is.
bool ReadStr(std::span<const uint8_t> b, size_t at, size_t& data, uint32_t& size) {
    const uint8_t tag = b[at];
    size_t width = 0;
    if (tag >= 0xa0 && tag <= 0xbf) {
        size = tag & 0x1f;
    } else if (tag >= 0xd9 && tag <= 0xdb) {
        width = size_t{1} << (tag - 0xd9);
        if (b.size() - at < 1 + width) return false;
        size = static_cast<uint32_t>(BigEndian(&b[at + 1], width));
    } else {
        return false;
    }
    data = at + 1 + width;
    return size <= b.size() - data;
}

}  // namespace

bool MessageScan::ReadLength(size_t& at, size_t width, uint32_t& out) {
    if (!Need(at, width)) return false;
    out = static_cast<uint32_t>(BigEndian(&bytes_[at], width));
    at += width;
    return true;
}

// Steps over one value and leaves at just past it, or returns false when the value is cut short,
// over a limit or of a kind not handled here. After false, at has no useful meaning.
bool MessageScan::Skip(size_t& at, size_t depth) {
    if (!Need(at, 1)) return false;
    const CodecLimits& limits = *limits_;
    const uint8_t tag = bytes_[at];
    if (tag <= 0x7f || tag >= 0xe0 || tag == 0xc0 || tag == 0xc2 || tag == 0xc3) {
        ++at;
        return true;
    }
    uint32_t count = 0;
    bool table = false;
    if ((tag >= 0x80 && tag <= 0x9f) || (tag >= 0xdc && tag <= 0xdf)) {
        table = (tag >= 0x80 && tag <= 0x8f) || tag == 0xde || tag == 0xdf;
        ++at;
        if (tag <= 0x9f)
            count = tag & 0x0f;
        else if (!ReadLength(at, (tag == 0xdc || tag == 0xde) ? 2 : 4, count))
            return false;
        // Both checks come before the elements are walked, so neither deep nesting nor a large
        // declared count can drive the recursion. With maxDepth 2, containers at depth 0 and 1
        // pass and one at depth 2 fails.
        if (depth >= limits.maxDepth || count > limits.maxElements) return false;
        if (!table) {
            for (uint32_t i = 0; i < count; ++i)
                if (!Skip(at, depth + 1)) return false;
            return true;
        }
        // False here does not mean the message is malformed, only that this scan does not judge
        // it.
        if (count > kMaxScannedTableEntries) return false;
        std::array<std::string_view, kMaxScannedTableEntries> keys;
        for (uint32_t i = 0; i < count; ++i) {
            size_t data = 0;
            uint32_t size = 0;
            if (!Need(at, 1) || !ReadStr(bytes_, at, data, size)) return false;
            const char* text = reinterpret_cast<const char*>(&bytes_[data]);
            if (size > limits.maxStringBytes || !ValidUtf8(text, size)) return false;
            keys[i] = std::string_view(text, size);
            for (uint32_t k = 0; k < i; ++k)
                if (keys[k] == keys[i]) return false;
            at = data + size;
            if (!Skip(at, depth + 1)) return false;
        }
        return true;
    }
    switch (tag) {
        case 0xca:
        case 0xcb: {
            const size_t width = tag == 0xca ? 4 : 8;
            if (!Need(at, 1 + width)) return false;
            at += 1 + width;
            return true;
        }
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf:
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: {
            // The unsigned tags 0xcc to 0xcf and the signed 0xd0 to 0xd3 both run through widths
            // 1, 2, 4 and 8. For 0xd1, 5 & 3 = 1, so 2 bytes.
            const size_t width = size_t{1} << ((tag - 0xcc) & 3);
            if (!Need(at, 1 + width)) return false;
            const uint64_t raw = BigEndian(&bytes_[at + 1], width);
            at += 1 + width;
            // Integers must fit int32_t, which lets Int narrow them without loss. The one- and
            // two-byte forms and 0xd2 fit by their width.
            if (tag == 0xce || tag == 0xcf)
                return raw <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
            if (tag == 0xd3) {
                const auto v = static_cast<int64_t>(raw);
                return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
            }
            return true;
        }
        case 0xd9:
        case 0xda:
        case 0xdb: {
            size_t data = 0;
            uint32_t size = 0;
            if (!ReadStr(bytes_, at, data, size)) return false;
            if (size > limits.maxStringBytes ||
                !ValidUtf8(reinterpret_cast<const char*>(&bytes_[data]), size))
                return false;
            at = data + size;
            return true;
        }
        default:
            break;
    }
    if (tag >= 0xa0 && tag <= 0xbf) {
        size_t data = 0;
        uint32_t size = 0;
        if (!ReadStr(bytes_, at, data, size) ||
            !ValidUtf8(reinterpret_cast<const char*>(&bytes_[data]), size))
            return false;
        at = data + size;
        return true;
    }
    if (!IsExt(tag)) return false;  // binary values and the unused tag
    Ext ext;
    if (!ReadExtHeader(bytes_, at, ext)) return false;
    bool ok = false;
    switch (static_cast<ExtType>(ext.type)) {
        case ExtType::Byte:
            ok = ext.size == 1;
            break;
        case ExtType::Vector3:
            ok = ext.size == 12;
            break;
        case ExtType::Quaternion:
            ok = ext.size == 16;
            break;
        case ExtType::IntArray:
        case ExtType::FloatArray:
            ok = ext.size % 4 == 0 && ext.size / 4 <= limits.maxElements;
            break;
    }
    at = ext.data + ext.size;
    return ok;
}

bool MessageScan::Scan(std::span<const uint8_t> bytes, const CodecLimits& limits) {
    // Only the slots used by the previous scan are cleared, which keeps reuse cheap; this has to
    // happen before count_ is reset.
    for (size_t i = 0; i < count_; ++i)
        at_[params_[i].key] = 0;
    count_ = 0;
    bytes_ = bytes;
    limits_ = &limits;
    // Three bytes are the least that lets the code below be read in its two-byte form, at offsets
    // 1 and 2. 0x92 is an array of two: the code and the parameter map.
    if (bytes.size() < 3 || bytes.size() > limits.maxMessageBytes || bytes[0] != 0x92) return false;
    size_t at = 1;
    if (bytes[at] <= 0x7f) {
        code_ = bytes[at++];
    } else if (bytes[at] == 0xcc) {
        code_ = bytes[at + 1];
        at += 2;
    } else {
        return false;
    }
    if (!Need(at, 1)) return false;
    const uint8_t tag = bytes[at++];
    uint32_t entries = 0;
    if (tag >= 0x80 && tag <= 0x8f)
        entries = tag & 0x0f;
    else if (tag != 0xde || !ReadLength(at, 2, entries))
        return false;
    if (entries > 255) return false;
    for (uint32_t i = 0; i < entries; ++i) {
        // Keys as one byte each (positive fixint), the form every encoder here writes for codes below 128.
        if (!Need(at, 1) || bytes[at] > 0x7f) return false;
        const uint8_t key = bytes[at++];
        // A repeated key fails the scan. As keys stop at 0x7f, no more than 128 parameters can be
        // recorded.
        if (at_[key] != 0) return false;
        const size_t begin = at;
        if (!Skip(at, 0)) return false;
        params_[count_] = Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(at), key};
        // Stored one-based, so that 0 can mean the key is absent: the first parameter gets 1 and
        // lies in params_[0].
        at_[key] = static_cast<uint16_t>(++count_);
    }
    return at == bytes.size();
}

std::span<const uint8_t> MessageScan::Raw(uint8_t key) const {
    if (at_[key] == 0) return {};
    const Span& s = params_[at_[key] - 1];
    return bytes_.subspan(s.begin, s.end - s.begin);
}

std::optional<int32_t> MessageScan::Int(uint8_t key) const {
    const auto raw = Raw(key);
    if (raw.empty()) return std::nullopt;
    const uint8_t tag = raw[0];
    if (tag <= 0x7f) return tag;
    // 0xe0 to 0xff are -32 to -1 when read as a signed byte.
    if (tag >= 0xe0) return static_cast<int8_t>(tag);
    if (tag < 0xcc || tag > 0xd3) return std::nullopt;
    const size_t width = size_t{1} << ((tag - 0xcc) & 3);
    const uint64_t v = BigEndian(&raw[1], width);
    if (tag <= 0xcf) return static_cast<int32_t>(v);
    // Narrowing to the stored width first restores the sign: 0xd0 0xfe is read as 254 and becomes
    // -2.
    switch (width) {
        case 1:
            return static_cast<int8_t>(v);
        case 2:
            return static_cast<int16_t>(v);
        case 4:
            return static_cast<int32_t>(v);
        default:
            return static_cast<int32_t>(static_cast<int64_t>(v));
    }
}

std::optional<uint8_t> MessageScan::Byte(uint8_t key) const {
    const auto raw = Raw(key);
    if (raw.empty() || !IsExt(raw[0])) return std::nullopt;
    Ext ext;
    if (!ReadExtHeader(raw, 0, ext) || ext.type != static_cast<int8_t>(ExtType::Byte)) return std::nullopt;
    return raw[ext.data];
}

std::optional<std::string_view> MessageScan::String(uint8_t key) const {
    const auto raw = Raw(key);
    size_t data = 0;
    uint32_t size = 0;
    if (raw.empty() || !ReadStr(raw, 0, data, size)) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(&raw[data]), size);
}

bool MessageScan::IsArray(uint8_t key) const {
    const auto raw = Raw(key);
    return !raw.empty() && ((raw[0] >= 0x90 && raw[0] <= 0x9f) || raw[0] == 0xdc || raw[0] == 0xdd);
}

std::optional<size_t> MessageScan::Ints(uint8_t key, std::span<int32_t> out) const {
    const auto raw = Raw(key);
    if (raw.empty() || !IsExt(raw[0])) return std::nullopt;
    Ext ext;
    if (!ReadExtHeader(raw, 0, ext) || ext.type != static_cast<int8_t>(ExtType::IntArray))
        return std::nullopt;
    const size_t n = ext.size / 4;
    // An array too large for out is refused whole rather than cut, and out is left untouched. An
    // empty array gives 0, not nullopt.
    if (n > out.size()) return std::nullopt;
    // Copied as raw bytes, so elements are taken in the machine's own byte order, unlike the
    // big-endian integers elsewhere.
    if (n) std::memcpy(out.data(), &raw[ext.data], ext.size);
    return n;
}

// Writes one byte for -32 to 127 and five otherwise, passing over the two- and three-byte forms:
// -5 gives 0xfb and 200 gives 0xd2 0x00 0x00 0x00 0xc8.
void AppendInt(std::vector<uint8_t>& out, int32_t v) {
    if (v >= 0 && v <= 0x7f) {
        out.push_back(static_cast<uint8_t>(v));
    } else if (v < 0 && v >= -32) {
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
    } else {
        const auto u = static_cast<uint32_t>(v);
        const uint8_t b[5] = {0xd2, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
        out.insert(out.end(), b, b + 5);
    }
}

void AppendDouble(std::vector<uint8_t>& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    out.push_back(0xcb);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (56 - 8 * i)));
}

// Callers append the entries themselves, key then value, as many as announced. 3 gives 0x83; 20
// gives 0xde 0x00 0x14.
void AppendMapHeader(std::vector<uint8_t>& out, size_t entries) {
    if (entries <= 15) {
        out.push_back(static_cast<uint8_t>(0x80 | entries));
        return;
    }
    out.push_back(0xde);
    out.push_back(static_cast<uint8_t>(entries >> 8));
    out.push_back(static_cast<uint8_t>(entries));
}

}  // namespace kora::net
