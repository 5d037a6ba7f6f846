/*
 * Turns numbers and composite format strings into text without using the locale for digits, points
 * or group separators. A number first becomes a Decimal, a digit string with a decimal scale, and
 * all rounding, padding and grouping then works on those digits rather than on binary floating
 * point. AppendNumber chooses between the one-letter standard formats and custom patterns, and
 * both the single-value functions and TryFormat go through it. A specifier that does not apply is
 * reported by a false result: TryFormat then copies the item unchanged, while FormatSingle falls
 * back to the general format.
 */
#include "platform/engine/string_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kora {
namespace {

// Widest fixed text of a finite double: 309 integer digits, the point, 1074 fraction digits.
constexpr size_t kFixedBufferSize = 1500;
// Limits on numbers written in format strings, so a bad text cannot ask for huge allocations.
constexpr int kMaxAlignment = 10000;
// A larger precision, as in "F100", makes the specifier fail; it is not clamped.
constexpr int kMaxPrecision = 99;

// An exact decimal number: value = 0.d1 d2 d3 ... x 10^scale. `digits` has no leading or trailing zeros;
// empty digits mean zero. `scale` is the number of digits before the decimal point (may be <= 0).
struct Decimal {
    // Kept even when the digits are empty, so a negative zero or a value rounded to zero still
    // carries it; AppendSign decides whether it shows.
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
};

// Builds a Decimal from plain "123.456" text (no sign, no exponent).
Decimal DecimalFromFixedText(std::string_view text, bool negative) {
    Decimal d;
    d.negative = negative;
    size_t point = text.find('.');
    size_t int_len = point == std::string_view::npos ? text.size() : point;
    d.scale = static_cast<int>(int_len);
    for (char c : text) {
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    }
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    // Each leading zero removed moves the first digit one place right of where it was counted.
    // "0.05" starts as digits "005" with scale 1 and ends as "5" with scale -1, which is 0.5 x
    // 10^-1.
    d.scale -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Zero has one form, with scale 0, so later code need not deal with a leftover scale.
    if (d.digits.empty()) d.scale = 0;
    return d;
}

Decimal DecimalFromUnsigned(uint64_t magnitude, bool negative) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    return DecimalFromFixedText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), negative);
}

Decimal DecimalFromSigned(int64_t v) {
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and -v would
    // overflow.
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return DecimalFromUnsigned(magnitude, v < 0);
}

// The exact decimal expansion of a finite double. A binary fraction with k fraction bits has exactly k
// decimal fraction digits, so fixed text with that precision involves no rounding at all.
Decimal DecimalExact(double v) {
    double a = std::fabs(v);
    bool negative = std::signbit(v);
    if (a == 0.0) return Decimal{negative, {}, 0};
    int exp = 0;
    double m = std::frexp(a, &exp);  // a = m * 2^exp, m in [0.5, 1)
    // Scaled to a 53-bit integer so that its trailing zero bits can be counted. For 0.75 this is 3
    // x 2^51 and exp goes from 0 to -53 and then to -2, so two fraction digits are exact. A result
    // of zero or more means a whole number.
    auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
    exp -= 53;
    exp += std::countr_zero(mantissa);
    int frac_digits = exp < 0 ? -exp : 0;
    std::array<char, kFixedBufferSize> buf;
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, frac_digits);
    if (res.ec != std::errc()) return Decimal{negative, {}, 0};
    return DecimalFromFixedText(std::string_view(buf.data(), static_cast<size_t>(res.ptr - buf.data())),
                                negative);
}

// The shortest decimal that reads back to the same value (per the value's own type).
template <typename T>
Decimal DecimalShortest(T v) {
    // The type must stay T up to to_chars: 0.1f is "0.1" as a float, but as a double the same
    // value needs "0.10000000149011612".
    T a = std::fabs(v);
    bool negative = std::signbit(v);
    if (a == T(0)) return Decimal{negative, {}, 0};
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    size_t e = text.find('e');
    Decimal d = DecimalFromFixedText(text.substr(0, e), negative);
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so only a plus is skipped. 150 prints as
    // "1.5e+02": digits "15" with scale 1, and exponent 2 brings the scale to 3.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // DecimalFromFixedText saw "d.ddd": scale 1 for a non-zero leading digit.
    d.scale += exponent;
    return d;
}

// Rounds to `keep` significant digits, half away from zero (the digits are exact, so a cut digit of 5 or
// more means at least half a unit).
void RoundDigits(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The cut lies more than one place above the first digit, so the value is below a tenth of the
    // last kept unit and rounds to zero. 0.004 to one fraction digit has scale -2, hence keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry turns nines into zeros. If it runs off the front, a new leading 1 is added:
        // 9.99 kept to two digits goes from "99" to "00", then "100" with scale 2, and trims to
        // "1", which is 10. With keep 0 the loop is skipped, so 0.5 becomes 1.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.scale;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
}

// Rounds to `frac` digits after the decimal point.
void RoundFraction(Decimal& d, int frac) {
    if (d.IsZero()) return;
    // The digits to keep are those before the point plus the wanted fraction: 123.456 has scale 3,
    // so two fraction digits keep five and give 123.46. A value below 0.1 has a negative scale,
    // which reduces the count.
    RoundDigits(d, d.scale + frac);
}

// Positions outside the stored digits read as zero. The padding on both sides of the number relies
// on this, since neither leading nor trailing zeros are stored.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)]
                                                                   : '0';
}

void AppendSign(const Decimal& d, std::string& out) {
    // Meant to be called after rounding: -0.001 with two fraction digits has no digits left by
    // then and prints "0.00" without a minus.
    if (d.negative && !d.IsZero()) out.push_back('-');
}

// Integer digits (at least `min_digits`, "0" padded) with optional "," groups of three.
void AppendInteger(const Decimal& d, int min_digits, bool group, std::string& out) {
    // Padding comes from negative positions: 5 with three digits reads positions -2, -1 and 0 and
    // prints "005".
    int count = std::max(d.scale, min_digits);
    for (int i = 0; i < count; ++i) {
        out.push_back(DigitAt(d, d.scale - count + i));
        // Counted from the right, so the separators fall after the 1 and the 4 in 1,234,567.
        // Padding zeros are grouped like any other digit.
        int left = count - 1 - i;
        if (group && left > 0 && left % 3 == 0) out.push_back(',');
    }
}

void AppendFraction(const Decimal& d, int frac, std::string& out) {
    if (frac <= 0) return;
    out.push_back('.');
    for (int i = 0; i < frac; ++i)
        out.push_back(DigitAt(d, d.scale + i));
}

// Takes its own copy because rounding changes the digits. At least one integer digit is printed,
// so 0.5 gives "0.50" and not ".50".
void AppendFixed(Decimal d, int frac, bool group, std::string& out) {
    RoundFraction(d, frac);
    AppendSign(d, out);
    AppendInteger(d, 1, group, out);
    AppendFraction(d, frac, out);
}

// d.ddddE+XX with at least `exp_digits` exponent digits; the digits are already rounded.
void AppendScientific(const Decimal& d, int frac, bool trim, char e, int exp_digits, std::string& out) {
    AppendSign(d, out);
    out.push_back(DigitAt(d, 0));
    // With trim, just the digits that exist are shown; otherwise exactly `frac` digits, filled up
    // with zeros.
    int shown = trim ? std::max(0, static_cast<int>(d.digits.size()) - 1) : frac;
    if (shown > 0) {
        out.push_back('.');
        for (int i = 1; i <= shown; ++i)
            out.push_back(DigitAt(d, i));
    }
    // One digit stands before the point here but none in a Decimal, hence the difference of one:
    // 1234.5 has scale 4 and exponent 3.
    int exponent = d.IsZero() ? 0 : d.scale - 1;
    out.push_back(e);
    out.push_back(exponent < 0 ? '-' : '+');
    std::string exp_text = std::to_string(std::abs(exponent));
    if (static_cast<int>(exp_text.size()) < exp_digits)
        out.append(static_cast<size_t>(exp_digits) - exp_text.size(), '0');
    out += exp_text;
}

// General format: fixed notation unless the decimal exponent is below -5 or the integer digits exceed
// `max_digits`; trailing zeros are never shown.
void AppendGeneral(const Decimal& d, int max_digits, char e, std::string& out) {
    int digit_pos = d.scale;
    // By these limits 0.0001, with scale -3, stays fixed, and 0.00001, with scale -4, prints as
    // 1E-05. Zero is always fixed.
    if (!d.IsZero() && (digit_pos > max_digits || digit_pos < -3)) {
        AppendScientific(d, 0, true, e, 2, out);
        return;
    }
    AppendSign(d, out);
    AppendInteger(d, 1, false, out);
    // Just enough fraction digits to show what is stored: "12345" with scale 3 needs two. 1200 is
    // stored as "12" with scale 4 and needs none; AppendInteger supplies its zeros.
    int frac = std::max(0, static_cast<int>(d.digits.size()) - d.scale);
    AppendFraction(d, frac, out);
}

enum class NumKind { Signed, Unsigned, Float, Double };

// A numeric argument: its kind and raw value, from which each specifier derives the decimal it needs.
struct Number {
    // Tells which one of i, u and f holds the value; the others stay zero.
    NumKind kind;
    int64_t i = 0;
    uint64_t u = 0;
    double f = 0;  // float values are held exactly as double

    bool IsInteger() const { return kind == NumKind::Signed || kind == NumKind::Unsigned; }
    // Every digit of the value, for formats that round. Rounding the shortest form instead would
    // round twice: the double written 2.675 lies slightly below that, so two fraction digits give
    // 2.67.
    Decimal Exact() const {
        switch (kind) {
            case NumKind::Signed:
                return DecimalFromSigned(i);
            case NumKind::Unsigned:
                return DecimalFromUnsigned(u, false);
            default:
                return DecimalExact(f);
        }
    }
    Decimal Shortest() const {
        switch (kind) {
            case NumKind::Float:
                // The cast back loses nothing, because the value came from a float, and it selects
                // the float version of the shortest search.
                return DecimalShortest(static_cast<float>(f));
            case NumKind::Double:
                return DecimalShortest(f);
            default:
                return Exact();
        }
    }
};

// Succeeds with -1 for an absent precision, so each specifier can apply its own default. Checking
// the limit after every digit also keeps the int from overflowing on a long run of digits.
bool ParsePrecision(std::string_view text, int& precision) {
    precision = -1;
    if (text.empty()) return true;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > kMaxPrecision) return false;
    }
    precision = value;
    return true;
}

bool AppendHex(const Number& n, int precision, bool lower, std::string& out) {
    uint64_t bits = n.u;
    if (n.kind == NumKind::Signed) {
        // Negative values print as two's complement of the narrowest of 32 and 64 bits that holds them.
        bits = n.i < 0 && n.i >= std::numeric_limits<int32_t>::min()
                   ? static_cast<uint32_t>(static_cast<int32_t>(n.i))
                   : static_cast<uint64_t>(n.i);
    }
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, bits, 16);
    size_t len = static_cast<size_t>(res.ptr - buf);
    // Precision is a minimum length and never cuts digits: 255 with "X4" gives 00FF.
    if (precision > static_cast<int>(len)) out.append(static_cast<size_t>(precision) - len, '0');
    for (size_t k = 0; k < len; ++k) {
        char c = buf[k];
        out.push_back(lower ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return true;
}

// A false result comes before anything is appended, so `out` is still as the caller passed it.
bool AppendStandard(const Number& n, char letter, int precision, std::string& out) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    switch (upper) {
        case 'F':
            AppendFixed(n.Exact(), precision < 0 ? 2 : precision, false, out);
            return true;
        case 'N':
            AppendFixed(n.Exact(), precision < 0 ? 2 : precision, true, out);
            return true;
        case 'P': {
            Decimal d = n.Exact();
            // Multiplies by 100 by moving the point, which keeps the digits exact: 0.256 prints as
            // "25.60 %". Zero is left out so that its scale stays 0.
            if (!d.IsZero()) d.scale += 2;
            AppendFixed(std::move(d), precision < 0 ? 2 : precision, true, out);
            out += " %";
            return true;
        }
        case 'D': {
            if (!n.IsInteger()) return false;
            Decimal d = n.Exact();
            AppendSign(d, out);
            // For this specifier the precision is a minimum digit count, so -5 with "D3" gives
            // -005; the sign is not counted.
            AppendInteger(d, std::max(1, precision), false, out);
            return true;
        }
        case 'X':
            if (!n.IsInteger()) return false;
            return AppendHex(n, precision, letter == 'x', out);
        case 'E': {
            int frac = precision < 0 ? 6 : precision;
            Decimal d = n.Exact();
            // One more than the fraction, for the digit before the point: 1234.5 with "E2" keeps
            // three digits and prints 1.23E+003.
            RoundDigits(d, frac + 1);
            AppendScientific(d, frac, false, letter, 3, out);
            return true;
        }
        case 'G':
        case 'R': {
            char e = letter == 'g' || letter == 'r' ? 'e' : 'E';
            // Only an explicit, non-zero G precision rounds. G alone, G0 and R, whose precision is
            // ignored, take the shortest text that reads back to the same value.
            if (upper == 'G' && precision > 0) {
                Decimal d = n.Exact();
                RoundDigits(d, precision);
                AppendGeneral(d, precision, e, out);
                return true;
            }
            Decimal d = n.Shortest();
            // Sets how large a number may get before it turns scientific: the float 1e7 has 8
            // integer digits against a limit of 7 and prints 1E+07. An integer has at most 20
            // digits, so it never does. Taking the larger of this and the digit count keeps a
            // longer shortest form from switching too early.
            int round_trip = n.kind == NumKind::Float ? 7 : n.kind == NumKind::Double ? 15 : 20;
            AppendGeneral(d, std::max(static_cast<int>(d.digits.size()), round_trip), e, out);
            return true;
        }
        default:
            return false;
    }
}

// Custom pattern: 0 (forced digit), # (optional digit), . (decimal point), , (groups between integer
// placeholders; scales by 1000 right before the point or the end), % (x100), \x and quoted literals,
// up to three sections "positive;negative;zero".
struct CustomLayout {
    // Placeholder counts on each side of the point and the least digits to print there. min_int
    // counts from the first 0 to the point, so "#0#" gives 2; min_frac counts up to the last 0, so
    // "0.0#" gives 1.
    int int_places = 0;
    int min_int = 0;
    int frac_places = 0;
    int min_frac = 0;
    bool group = false;
    // Powers of ten to add to the value's scale: 2 for a percent sign, -3 for a scaling comma.
    int scale_shift = 0;
};

// Chooses by the value before scaling and rounding. An empty or absent section falls back to the
// first one. Only the first two semicolons outside quotes and escapes split the text; anything
// later belongs to the third section.
std::string_view PickSection(std::string_view spec, const Decimal& d, bool& drop_sign) {
    std::string_view sections[3];
    int count = 0;
    size_t start = 0;
    char quote = 0;
    for (size_t k = 0; k < spec.size() && count < 2; ++k) {
        char c = spec[k];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++k;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections[count++] = spec.substr(start, k - start);
            start = k + 1;
        }
    }
    sections[count++] = spec.substr(std::min(start, spec.size()));
    drop_sign = false;
    if (d.IsZero() && count == 3 && !sections[2].empty()) return sections[2];
    if (d.negative && count >= 2 && !sections[1].empty()) {
        // The negative section brings its own marking, as in "0;(0)" where -5 prints "(5)", so a
        // minus would be one too many. A negative value that falls back to the first section keeps
        // its sign.
        drop_sign = true;
        return sections[1];
    }
    return sections[0];
}

// Counts the placeholders before anything is printed, because the first one must already know how
// many follow. Quotes, escapes and the point have to be read here just as in the printing loop of
// AppendCustom, or the digits would land on the wrong placeholders.
CustomLayout ScanLayout(std::string_view section) {
    CustomLayout layout;
    bool after_point = false;
    int first_zero = -1;
    int pending_commas = 0;
    char quote = 0;
    for (size_t k = 0; k < section.size(); ++k) {
        char c = section[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case '\\':
                ++k;
                break;
            case '\'':
            case '"':
                quote = c;
                break;
            case '0':
            case '#':
                if (after_point) {
                    ++layout.frac_places;
                    if (c == '0') layout.min_frac = layout.frac_places;
                } else {
                    // What a comma means is known only from what follows. Another integer
                    // placeholder makes it a grouping mark, as in "#,##0"; the point or the end of
                    // the section makes it a scaling mark, so 12000000 with "0,," prints 12.
                    if (pending_commas > 0 && layout.int_places > 0) layout.group = true;
                    pending_commas = 0;
                    if (c == '0' && first_zero < 0) first_zero = layout.int_places;
                    ++layout.int_places;
                }
                break;
            case '.':
                if (!after_point) {
                    layout.scale_shift -= 3 * pending_commas;
                    pending_commas = 0;
                    after_point = true;
                }
                break;
            case ',':
                if (!after_point && layout.int_places > 0) ++pending_commas;
                break;
            case '%':
                layout.scale_shift += 2;
                break;
            default:
                break;
        }
    }
    if (!after_point) layout.scale_shift -= 3 * pending_commas;
    layout.min_int = first_zero < 0 ? 0 : layout.int_places - first_zero;
    return layout;
}

void AppendCustom(const Number& n, std::string_view spec, std::string& out) {
    Decimal d = n.Exact();
    bool drop_sign = false;
    std::string_view section = PickSection(spec, d, drop_sign);
    CustomLayout layout = ScanLayout(section);
    if (!d.IsZero()) d.scale += layout.scale_shift;
    // Rounded after the shift, so the places count in the number as printed: 0.256 with "0%"
    // becomes 25.6 and then 26%.
    RoundFraction(d, layout.frac_places);
    if (drop_sign) d.negative = false;

    // Integer digits to print (at least min_int, zero padded) and fraction digits (trailing zeros trimmed
    // down to min_frac).
    int int_count = std::max(d.scale, layout.min_int);
    // The integer count may be zero when the pattern has no 0 before the point: 0.5 with "#.##"
    // prints ".5".
    std::string frac;
    for (int i = 0; i < layout.frac_places; ++i)
        frac.push_back(DigitAt(d, d.scale + i));
    while (static_cast<int>(frac.size()) > layout.min_frac && frac.back() == '0')
        frac.pop_back();

    AppendSign(d, out);
    int int_seen = 0;
    size_t frac_seen = 0;
    bool after_point = false;
    auto emit_digit = [&](int index) {  // index into the int_count printed integer digits
        // The position counts back from the point, so digits beyond the stored ones, on either
        // side, come out as zeros.
        out.push_back(DigitAt(d, d.scale - int_count + index));
        int left = int_count - 1 - index;
        if (layout.group && left > 0 && left % 3 == 0) out.push_back(',');
    };
    char quote = 0;
    for (size_t k = 0; k < section.size(); ++k) {
        char c = section[k];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                out.push_back(c);
            }
            continue;
        }
        switch (c) {
            case '\\':
                if (k + 1 < section.size()) out.push_back(section[++k]);
                break;
            case '\'':
            case '"':
                quote = c;
                break;
            case '0':
            case '#':
                if (after_point) {
                    // The counter advances even when trimmed digits leave nothing to print, so
                    // each placeholder keeps its own digit position.
                    if (frac_seen < frac.size()) out.push_back(frac[frac_seen]);
                    ++frac_seen;
                } else {
                    int from_right = layout.int_places - int_seen;  // 1 for the last integer placeholder
                    // Digits that outnumber the placeholders all go before the first one, so none
                    // is lost: 12345 with "0-00" prints 123-45.
                    if (int_seen == 0) {
                        for (int i = 0; i < int_count - from_right; ++i)
                            emit_digit(i);
                    }
                    int index = int_count - from_right;
                    // A negative index means the number is shorter than the pattern and this
                    // placeholder prints nothing: 5 with "##0" skips the first two.
                    if (index >= 0) emit_digit(index);
                    ++int_seen;
                }
                break;
            case '.':
                if (!after_point) {
                    after_point = true;
                    if (layout.int_places == 0) {  // no integer placeholders: the digits go before the point
                        for (int i = 0; i < int_count; ++i)
                            emit_digit(i);
                    }
                    // The point is dropped together with the last fraction digit: 5 with "0.##"
                    // prints "5".
                    if (!frac.empty()) out.push_back('.');
                } else {
                    out.push_back(c);
                }
                break;
            // Never printed as it stands; ScanLayout has already turned it into grouping or
            // scaling, and emit_digit writes the separators.
            case ',':
                break;
            default:
                out.push_back(c);
                break;
        }
    }
}

// One letter followed by nothing but digits. An unknown letter such as "Q2" thus counts as
// standard and fails, whereas "abc" is a custom pattern and is printed as literal text.
bool IsStandardSpec(std::string_view spec) {
    if (spec.empty()) return false;
    if (!std::isalpha(static_cast<unsigned char>(spec[0]))) return false;
    for (size_t k = 1; k < spec.size(); ++k) {
        if (spec[k] < '0' || spec[k] > '9') return false;
    }
    return true;
}

bool AppendNumber(const Number& n, std::string_view spec, std::string& out) {
    // Handled first because DecimalExact and DecimalShortest need finite values. The specifier is
    // ignored, even an invalid one.
    if (!n.IsInteger() && !std::isfinite(n.f)) {
        out += std::isnan(n.f) ? "NaN" : (n.f < 0 ? "-Infinity" : "Infinity");
        return true;
    }
    if (spec.empty()) return AppendStandard(n, 'G', -1, out);
    if (IsStandardSpec(spec)) {
        int precision = -1;
        if (!ParsePrecision(spec.substr(1), precision)) return false;
        return AppendStandard(n, spec[0], precision, out);
    }
    AppendCustom(n, spec, out);
    return true;
}

// Text of one argument; false when the specifier does not apply (the caller copies the item unchanged).
bool AppendArg(const FormatArg& arg, std::string_view spec, std::string& out) {
    const auto& v = arg.value();
    if (const auto* p = std::get_if<int64_t>(&v))
        return AppendNumber(Number{NumKind::Signed, *p, 0, 0}, spec, out);
    if (const auto* p = std::get_if<uint64_t>(&v))
        return AppendNumber(Number{NumKind::Unsigned, 0, *p, 0}, spec, out);
    if (const auto* p = std::get_if<double>(&v))
        return AppendNumber(Number{NumKind::Double, 0, 0, *p}, spec, out);
    if (const auto* p = std::get_if<float>(&v))
        return AppendNumber(Number{NumKind::Float, 0, 0, *p}, spec, out);
    // Booleans and text ignore the specifier, so only numbers can make this function fail.
    if (const auto* p = std::get_if<bool>(&v)) {
        out += *p ? "True" : "False";
        return true;
    }
    if (const auto* p = std::get_if<std::string_view>(&v)) {
        out += *p;
        return true;
    }
    out += std::get<std::string>(v);
    return true;
}

// Width in characters: UTF-8 continuation bytes do not count.
int TextWidth(std::string_view text) {
    int width = 0;
    for (char c : text) {
        // "é" takes two bytes in UTF-8, and the second has the top bits 10, so it counts once.
        // Without this, padded columns with accented text would come out too narrow.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
    return width;
}

// Moves `pos` past the digits and fails if there are none. The limit is tested after every digit,
// so the value stops growing long before an int could overflow.
bool ParseInt(std::string_view text, size_t& pos, int limit, int& value) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > limit) return false;
        ++pos;
    }
    return pos > start;
}

void SkipSpaces(std::string_view text, size_t& pos) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
}

// `spec` is a view into the format string and is valid only as long as that text. A positive
// alignment pads on the left, a negative one on the right, and 0 does not pad.
struct Item {
    int index = 0;
    int alignment = 0;
    std::string_view spec;
};

// Parses "{index[,alignment][:format]}" starting at the '{'; `end` receives the position after the '}'.
bool ParseItem(std::string_view fmt, size_t open, Item& item, size_t& end) {
    size_t pos = open + 1;
    if (!ParseInt(fmt, pos, 1000000, item.index)) return false;
    SkipSpaces(fmt, pos);
    if (pos < fmt.size() && fmt[pos] == ',') {
        ++pos;
        SkipSpaces(fmt, pos);
        bool left = pos < fmt.size() && fmt[pos] == '-';
        if (left) ++pos;
        if (!ParseInt(fmt, pos, kMaxAlignment, item.alignment)) return false;
        if (left) item.alignment = -item.alignment;
        SkipSpaces(fmt, pos);
    }
    if (pos < fmt.size() && fmt[pos] == ':') {
        size_t close = fmt.find_first_of("{}", pos + 1);
        // A brace cannot be part of a specifier: an opening one rejects the item, and the first
        // closing one ends it.
        if (close == std::string_view::npos || fmt[close] == '{') return false;
        item.spec = fmt.substr(pos + 1, close - pos - 1);
        pos = close;
    }
    if (pos >= fmt.size() || fmt[pos] != '}') return false;
    end = pos + 1;
    return true;
}

}  // namespace

// Keeps going after a bad item, so the output holds as much as could be formatted and the result
// says whether all of it was. `out` is cleared first and must not share storage with `fmt` or the
// text arguments, which are still being read.
bool TryFormat(std::string_view fmt, std::span<const FormatArg> args, std::string& out) {
    out.clear();
    out.reserve(fmt.size() + 16 * args.size());
    bool ok = true;
    size_t pos = 0;
    // Each item is built here first because its width must be known before left padding is
    // written. Reusing the string avoids an allocation per item.
    std::string field;
    while (pos < fmt.size()) {
        size_t special = fmt.find_first_of("{}", pos);
        if (special == std::string_view::npos) {
            out.append(fmt.substr(pos));
            break;
        }
        out.append(fmt.substr(pos, special - pos));
        pos = special;
        if (special + 1 < fmt.size() && fmt[special + 1] == fmt[special]) {  // "{{" or "}}"
            out.push_back(fmt[special]);
            pos += 2;
            continue;
        }
        if (fmt[special] == '}') {  // a lone closing brace
            out.push_back('}');
            ok = false;
            ++pos;
            continue;
        }
        Item item;
        size_t end = 0;
        if (!ParseItem(fmt, special, item, end)) {
            // Copies the bad item up to its closing brace, or the rest of the text if there is
            // none. "{x} {0}" therefore keeps "{x}" and still formats the second item.
            size_t close = fmt.find('}', special + 1);
            size_t stop = close == std::string_view::npos ? fmt.size() : close + 1;
            out.append(fmt.substr(special, stop - special));
            ok = false;
            pos = stop;
            continue;
        }
        field.clear();
        if (item.index >= static_cast<int>(args.size()) ||
            !AppendArg(args[static_cast<size_t>(item.index)], item.spec, field)) {
            out.append(fmt.substr(special, end - special));
            ok = false;
            pos = end;
            continue;
        }
        // The alignment is a minimum width: text that is already wider gives a negative pad and is
        // not cut.
        int pad = std::abs(item.alignment) - TextWidth(field);
        if (pad > 0 && item.alignment > 0) out.append(static_cast<size_t>(pad), ' ');
        out += field;
        if (pad > 0 && item.alignment < 0) out.append(static_cast<size_t>(pad), ' ');
        pos = end;
    }
    return ok;
}

std::string FormatArgs(std::string_view fmt, std::span<const FormatArg> args, bool* ok) {
    std::string out;
    bool result = TryFormat(fmt, args, out);
    if (ok) *ok = result;
    return out;
}

namespace {
// The fallback with an empty specifier cannot fail, so the caller gets readable text even when
// `ok` reports false: 1.5 with "D" gives "1.5". `ok` may be null.
std::string FormatSingle(const Number& n, std::string_view spec, bool* ok) {
    std::string out;
    bool result = AppendNumber(n, spec, out);
    if (!result) {
        out.clear();
        AppendNumber(n, {}, out);
    }
    if (ok) *ok = result;
    return out;
}
}  // namespace

std::string FormatNumber(double value, std::string_view spec, bool* ok) {
    return FormatSingle(Number{NumKind::Double, 0, 0, value}, spec, ok);
}

std::string FormatNumber(float value, std::string_view spec, bool* ok) {
    // Kept as Float, so that the general format looks for the shortest text of the float and not
    // of the wider double.
    return FormatSingle(Number{NumKind::Float, 0, 0, value}, spec, ok);
}

std::string FormatNumber(int64_t value, std::string_view spec, bool* ok) {
    return FormatSingle(Number{NumKind::Signed, value, 0, 0}, spec, ok);
}

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters lie outside a to z and pass
// through, so the text stays valid and keeps its length.
std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace kora
