// One line of the engine's bytes as the output box shows it.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

struct DecodedLine {
    QString text;
    // The byte (from the start of the decoded bytes) each character of
    // `text` starts at, and one more entry for the end.
    std::vector<int> byteOf;

    // The character that byte `byte` falls in (the end for bytes past it).
    int CharAt(int byte) const;
};

// UTF-8 as it is; every byte that is not part of a valid character shows
// as one U+FFFD, so nothing vanishes and no two lines decode differently
// for the same bytes.
DecodedLine DecodeLine(std::string_view bytes);

// The first byte at or after `byte` that starts a character (not a UTF-8
// continuation byte), at most three on.
std::size_t CharacterStart(std::string_view bytes, std::size_t byte);
