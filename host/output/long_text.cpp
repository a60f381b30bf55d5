#include "output/long_text.h"

namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string_view FinalLineBreak(std::string_view text) {
    if (text.ends_with("\r\n")) return "\r\n";
    if (text.ends_with('\n')) return "\n";
    if (text.ends_with('\r')) return "\r";
    return {};
}

}  // namespace

void AppendShownPart(std::string& out, std::string_view text, std::size_t limit) {
    const std::string_view lineBreak = FinalLineBreak(text);
    const std::size_t body = text.size() - lineBreak.size();
    if (body <= limit) {
        out.append(text);
        return;
    }
    std::size_t shown = limit;
    // Back to the start of the character the cut falls in (at most three
    // continuation bytes precede a lead byte).
    for (int step = 0; step < 3 && shown > 0 && IsContinuationByte(text[shown]); ++step) {
        --shown;
    }
    out.append(text.substr(0, shown));
    out.append(" [... ");
    out.append(std::to_string(body - shown));
    out.append(" more bytes not shown]");
    out.append(lineBreak);
}
