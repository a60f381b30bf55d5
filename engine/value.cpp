#include "value.h"

#include <cstdlib>
#include <string>

#include "memory_account.h"
#include "output.h"
#include "text_number.h"

namespace fennimarch {

Text NumberToText(float n) {
    char buffer[kNumberTextSize];
    int length = FormatNumber(n, buffer);
    return Text(std::string_view(buffer, static_cast<std::size_t>(length)));
}

float TextToNumber(std::string_view text) {
    // strtod needs a terminated string; most texts that reach here are
    // short, and a long one is put shortly first.
    char small[64];
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        return static_cast<float>(std::strtod(small, nullptr));
    }
    bool stopped = false;
    const std::string shortForm = ShortNumberText(text, stopped);
    return static_cast<float>(std::strtod(shortForm.c_str(), nullptr));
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
        // Both types are set and differ here, so the source is a String; "12ab" stores 12.
        target.number = TextToNumber(source.text.view());
        return;
    }
    target.text = NumberToText(source.number);
    // Text of at most kSmall bytes is held in place and charges nothing.
    ChargeMemory(Text::HeldBytes(target.text.size()));
}

}  // namespace fennimarch
