#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "memory_account.h"
#include "output.h"

namespace fennimarch {

int FormatNumber(float n, char* out) {
    double wide = n;
    // Whole numbers of up to six digits print as plain integers under "%g";
    // writing them directly keeps printf off the common path.
    // The range test comes first: converting a larger number, an infinity or
    // NaN to an integer would be undefined.
    if (wide > -1e6 && wide < 1e6 && wide == static_cast<double>(static_cast<std::int32_t>(wide)) &&
        !(wide == 0.0 && std::signbit(wide))) {
        std::int32_t whole = static_cast<std::int32_t>(wide);
        char digits[8];
        int count = 0;
        std::uint32_t magnitude = whole < 0 ? static_cast<std::uint32_t>(-whole) : static_cast<std::uint32_t>(whole);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        int length = 0;
        if (whole < 0) out[length++] = '-';
        while (count > 0) out[length++] = digits[--count];
        out[length] = '\0';
        return length;
    }
    // "%g" is six significant digits in the C locale; to_chars with that
    // precision gives the same text, infinities and NaN included, without
    // printf's parsing and locale look-ups.
    std::to_chars_result written = std::to_chars(out, out + kNumberTextSize - 1, wide, std::chars_format::general, 6);
    *written.ptr = '\0';
    return static_cast<int>(written.ptr - out);
}

Text NumberToText(float n) {
    char buffer[kNumberTextSize];
    int length = FormatNumber(n, buffer);
    return Text(std::string_view(buffer, static_cast<std::size_t>(length)));
}

float TextToNumber(std::string_view text) {
    // strtod needs a terminated string; most texts that reach here are short.
    char small[64];
    std::string large;
    const char* start;
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        start = small;
    } else {
        large.assign(text);
        start = large.c_str();
    }
    return static_cast<float>(std::strtod(start, nullptr));
}

void Assign(Value& target, const Value& source) {
    if (source.type == ValueType::None) {
        ReportError("unvailable varible\r\n");
        return;
    }
    if (target.type == ValueType::None || target.type == source.type) {
        target = source;
        return;
    }
    if (target.type == ValueType::Number) {
        target.number = TextToNumber(source.text.view());
        return;
    }
    target.text = NumberToText(source.number);
    ChargeMemory(Text::HeldBytes(target.text.size()));
}

}  // namespace fennimarch
