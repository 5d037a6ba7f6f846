/*
 * Drives the codec from both ends: values and messages are encoded and decoded back for
 * comparison, while input that breaks a rule is decoded to see it refused. EncodeValue is given no
 * limits, so oversized and badly encoded text can be produced with the encoder itself; duplicate
 * and integer keys are spelled out as raw bytes. The verdict comes from ok() on the decoder's
 * result, and the tests share no state.
 */
#include "platform/net/codec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kora::net {
namespace {

TEST(CodecTest, EveryValueTypeRoundTrips) {
    const Value values[] = {
        Value(),
        Value(true),
        Value(uint8_t{200}),
        Value(int32_t{-5}),
        Value(int32_t{2147483647}),
        Value(1.25f),
        Value(-0.1),
        Value(1.0f),  // integral floats keep their type
        Value(0.0),
        Value(-3.0f),
        Value(std::nan("")),  // equal to itself, so compare-and-set on it works
        Value(std::vector<float>{std::nanf("")}),
        Value("héllo"),
        Value(std::string()),
        Value(kora::Vector3(1, -2, 3.5f)),
        Value(kora::Quaternion(0.5f, 0.5f, 0.5f, 0.5f)),
        Value(std::vector<int32_t>{1, -2, 3}),
        Value(std::vector<int32_t>{}),
        Value(std::vector<float>{0.5f, 2}),
        Value(ValueTable{{"a", Value(1)}, {"b", Value(ValueArray{Value("x"), Value(false)})}}),
        Value(ValueArray{Value(ValueTable{}), Value(uint8_t{1})}),
    };
    for (const auto& v : values) {
        std::vector<uint8_t> bytes;
        EncodeValue(v, bytes);
        auto d = DecodeValue(bytes);
        // Stops the test on a failed decode, since the two checks below read d.value.
        ASSERT_TRUE(d.ok()) << v.ToString() << ": " << d.error;
        EXPECT_EQ(d.value, v) << v.ToString();
        // Checked apart from equality, so a 1.0f that came back as a double or an integer fails
        // here whatever operator== makes of it.
        EXPECT_EQ(d.value.Type(), v.Type()) << v.ToString();
    }
}

TEST(CodecTest, MessagesRoundTrip) {
    Message m(12);
    m.Set(22, Value(int32_t{1001})).Set(23, Value("Fire")).Set(25, Value(ValueArray{Value(1.0f)}));
    auto d = DecodeMessage(EncodeMessage(m));
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value, m);
}

TEST(CodecTest, LimitsAreEnforced) {
    // The bounds are small so that a case can sit exactly on one or a single step past it: 8
    // elements pass and 9 fail, and 17 bytes exceed the 16 allowed for a string or a key.
    CodecLimits limits;
    limits.maxDepth = 3;
    limits.maxElements = 8;
    limits.maxStringBytes = 16;
    limits.maxMessageBytes = 256;
    // Wraps the integer 1 in `depth` arrays. nested(3) is [[[1]]], which fits maxDepth 3, so the
    // scalar in the middle does not count as a level.
    auto nested = [](int depth) {
        Value v(1);
        for (int i = 0; i < depth; ++i)
            v = Value(ValueArray{v});
        return v;
    };
    struct Case {
        const char* what;
        Value value;
        bool ok;
    };
    const Case cases[] = {
        {"depth at the limit", nested(3), true},
        {"too deep", nested(4), false},
        {"elements at the limit", Value(ValueArray(8, Value(1))), true},
        {"too many elements", Value(ValueArray(9, Value(1))), false},
        {"too many ints", Value(std::vector<int32_t>(9, 1)), false},
        {"long string", Value(std::string(17, 'x')), false},
        {"long key", Value(ValueTable{{std::string(17, 'k'), Value(1)}}), false},
        {"big message", Value(std::vector<float>(8, 1.0f)), true},
    };
    for (const auto& tc : cases) {
        std::vector<uint8_t> bytes;
        EncodeValue(tc.value, bytes);
        EXPECT_EQ(DecodeValue(bytes, limits).ok(), tc.ok)
            << tc.what << ": " << DecodeValue(bytes, limits).error;
    }
    // With the string bound raised to 1000, the 300 characters break only maxMessageBytes, which
    // is still 256.
    std::vector<uint8_t> big;
    EncodeValue(Value(std::string(300, 'x')), big);
    limits.maxStringBytes = 1000;
    EXPECT_FALSE(DecodeValue(big, limits).ok());
}

TEST(CodecTest, StringsAndKeysMustBeUtf8) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"ascii", "Harbor", true},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xaf", true},
        {"lone continuation", "a\x80", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"truncated", "\xe2\x82", false},
        {"bad continuation", "\xe2\x28\xa1", false},
    };
    for (const auto& tc : cases) {
        // Each text is tried as a plain value and as a table key, so a check missing from either
        // path shows.
        for (const Value& v : {Value(tc.text), Value(ValueTable{{tc.text, Value(1)}})}) {
            std::vector<uint8_t> bytes;
            EncodeValue(v, bytes);
            EXPECT_EQ(DecodeValue(bytes).ok(), tc.ok) << tc.what;
        }
    }
}

TEST(CodecTest, DuplicateKeysAreRejected) {
    // {"a": 1, "a": 2} and a message with parameter 1 twice.
    const std::vector<uint8_t> table = {0x82, 0xa1, 'a', 0x01, 0xa1, 'a', 0x02};
    EXPECT_FALSE(DecodeValue(table).ok());
    const std::vector<uint8_t> message = {0x92, 0x01, 0x82, 0x01, 0x01, 0x01, 0x02};
    EXPECT_FALSE(DecodeMessage(message).ok());
    // A table with the integer 1 as its key. Message parameters are keyed by integers, as above,
    // but a table value takes only strings.
    const std::vector<uint8_t> intKey = {0x81, 0x01, 0x01};
    EXPECT_FALSE(DecodeValue(intKey).ok());
}

}  // namespace
}  // namespace kora::net
