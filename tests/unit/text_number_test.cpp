// A long text converts to the number that the conversion of the whole text
// gives, although only its short form is converted: exact to the bit for
// long digit runs, numbers that round only by a digit far down, exponents
// of any length, hexadecimal, infinity, NaN and no number at all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "text_number.h"

namespace fennimarch {
namespace {

void ExpectSameNumber(const std::string& text) {
    bool stopped = false;
    const std::string shortForm = ShortNumberText(text, stopped);
    ASSERT_FALSE(stopped);
    const double whole = std::strtod(text.c_str(), nullptr);
    const double converted = std::strtod(shortForm.c_str(), nullptr);
    // NaNs alike in sign; their payloads show nowhere.
    if (whole != whole) {
        ASSERT_NE(converted, converted) << text.substr(0, 80);
        ASSERT_EQ(std::signbit(whole), std::signbit(converted)) << text.substr(0, 80);
        return;
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(whole), std::bit_cast<std::uint64_t>(converted))
        << text.substr(0, 120) << " as " << shortForm.substr(0, 120);
}

TEST(ShortNumberText, ConvertsAsTheWholeText) {
    const std::string zeros(900, '0');
    // 2^53 + 1 lies halfway between two doubles: a nonzero digit far
    // beyond the kept ones decides that it rounds up.
    const std::string cases[] = {
        "9007199254740993" + zeros + "1",
        "9007199254740993" + zeros,
        "9007199254740993." + zeros + "1",
        "0.000" + zeros + "9007199254740993" + zeros + "1e920",
        "  \t-" + std::string(2000, '7') + "e-1990",
        "1" + zeros + "e-100000000000000000000000000000",
        "0." + zeros + "1e" + std::string(300, '0') + "905",
        "1e" + zeros,
        "-0" + zeros + "x",
        "+." + zeros,
        "0x1.8" + zeros + "1p-3" + zeros,
        "0x" + std::string(400, 'f') + "p-1600",
        "0xg" + zeros,
        "-infinity" + zeros,
        "nan(" + std::string(100, 'a') + ")" + zeros,
        "-nan" + zeros,
        "abc" + zeros,
        "12abc" + zeros,
        "5e+" + zeros,
        std::string(70, ' ') + "3.25",
    };
    for (const std::string& text : cases) ExpectSameNumber(text);
    // And long digit runs at random: lengths, points, exponents and
    // digits that sit near the kept ones.
    std::mt19937 random(20);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 3, ' ');
        if (random() % 2) text += random() % 2 ? '-' : '+';
        const std::size_t before = random() % 1700, after = random() % 1700;
        const char spread = static_cast<char>('1' + random() % 9);
        auto digit = [&] { return random() % 7 == 0 ? static_cast<char>('0' + random() % (spread - '0' + 1)) : '0'; };
        for (std::size_t k = 0; k < before; ++k) text += digit();
        if (random() % 3) text += '.';
        for (std::size_t k = 0; k < after; ++k) text += digit();
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 4000) - 2000);
        if (text.size() < 64) text += std::string(64, ' ');
        ExpectSameNumber(text);
    }
}

}  // namespace
}  // namespace fennimarch
