/*
 * Turns bytes into UTF-16 text in one pass while recording where each character came from.
 * DecodeLine appends to text and byteOf in step, one entry per UTF-16 unit and one for the end,
 * and CharAt searches that ascending list to go from a byte back to a character.
 */
#include "output/line_text.h"

#include <algorithm>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at the start of `bytes`, 0 if
// none starts there (overlong forms and surrogates included).
int ValidSequenceLength(std::string_view bytes, char32_t& code) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    int length = 0;
    // 0xC0 and 0xC1 could only start overlong forms, so they are left out here and the overlong
    // check below needs lengths 3 and 4 only.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < static_cast<std::size_t>(length)) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (!IsContinuation(byte)) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        code = (code << 6) | (byte & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

}  // namespace

int DecodedLine::CharAt(int byte) const {
    // The last entry not above `byte` wins. With byteOf {0, 1, 3, 4}, byte 2 lies inside the
    // character at index 1, and byte 9 gives 3, the end. A negative byte gives 0.
    const auto after = std::upper_bound(byteOf.begin(), byteOf.end(), byte);
    return std::max(0, static_cast<int>(after - byteOf.begin()) - 1);
}

DecodedLine DecodeLine(std::string_view bytes) {
    DecodedLine line;
    line.text.reserve(static_cast<qsizetype>(bytes.size()));
    line.byteOf.reserve(bytes.size() + 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const int start = static_cast<int>(at);
        if (byte < 0x80) {
            line.text.append(QChar(byte));
            line.byteOf.push_back(start);
            ++at;
            continue;
        }
        char32_t code = 0;
        const int length = ValidSequenceLength(bytes.substr(at), code);
        if (length == 0) {
            line.text.append(QChar(0xFFFD));
            line.byteOf.push_back(start);
            // Moves on by one byte only, so a valid character right after a broken one is still
            // found.
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            line.text.append(QChar(QChar::highSurrogate(code)));
            line.text.append(QChar(QChar::lowSurrogate(code)));
            // A surrogate pair is two characters of text, so its start is entered twice, here and
            // below.
            line.byteOf.push_back(start);
        } else {
            line.text.append(QChar(static_cast<char16_t>(code)));
        }
        line.byteOf.push_back(start);
        at += static_cast<std::size_t>(length);
    }
    line.byteOf.push_back(static_cast<int>(bytes.size()));
    return line;
}

std::size_t CharacterStart(std::string_view bytes, std::size_t byte) {
    // A valid character has at most three continuation bytes, so a longer stray run is not skipped
    // whole. A `byte` at or past the end comes back unchanged.
    for (int step = 0; step < 3 && byte < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[byte]));
         ++step) {
        ++byte;
    }
    return byte;
}
