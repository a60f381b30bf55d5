// "%g" of a float widened to double, without printf: whole numbers and the
// numbers that print in fixed form are worked out exactly in integers; the
// rest goes to to_chars.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "value.h"

namespace fennimarch {
namespace {

// The two digits of each number below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Whole numbers of up to six digits print as plain integers under "%g".
// Digits are written from the end of the first half of `digits`, so that
// a fixed eight-byte copy takes them all (`out` has room to spare).
int FormatWhole(std::int32_t whole, char* out) {
    char digits[16];
    char* const end = digits + 8;
    char* start = end;
    std::uint32_t magnitude = whole < 0 ? static_cast<std::uint32_t>(-whole) : static_cast<std::uint32_t>(whole);
    while (magnitude >= 100) {
        start -= 2;
        std::memcpy(start, kDigitPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        start -= 2;
        std::memcpy(start, kDigitPairs + 2 * magnitude, 2);
    } else {
        *--start = static_cast<char>('0' + magnitude);
    }
    int length = 0;
    if (whole < 0) out[length++] = '-';
    std::memcpy(out + length, start, 8);
    length += static_cast<int>(end - start);
    out[length] = '\0';
    return length;
}

constexpr std::uint64_t kPowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125};

// mantissa * 2^exponent * 10^scale, cut to an integer, and whether printf,
// rounding the exact value to the nearest integer with ties to even, would
// round it up. 0 <= scale <= 11 and mantissa < 2^24 keep the product with
// 5^scale below 2^51.
struct Scaled {
    std::uint64_t whole;
    bool roundsUp;
};

Scaled ScaleExactly(std::uint64_t mantissa, int exponent, int scale) {
    const std::uint64_t product = mantissa * kPowersOfFive[scale];
    const int shift = exponent + scale;
    if (shift >= 0) return {shift < 12 ? product << shift : UINT64_MAX, false};
    const int right = -shift;
    if (right >= 63) return {0, false};  // far below one half
    const std::uint64_t whole = product >> right;
    const std::uint64_t remainder = product & ((std::uint64_t{1} << right) - 1);
    const std::uint64_t half = std::uint64_t{1} << (right - 1);
    return {whole, remainder > half || (remainder == half && (whole & 1) != 0)};
}

// The fixed form of "%g" (six significant digits, trailing zeros and a
// bare point dropped) for a normal float whose decimal exponent after
// rounding lies in -4..5; -1 for every other number.
int FormatFixed(float n, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(n);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    if (biased == 0 || biased == 0xFF) return -1;
    const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
    const int exponent = biased - 150;
    const float magnitude = std::fabs(n);
    if (!(magnitude >= 1e-5f && magnitude < 1e6f)) return -1;
    // The decimal exponent of the exact value: a guess from the binary one
    // (log10 of 2 is about 1233 / 4096), corrected until the value scaled to
    // it has six digits before its point.
    int decimal = ((biased - 127) * 1233) >> 12;
    Scaled scaled{};
    for (int tries = 0;; ++tries) {
        if (tries == 4 || decimal < -6 || decimal > 5) return -1;
        scaled = ScaleExactly(mantissa, exponent, 5 - decimal);
        if (scaled.whole >= 1000000) {
            ++decimal;
        } else if (scaled.whole < 100000) {
            --decimal;
        } else {
            break;
        }
    }
    std::uint32_t digits = static_cast<std::uint32_t>(scaled.whole) + (scaled.roundsUp ? 1 : 0);
    if (digits == 1000000) {  // 999999.5 and up carry into the next exponent
        digits = 100000;
        ++decimal;
    }
    if (decimal < -4 || decimal > 5) return -1;
    // The six digits, and room behind them for fixed-size copies.
    char six[16] = {};
    std::memcpy(six, kDigitPairs + 2 * (digits / 10000), 2);
    std::memcpy(six + 2, kDigitPairs + 2 * (digits / 100 % 100), 2);
    std::memcpy(six + 4, kDigitPairs + 2 * (digits % 100), 2);
    int kept = 6;
    while (six[kept - 1] == '0') --kept;  // six[0] is never 0
    int length = 0;
    if ((bits >> 31) != 0) out[length++] = '-';
    if (decimal < 0) {
        // "0." and the zeros after the point: -decimal - 1 of them.
        std::memcpy(out + length, "0.0000", 6);
        length += 1 - decimal;
        std::memcpy(out + length, six, 8);
        length += kept;
    } else {
        std::memcpy(out + length, six, 8);
        length += decimal + 1;
        if (kept > decimal + 1) {
            out[length++] = '.';
            std::memcpy(out + length, six + decimal + 1, 8);
            length += kept - decimal - 1;
        }
    }
    out[length] = '\0';
    return length;
}

}  // namespace

int FormatNumber(float n, char* out) {
    double wide = n;
    // The range test comes first: converting a larger number, an infinity or
    // NaN to an integer would be undefined.
    if (wide > -1e6 && wide < 1e6 && wide == static_cast<double>(static_cast<std::int32_t>(wide)) &&
        !(wide == 0.0 && std::signbit(wide))) {
        return FormatWhole(static_cast<std::int32_t>(wide), out);
    }
    if (int length = FormatFixed(n, out); length >= 0) return length;
    // "%g" is six significant digits in the C locale; to_chars with that
    // precision gives the same text, infinities and NaN included, without
    // printf's parsing and locale look-ups.
    std::to_chars_result written = std::to_chars(out, out + kNumberTextSize - 1, wide, std::chars_format::general, 6);
    *written.ptr = '\0';
    return static_cast<int>(written.ptr - out);
}

}  // namespace fennimarch
