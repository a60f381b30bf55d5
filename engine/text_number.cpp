// The number at the start of a long text, put shortly: the text-to-number
// conversion reads every digit, which for texts of many MiB takes longer
// than a stop may wait. A double is rounded right from its first 768
// significant digits and whether any later digit is nonzero, so the short
// form keeps 800 of them, then a 1 when a later one is nonzero, and moves
// the point by an exponent instead of by the digits left out.
#include "text_number.h"

#include <cstdint>
#include <string>

#include "text_steps.h"

namespace fennimarch {
namespace {

constexpr std::size_t kKeptDigits = 800;
// Exponents beyond this make every short form overflow or underflow.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The significant digits of a mantissa and where its point stands.
struct Mantissa {
    std::string digits;      // at most kKeptDigits, then the nonzero mark
    std::int64_t point = 0;  // digits before the point, less leading zeros after it
    bool any = false;        // a digit was read at all
    bool dropped = false;    // a nonzero digit was left out
};

// Reads the digits of one part of the mantissa from `at` on; returns where
// they end.
template <class IsDigitOf>
std::size_t ReadDigits(std::string_view text, std::size_t at, bool beforePoint, Mantissa& m, IsDigitOf isDigit,
                       bool& stopped) {
    std::size_t stepEnd = at + kTextStep;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        if (at == stepEnd) {
            if (!TextStepGoesOn()) {
                stopped = true;
                return at;
            }
            stepEnd += kTextStep;
        }
        m.any = true;
        const char c = text[at];
        if (m.digits.empty() && c == '0') {
            // A leading zero: before the point it counts for nothing,
            // after it it moves the point.
            if (!beforePoint) --m.point;
            continue;
        }
        if (beforePoint) ++m.point;
        if (m.digits.size() < kKeptDigits) {
            m.digits.push_back(c);
        } else if (c != '0') {
            m.dropped = true;
        }
    }
    return at;
}

}  // namespace

std::string ShortNumberText(std::string_view text, bool& stopped) {
    std::size_t at = SpanInSteps(text, 0, IsSpace, stopped);
    if (stopped) return "0";
    std::string shortForm;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) shortForm.push_back(text[at++]);
    // Infinity and NaN forms are short, but for a NaN's payload, which
    // nothing shows.
    if (at < text.size() && (text[at] == 'i' || text[at] == 'I' || text[at] == 'n' || text[at] == 'N')) {
        return shortForm.append(text.substr(at, 64));
    }
    const bool hex =
        at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        (IsHexDigit(text[at + 2]) || (text[at + 2] == '.' && at + 3 < text.size() && IsHexDigit(text[at + 3])));
    if (hex) at += 2;
    auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
    Mantissa m;
    at = ReadDigits(text, at, true, m, isDigit, stopped);
    if (!stopped && at < text.size() && text[at] == '.') at = ReadDigits(text, at + 1, false, m, isDigit, stopped);
    if (stopped || !m.any) return "0";
    // The exponent, when one follows: its value capped, its digits read to
    // the end of their run.
    std::int64_t exponent = 0;
    const char mark = hex ? 'p' : 'e';
    if (at + 1 < text.size() && (text[at] == mark || text[at] == mark - 32)) {
        std::size_t digitsAt = at + 1;
        bool negative = false;
        if (text[digitsAt] == '+' || text[digitsAt] == '-') negative = text[digitsAt++] == '-';
        const std::size_t end = SpanInSteps(text, digitsAt, IsDigit, stopped);
        if (stopped) return "0";
        for (std::size_t i = digitsAt; i < end && exponent < kExponentCap; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    if (m.digits.empty()) return shortForm + "0";
    if (m.dropped) m.digits.push_back('1');
    // 0.DIGITS times the base to the point, in the base's own exponent:
    // a hex digit moves the point by four binary places.
    shortForm += hex ? "0x0." : "0.";
    shortForm += m.digits;
    shortForm += mark;
    shortForm += std::to_string((hex ? 4 : 1) * m.point + exponent);
    return shortForm;
}

}  // namespace fennimarch
