// Values: the coercing assignment and the conversions between numbers and
// texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine_state.h"
#include "fennimarch.hpp"
#include "value.h"

namespace fennimarch {
namespace {

std::string captured;
// The text comes with a length, so exactly that many bytes are added, and a message delivered in
// several calls is still joined into one string.
void Capture(void*, const char* text, std::size_t length) { captured.append(text, length); }

// Puts type and value into one string, so a single comparison tells the number 7 from the text
// "7". The number's text is copied into the result before the temporary that its view points into
// goes away.
std::string Describe(const Value& v) {
    switch (v.type) {
        case ValueType::None: return "None";
        case ValueType::Number: return "Number " + std::string(NumberToText(v.number).view());
        default: return "String \"" + std::string(v.text.view()) + "\"";
    }
}

// Covers all nine pairs of target and source type. An empty source leaves the target as it was and
// reports an error; an empty target takes over the source's type; otherwise the target keeps its
// type and the source is converted, so 2.5 assigned from "7up" becomes the number 7.
TEST(Value, AssignTable) {
    SetOutputSink(Capture, nullptr);
    const Value none;
    const Value number = Value::FromNumber(2.5f);
    const Value text = Value::FromText("7up");
    struct Case {
        Value target;
        Value source;
        std::string after;
        bool reportsError;
    };
    const std::vector<Case> cases = {
        {none, none, "None", true},
        {none, number, "Number 2.5", false},
        {none, text, "String \"7up\"", false},
        {number, none, "Number 2.5", true},
        {number, Value::FromNumber(-3.0f), "Number -3", false},
        {number, text, "Number 7", false},
        {text, none, "String \"7up\"", true},
        {text, number, "String \"2.5\"", false},
        {text, Value::FromText("x"), "String \"x\"", false},
    };
    for (const Case& c : cases) {
        captured.clear();
        // Assign changes its target, so it works on a copy and the failure message can still show
        // the value from before.
        Value target = c.target;
        Assign(target, c.source);
        EXPECT_EQ(Describe(target), c.after) << Describe(c.target) << " <- " << Describe(c.source);
        // Checks both directions: a report must appear where expected and must be absent
        // elsewhere. Clearing the captured text for each case keeps an earlier report from
        // counting.
        EXPECT_EQ(captured.find("unvailable varible\r\n") != std::string::npos, c.reportsError);
    }
    SetOutputSink(nullptr, nullptr);
}

// Leading blanks are skipped and the longest numeric beginning is converted, so "12abc" gives 12;
// without one the result is 0. Values too large for a float become infinity, and values too small
// become 0.
TEST(Value, TextToNumber) {
    struct Case {
        std::string text;
        float number;
    };
    const std::vector<Case> cases = {
        {"12abc", 12.0f},    {"abc", 0.0f},      {"", 0.0f},
        {" -2.5e1", -25.0f}, {"\t\r\n+4", 4.0f}, {"1e39", std::numeric_limits<float>::infinity()},
        {"0.1", 0.1f},       {".5", 0.5f},       {"1e-50", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.number) << c.text;
}

// %g keeps six significant digits, drops trailing zeros and changes to exponent form below 1e-4
// and from 1e6 on. So 999999 stays as it is, while 1234567 is rounded to 1.23457e+06. Negative
// zero keeps its sign.
TEST(Value, NumberToTextIsPercentG) {
    struct Case {
        float number;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0.5f, "0.5"},
        {100000.0f, "100000"},
        {0.1f, "0.1"},
        {1234567.0f, "1.23457e+06"},
        {999999.0f, "999999"},
        {-999999.0f, "-999999"},
        {1e6f, "1e+06"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {-0.0f, "-0"},
        {0.0f, "0"},
        {16777216.0f, "1.67772e+07"},
        {-7.0f, "-7"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberToText(c.number).view(), c.text) << c.number;
}

TEST(Value, FastIntegerFormattingAgreesWithPrintf) {
    // Whole numbers take a shortcut around printf; compare over their range
    // and its edges.
    for (int n = -1000500; n <= 1000500; n += 7) {
        // Whole numbers up to 2^24 are exact in a float, so the cast loses nothing here. The range
        // runs past one million on both sides, where %g changes to exponent form.
        float f = static_cast<float>(n);
        char expected[100];
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(f));
        ASSERT_EQ(NumberToText(f).view(), expected) << n;
    }
}

// The exhaustive check over all 2^32 bit patterns is tests/tools/
// number_text_sweep; this samples it broadly: a stride through every
// exponent, the floats on both sides of each switch between fixed and
// exponent form and of each digit carry (9.99999e+N rounding up), and the
// special values.
TEST(Value, NumberToTextAgreesWithPrintfOnABroadSample) {
    std::vector<std::uint32_t> patterns;
    // The counter needs 64 bits: a 32-bit one would wrap around before exceeding the limit, and
    // the loop would never end. The odd stride makes the low bits vary too.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093)
        patterns.push_back(static_cast<std::uint32_t>(bits));
    // The exponents reach just past both ends of the float range, about 1.4e-45 and 3.4e38.
    for (int exponent = -46; exponent <= 39; ++exponent) {
        // Most of these have a 5 as their seventh digit, right where rounding to six digits tips
        // over: 9.999995 lies at the edge between 9.99999 and 10.
        for (double mantissa : {1.0, 9.999995, 9.999985, 1.000005, 5.000005, 1.234565}) {
            const float centre = static_cast<float>(mantissa * std::pow(10.0, exponent));
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
            // Adjacent bit patterns are adjacent floats, so this takes 63 neighbours on each side
            // of the centre. Around zero the subtraction wraps, which is well defined for unsigned
            // values and merely yields other valid patterns.
            for (std::uint32_t d = 0; d < 64; ++d) {
                patterns.push_back(bits + d);
                patterns.push_back(bits - d);
                patterns.push_back((bits + d) | 0x80000000u);
            }
        }
    }
    for (std::uint32_t special : {0x00000000u, 0x80000000u, 0x00000001u, 0x007FFFFFu, 0x7F7FFFFFu, 0x7F800000u,
                                  0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu}) {
        patterns.push_back(special);
    }
    // Both buffers are reused for every pattern, so FormatNumber has to write the closing NUL
    // itself, or leftovers of a longer earlier text would fail the comparison.
    char expected[kNumberTextSize];
    char actual[kNumberTextSize];
    for (std::uint32_t bits : patterns) {
        const float number = std::bit_cast<float>(bits);
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(number));
        const int length = FormatNumber(number, actual);
        ASSERT_STREQ(actual, expected) << std::hex << bits;
        ASSERT_EQ(length, static_cast<int>(std::strlen(expected))) << std::hex << bits;
    }
}

// Only a number other than zero is true, however small, and infinities count. NaN is false, and so
// is every text tried, even "abc", as well as an empty value.
TEST(Value, TruthTest) {
    for (float number : {0.5f, -3.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity()}) {
        EXPECT_TRUE(IsTrue(Value::FromNumber(number))) << number;
    }
    for (const Value& v : {Value::FromNumber(0.0f), Value::FromNumber(-0.0f), Value::FromNumber(std::nanf("")),
                           Value::FromText(""), Value::FromText("0"), Value::FromText("abc"), Value{}}) {
        EXPECT_FALSE(IsTrue(v)) << Describe(v);
    }
}

TEST(Text, AppendSharesStorageWithoutChangingEarlierTexts) {
    std::size_t growth = 0;
    Text a("ab");
    Text b = *a.Append("cd", growth);
    // Both this and the next append start from b, so the second must not overwrite the "ef" that c
    // relies on.
    Text c = *b.Append("ef", growth);
    Text d = *b.Append("XY", growth);  // b's buffer already went on: copies
    EXPECT_EQ(a.view(), "ab");
    EXPECT_EQ(b.view(), "abcd");
    EXPECT_EQ(c.view(), "abcdef");
    EXPECT_EQ(d.view(), "abcdXY");
    // The argument points into c's own bytes, so they must stay readable until they have been
    // copied.
    Text self = *c.Append(c.view(), growth);
    EXPECT_EQ(self.view(), "abcdefabcdef");
    EXPECT_EQ(c.view(), "abcdef");
}

// Short texts are held in place, longer ones in a buffer: every way of
// making a text across that boundary (made whole, appended to, appended to
// itself, copied, moved, with NUL bytes) keeps exactly its bytes.
TEST(Text, KeepsItsBytesOnBothSidesOfTheHeldSize) {
    // The piece depends only on the step, so the second loop can rebuild every prefix. Step 7
    // gives "hh"; every fifth step gives a NUL and a "z", with the length passed explicitly
    // because the NUL would otherwise end the string.
    auto pieceAt = [](std::size_t step) {
        return step % 5 == 0 ? std::string("\0z", 2) : std::string(1 + step % 3, static_cast<char>('a' + step % 26));
    };
    std::string expected;
    Text text;
    std::vector<Text> earlier;
    // Each step adds at least one byte, so the text is certain to outgrow the held size.
    for (std::size_t step = 0; step < 3 * Text::kSmall; ++step) {
        const std::string piece = pieceAt(step);
        std::size_t growth = 0;
        text = *text.Append(piece, growth);
        expected += piece;
        ASSERT_EQ(text.view(), expected) << step;
        ASSERT_EQ(text.size(), expected.size()) << step;
        ASSERT_EQ(Text(expected).view(), expected) << step;
        if (expected.size() <= Text::kSmall) {
            EXPECT_EQ(growth, 0u) << "a held text allocates nothing: " << step;
        }
        // Doubling crosses the held size earlier than the step-by-step growth does, and must leave
        // the text itself unchanged.
        Text twice = *text.Append(text.view(), growth);
        ASSERT_EQ(twice.view(), expected + expected) << step;
        earlier.push_back(text);
    }
    // The texts kept along the way still hold what they held.
    std::string prefix;
    for (std::size_t step = 0; step < earlier.size(); ++step) {
        prefix += pieceAt(step);
        EXPECT_EQ(earlier[step].view(), prefix) << step;
        Text moved = std::move(earlier[step]);
        EXPECT_EQ(moved.view(), prefix) << step;
        // Reading after the move is intended: a moved-from text has to be empty, not merely valid.
        EXPECT_TRUE(earlier[step].empty()) << step;
    }
    // A text of exactly the held size costs no buffer; one byte more costs more than its own
    // characters.
    EXPECT_EQ(Text::HeldBytes(Text::kSmall), 0u);
    EXPECT_GT(Text::HeldBytes(Text::kSmall + 1), Text::kSmall + 1);
}

}  // namespace
}  // namespace fennimarch
