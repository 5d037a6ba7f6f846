// The relay path's scan: it takes what it must route from the bytes and never vouches for a message the
// full decoder would refuse.

#include "platform/net/message_scan.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/net/protocol.h"

namespace kora::net {
namespace {

// A value nested `levels` arrays deep.
Value Nested(size_t levels) {
    // Nested(2) is [[1]]; the innermost integer is not counted as a level.
    Value v(1);
    for (size_t i = 0; i < levels; ++i)
        v = Value(ValueArray{v});
    return v;
}

// Sample messages shared by the tests below. Order matters: the typed-read checks take index 2 and
// expect the RaiseEvent with three target actors.
std::vector<Message> Valid() {
    std::vector<Message> out;
    out.push_back(
        Message(Code(OpCode::Stream))
            .Set(Key(Param::ViewId), Value(2001))
            .Set(Key(Param::Data), Value(ValueArray{Value(12.5), Value(std::vector<float>(18, 0.5f))})));
    // -70000 does not fit 16 bits and 2147483647 is the largest int32, so wide integers are
    // covered, and the method name holds characters outside ASCII.
    out.push_back(Message(Code(OpCode::Rpc))
                      .Set(Key(Param::ViewId), Value(-70000))
                      .Set(Key(Param::Method), Value("Hit ünd Ärger"))
                      .Set(Key(Param::Target), Value(uint8_t{5}))
                      .Set(Key(Param::ActorNr), Value(2147483647))
                      .Set(Key(Param::Args), Value(ValueArray{Value(kora::Vector3(1, 2, 3)),
                                                              Value(kora::Quaternion(0, 0, 0, 1)), Value(),
                                                              Value(true), Value(-3.5f)})));
    // The repeated and unsorted actor list shows that the scan returns the numbers as sent,
    // neither sorted nor with duplicates removed.
    out.push_back(Message(Code(OpCode::RaiseEvent))
                      .Set(Key(Param::EventCode), Value(uint8_t{199}))
                      .Set(Key(Param::TargetActors), Value(std::vector<int32_t>{3, 1, 3}))
                      .Set(Key(Param::Data), Value(ValueTable{{"a", Value(-1)}, {"b", Value("x")}})));
    // Exactly as deep as the limits allow, and an empty message.
    out.push_back(Message(Code(OpCode::Stream)).Set(Key(Param::Data), Nested(CodecLimits{}.maxDepth)));
    out.push_back(Message(Code(OpCode::LeaveRoom)));
    return out;
}

TEST(MessageScanTest, ReadsWhatItRoutesByAndEachRawValueDecodesToTheDecodersValue) {
    // One scan object serves every message, so each Scan must replace what the previous one left.
    MessageScan scan;
    for (const Message& m : Valid()) {
        const auto bytes = EncodeMessage(m);
        ASSERT_TRUE(scan.Scan(bytes, {})) << static_cast<int>(m.code);
        EXPECT_EQ(scan.code(), m.code);
        for (const auto& [key, value] : m.params) {
            ASSERT_TRUE(scan.Has(key));
            auto raw = DecodeValue(scan.Raw(key));
            ASSERT_TRUE(raw.ok()) << raw.error;
            EXPECT_EQ(raw.value, value) << static_cast<int>(key);
            // As gives null for another type, so a typed read is compared only where the parameter
            // really holds that type.
            if (const auto* i = value.As<int32_t>()) {
                EXPECT_EQ(scan.Int(key), *i);
            }
            if (const auto* b = value.As<uint8_t>()) {
                EXPECT_EQ(scan.Byte(key), *b);
            }
            if (const auto* s = value.As<std::string>()) {
                EXPECT_EQ(scan.String(key), *s);
            }
            // Only a ValueArray counts as an array; the int32 list in TargetActors must answer
            // false.
            EXPECT_EQ(scan.IsArray(key), value.As<ValueArray>() != nullptr);
        }
        EXPECT_FALSE(scan.Has(Key(Param::Sender)));
    }
    // Typed reads refuse other types, and int arrays longer than the room given.
    const auto bytes = EncodeMessage(Valid()[2]);
    ASSERT_TRUE(scan.Scan(bytes, {}));
    // EventCode holds the byte 199. It would fit an int32, but the typed read does not widen it.
    EXPECT_FALSE(scan.Int(Key(Param::EventCode)));
    EXPECT_FALSE(scan.Byte(Key(Param::Data)));
    std::array<int32_t, 3> three{};
    std::array<int32_t, 2> two{};
    EXPECT_EQ(scan.Ints(Key(Param::TargetActors), three), 3u);
    EXPECT_EQ(three, (std::array<int32_t, 3>{3, 1, 3}));
    // Room for two of three numbers gives no result at all rather than the first two.
    EXPECT_FALSE(scan.Ints(Key(Param::TargetActors), two));
}

TEST(MessageScanTest, RefusesWhatTheDecoderRefuses) {
    // [14, {key: value}] around the value bytes given.
    auto wrap = [](std::vector<uint8_t> value, uint8_t key = 21) {
        std::vector<uint8_t> m = {0x92, 14, 0x81, key};
        m.insert(m.end(), value.begin(), value.end());
        return m;
    };
    std::vector<uint8_t> deep;
    // The `<=` makes maxDepth + 1 one-element arrays, one more than the deepest message in
    // Valid().
    for (size_t i = 0; i <= CodecLimits{}.maxDepth; ++i)
        deep.push_back(0x91);
    deep.push_back(0x01);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one rule. For example, 0xce with 80 00 00 00 is 2147483648, one past the
    // largest int32, and 0xa5 announces five string bytes where only one follows.
    const Case cases[] = {
        {"empty", {}},
        {"truncated", {0x92, 14, 0x81, 21, 0xcb, 0, 0}},
        {"trailing byte", {0x92, 14, 0x80, 0x00}},
        {"not a pair", {0x93, 14, 0x80, 0x00}},
        {"int past int32", wrap({0xce, 0x80, 0, 0, 0})},
        {"int64 below int32", wrap({0xd3, 0xff, 0xff, 0xff, 0xfe, 0, 0, 0, 0})},
        {"overlong UTF-8", wrap({0xa2, 0xc0, 0x80})},
        {"surrogate", wrap({0xa3, 0xed, 0xa0, 0x80})},
        {"binary", wrap({0xc4, 0x01, 0x00})},
        {"unused tag", wrap({0xc1})},
        {"unknown extension", wrap({0xd4, 0x09, 0x00})},
        {"Vector3 of wrong size", wrap({0xd6, 0x02, 0, 0, 0, 0})},
        {"int array not a multiple of 4", wrap({0xc7, 0x03, 0x04, 0, 0, 0})},
        {"non-string table key", wrap({0x81, 0x01, 0x01})},
        {"duplicate table key", wrap({0x82, 0xa1, 'a', 0x01, 0xa1, 'a', 0x02})},
        {"duplicate parameter", {0x92, 14, 0x82, 21, 0x01, 21, 0x02}},
        {"too deep", wrap(deep)},
        {"string past its bytes", wrap({0xa5, 'a'})},
        {"extension past its bytes", wrap({0xc9, 0, 0, 0x10, 0, 0x04})},
    };
    MessageScan scan;
    for (const auto& tc : cases) {
        EXPECT_FALSE(scan.Scan(tc.bytes, {})) << tc.what;
        // The decoder must refuse the same bytes, which keeps this list tied to its rules and not
        // just to the scan's.
        EXPECT_FALSE(DecodeMessage(tc.bytes).ok()) << tc.what;
    }
}

TEST(MessageScanTest, NeverVouchesForBytesTheDecoderRefuses) {
    // Mutations of valid messages: whatever the scan accepts decodes, with the same code and parameters.
    std::mt19937 rng(20);
    MessageScan scan;
    size_t accepted = 0;
    for (const Message& m : Valid()) {
        const auto original = EncodeMessage(m);
        for (int round = 0; round < 4000; ++round) {
            auto bytes = original;
            const int edits = 1 + static_cast<int>(rng() % 3);
            // Truncating at position 0 empties the buffer, and the next edit would then take a
            // remainder by zero.
            for (int e = 0; e < edits && !bytes.empty(); ++e) {
                const size_t at = rng() % bytes.size();
                // Three kinds of edit: overwrite a byte, cut everything from `at` on, or insert a
                // byte before `at`.
                switch (rng() % 3) {
                    case 0:
                        bytes[at] = static_cast<uint8_t>(rng());
                        break;
                    case 1:
                        bytes.resize(at);
                        break;
                    default:
                        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                     static_cast<uint8_t>(rng()));
                }
            }
            // The check runs one way: a message refused by the scan is skipped, so a scan stricter
            // than the decoder passes here.
            if (!scan.Scan(bytes, {})) continue;
            ++accepted;
            auto d = DecodeMessage(bytes);
            ASSERT_TRUE(d.ok()) << d.error;
            EXPECT_EQ(d.value.code, scan.code());
            for (const auto& [key, value] : d.value.params) {
                auto raw = DecodeValue(scan.Raw(key));
                ASSERT_TRUE(raw.ok());
                EXPECT_EQ(raw.value, value);
            }
        }
    }
    // Without this, a scan that refused everything would pass the loop without a single
    // comparison.
    EXPECT_GT(accepted, 100u);  // the mutations reached the accepting paths too
}

}  // namespace
}  // namespace kora::net
