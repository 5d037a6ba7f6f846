/*
 * Checks placeholder formatting, single number formatting and ASCII case conversion against
 * literal expected text. Two parameterised fixtures carry most of the work: rows of FormatCase
 * must succeed with exact output, while rows of BadCase must report failure and still produce
 * text. Each row runs as a test of its own, so a new rule is covered by adding a row to the table
 * it fits. Plain tests then cover the variadic form, the optional error flag and the case
 * functions.
 */
#include "platform/engine/string_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kora {
namespace {

// The position in "args" is the index used in the braces. The C++ type of each literal is part of
// the case: 0.1f prints as "0.1" by default, but F9 shows its float value as "0.100000001".
struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expected;
};

// GoogleTest finds this operator when it prints the parameter of a failing case, which then shows
// the format text and not raw bytes.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << '"' << c.fmt << '"';
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

// Success and text are checked separately, because TryFormat also writes output when it returns
// false.
TEST_P(FormatTable, ProducesInvariantText) {
    const FormatCase& c = GetParam();
    std::string out;
    EXPECT_TRUE(TryFormat(c.fmt, c.args, out));
    EXPECT_EQ(out, c.expected);
}

// Default text of each argument type: floats print their shortest round-trip form.
INSTANTIATE_TEST_SUITE_P(
    DefaultText, FormatTable,
    ::testing::Values(FormatCase{"{0}", {1.5f}, "1.5"}, FormatCase{"{0}", {2.0f}, "2"},
                      FormatCase{"{0}", {0.1f}, "0.1"}, FormatCase{"{0}", {0.1}, "0.1"},
                      FormatCase{"{0}", {1.0 / 3.0}, "0.3333333333333333"},
                      FormatCase{"{0}", {-7.25f}, "-7.25"},
                      FormatCase{"{0}", {123456789012345.0}, "123456789012345"},
                      FormatCase{"{0}", {1e15}, "1E+15"}, FormatCase{"{0}", {1e-5}, "1E-05"},
                      FormatCase{"{0}", {0.0001}, "0.0001"}, FormatCase{"{0}", {1e7f}, "1E+07"},
                      FormatCase{"{0}", {12345678.0f}, "12345678"}, FormatCase{"{0}", {0.0f}, "0"},
                      FormatCase{"{0}", {-0.0}, "0"}, FormatCase{"{0} {1}", {true, false}, "True False"},
                      FormatCase{"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
                      FormatCase{"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
                      FormatCase{"{0}", {std::nan("")}, "NaN"},
                      FormatCase{"{0:F2}", {-std::numeric_limits<float>::infinity()}, "-Infinity"},
                      FormatCase{"{0}{1}{2}{3}", {"a", std::string("b"), std::string_view("c"), 'd'}, "abcd"},
                      FormatCase{"{1} {0} {1}", {1, 2}, "2 1 2"}, FormatCase{"{0:F2}", {"text"}, "text"}));

// Rounding works on the exact binary value; exact ties go away from zero.
INSTANTIATE_TEST_SUITE_P(
    Fixed, FormatTable,
    ::testing::Values(FormatCase{"{0:F2}", {1.005f}, "1.00"}, FormatCase{"{0:F2}", {1.005}, "1.00"},
                      FormatCase{"{0:F0}", {2.5}, "3"}, FormatCase{"{0:F0}", {-2.5}, "-3"},
                      FormatCase{"{0:F0}", {0.5}, "1"}, FormatCase{"{0:F0}", {1.5}, "2"},
                      FormatCase{"{0:F1}", {0.25}, "0.3"}, FormatCase{"{0:F2}", {0.125}, "0.13"},
                      FormatCase{"{0:F2}", {-0.125f}, "-0.13"}, FormatCase{"{0:F}", {3.14159}, "3.14"},
                      FormatCase{"{0:F3}", {5}, "5.000"}, FormatCase{"{0:F0}", {-0.4}, "0"},
                      FormatCase{"{0:F1}", {9.96}, "10.0"}, FormatCase{"{0:F9}", {0.1f}, "0.100000001"},
                      FormatCase{"{0:f1}", {2.45f}, "2.5"},  // 2.45f is 2.4500000476...
                      FormatCase{"{0:F0}", {1e20}, "100000000000000000000"}));

// N groups digits after rounding, so 999.5 gains a digit and a separator as "1,000". D counts
// digits without the sign: -5 with D3 is "-005". X prints a negative int as its 32-bit two's
// complement, so -1 is "FFFFFFFF". P multiplies by 100 first, turning 0.1234 into "12.3 %", and E
// writes at least three exponent digits.
INSTANTIATE_TEST_SUITE_P(
    StandardOthers, FormatTable,
    ::testing::Values(FormatCase{"{0:N0}", {1234567}, "1,234,567"},
                      FormatCase{"{0:N2}", {1234.5}, "1,234.50"}, FormatCase{"{0:N0}", {-1234.5}, "-1,235"},
                      FormatCase{"{0:N0}", {999.5}, "1,000"}, FormatCase{"{0:N1}", {12.0f}, "12.0"},
                      FormatCase{"{0:D2}", {5}, "05"}, FormatCase{"{0:D3}", {-5}, "-005"},
                      FormatCase{"{0:D}", {123u}, "123"}, FormatCase{"{0:X}", {255}, "FF"},
                      FormatCase{"{0:x}", {255}, "ff"}, FormatCase{"{0:X2}", {10}, "0A"},
                      FormatCase{"{0:X4}", {255}, "00FF"}, FormatCase{"{0:X}", {-1}, "FFFFFFFF"},
                      FormatCase{"{0:P0}", {0.5}, "50 %"}, FormatCase{"{0:P1}", {0.1234}, "12.3 %"},
                      FormatCase{"{0:E2}", {12345.678}, "1.23E+004"}, FormatCase{"{0:G}", {2.5f}, "2.5"},
                      FormatCase{"{0:G3}", {3.14159}, "3.14"}));

// A 0 forces a digit and a # drops an insignificant one, so 0 with "#" is empty and 0.456 with
// "#.##" is ".46". A comma after the last digit place divides by 1000: 12345 becomes 12.345 and
// prints "12". Semicolons separate positive, negative and zero sections, and the negative section
// supplies its own sign, hence "(1.5)". The double nearest 2.675 lies just below it, giving
// "2.67". Only the first colon ends the index, so "0:00" prints 7 as "0:07".
INSTANTIATE_TEST_SUITE_P(
    Custom, FormatTable,
    ::testing::Values(FormatCase{"{0:00}", {5}, "05"}, FormatCase{"{0:00}", {-5}, "-05"},
                      FormatCase{"{0:00}", {5.6f}, "06"}, FormatCase{"{0:00}", {123}, "123"},
                      FormatCase{"{0:0}", {2.5}, "3"}, FormatCase{"{0:0.0}", {1.25}, "1.3"},
                      FormatCase{"{0:00.0}", {5.25f}, "05.3"}, FormatCase{"{0:#}", {0}, ""},
                      FormatCase{"{0:#}", {12.5}, "13"}, FormatCase{"{0:#.##}", {1.5}, "1.5"},
                      FormatCase{"{0:#.##}", {0.456}, ".46"}, FormatCase{"{0:#.##}", {2}, "2"},
                      FormatCase{"{0:0.00}", {3}, "3.00"}, FormatCase{"{0:0.00}", {2.675}, "2.67"},
                      FormatCase{"{0:0.00}", {-0.001}, "0.00"},
                      FormatCase{"{0:#,##0}", {1234567}, "1,234,567"},
                      FormatCase{"{0:#,##0.0}", {-1234.56}, "-1,234.6"}, FormatCase{"{0:0%}", {0.25}, "25%"},
                      FormatCase{"{0:0,}", {12345}, "12"}, FormatCase{"{0:0.0;(0.0)}", {-1.5}, "(1.5)"},
                      FormatCase{"{0:0;-0;zero}", {0}, "zero"}, FormatCase{"{0:'x'0\\#}", {5}, "x5#"},
                      FormatCase{"{0:.00}", {1.5}, "1.50"}, FormatCase{"{0:0:00}", {7}, "0:07"}));

// A positive width pads on the left and a negative one on the right; text longer than the width is
// kept whole. Width counts characters and not bytes: the two bytes C3 A9 form one UTF-8 character,
// so width 3 adds two spaces. Doubled braces give one literal brace, and "{{{0}}}" is therefore an
// item between two literals.
INSTANTIATE_TEST_SUITE_P(
    LayoutAndEscapes, FormatTable,
    ::testing::Values(FormatCase{"[{0,5}]", {42}, "[   42]"}, FormatCase{"[{0,-5}]", {42}, "[42   ]"},
                      FormatCase{"[{0,6:F1}]", {3.14159}, "[   3.1]"},
                      FormatCase{"[{0, 2}]", {12345}, "[12345]"},
                      FormatCase{"[{0,3}]", {"\xC3\xA9"}, "[  \xC3\xA9]"}, FormatCase{"{{0}}", {}, "{0}"},
                      FormatCase{"{{{0}}}", {7}, "{7}"}, FormatCase{"no items", {}, "no items"},
                      FormatCase{"Kills: {0} / {1:F1}s", {12, 3.25f}, "Kills: 12 / 3.3s"}));

// Bad items never throw: they are copied unchanged and reported, and the rest of the text is still formatted.
struct BadCase {
    const char* fmt;
    const char* expected;
};

class BadFormat : public ::testing::TestWithParam<BadCase> {};

// The same two arguments serve all rows: index 0 is the integer 1 and index 1 is the double 1.5.
// Rows with {1:D2} or {1:X} fail because those specifiers need an integer, and indexes from 2 up
// are out of range.
TEST_P(BadFormat, CopiesItemAndReportsError) {
    const std::vector<FormatArg> args{1, 1.5};
    std::string out;
    EXPECT_FALSE(TryFormat(GetParam().fmt, args, out));
    EXPECT_EQ(out, GetParam().expected);
}

// Good items beside a bad one are still replaced: "{5} and {0}" gives "{5} and 1". The
// twenty-digit index exceeds 64 bits and must be rejected, not wrapped round to a valid one.
INSTANTIATE_TEST_SUITE_P(
    Items, BadFormat,
    ::testing::Values(BadCase{"{3}", "{3}"}, BadCase{"{5} and {0}", "{5} and 1"}, BadCase{"a {0", "a {0"},
                      BadCase{"a } b {0}", "a } b 1"}, BadCase{"{x} {0}", "{x} 1"}, BadCase{"{-1}", "{-1}"},
                      BadCase{"{}", "{}"}, BadCase{"{1:D2}", "{1:D2}"}, BadCase{"{1:X}", "{1:X}"},
                      BadCase{"{0,99999999}", "{0,99999999}"}, BadCase{"{0:F999}", "{0:F999}"},
                      BadCase{"{0:Q}", "{0:Q}"}, BadCase{"{0:a{b}", "{0:a{b}"},
                      BadCase{"{99999999999999999999}", "{99999999999999999999}"}, BadCase{"{", "{"}));

TEST(Format, VariadicFormMatchesSpanForm) {
    bool ok = false;
    EXPECT_EQ(Format("{0} {1:F1} {2} {3}", 5, 1.5f, "x", std::string("y")), "5 1.5 x y");
    // The item refers to an argument that an empty list cannot supply, so its text is kept and the
    // flag, if passed, turns false.
    EXPECT_EQ(FormatArgs("{0}", {}, &ok), "{0}");
    EXPECT_FALSE(ok);
    // Integer types other than int and int64_t must also convert to an argument without ambiguity;
    // -3, 4 and 2 print side by side as "-342".
    long l = -3;
    unsigned u = 4;
    short s = 2;
    EXPECT_EQ(Format("{0}{1}{2}", l, u, s), "-342");
}

// The error flag is optional. The same variable is used for a success and later for a failure,
// which shows that each call given the flag sets it.
TEST(FormatNumber, SingleValues) {
    bool ok = false;
    EXPECT_EQ(FormatNumber(3.14159, "F2", &ok), "3.14");
    EXPECT_TRUE(ok);
    EXPECT_EQ(FormatNumber(1.005f, "F2"), "1.00");
    EXPECT_EQ(FormatNumber(42, "D5"), "00042");
    EXPECT_EQ(FormatNumber(int64_t{-42}, "00.0"), "-42.0");
    EXPECT_EQ(FormatNumber(0.1f, ""), "0.1");
    // A specifier that does not apply gives the default text and the error flag.
    EXPECT_EQ(FormatNumber(1.5, "D2", &ok), "1.5");
    EXPECT_FALSE(ok);
}

// Bytes outside ASCII pass through untouched, so multi-byte UTF-8 characters stay intact but keep
// their case: C3 A9 is not turned into C3 89, its upper-case form.
TEST(CaseConversion, ChangesAsciiLettersOnly) {
    EXPECT_EQ(ToUpperInvariant("h\xC3\xA9llo w\xC3\xB6rld 42!"), "H\xC3\xA9LLO W\xC3\xB6RLD 42!");
    EXPECT_EQ(ToLowerInvariant("\xC3\x89T\xC3\x89 ABC"), "\xC3\x89t\xC3\x89 abc");
}

}  // namespace
}  // namespace kora
