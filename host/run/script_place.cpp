#include "run/script_place.h"

#include <QString>
#include <algorithm>

#include "files/script_codec.h"

ScriptPlace PlaceOfOffset(std::string_view script, std::size_t offset) {
    const std::string_view before = script.substr(0, std::min(offset, script.size()));
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    ScriptPlace place;
    place.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    // The column counts the box's characters, not bytes; a line break's
    // carriage return is never before the offset on the same line.
    std::string_view inLine = before.substr(lineStart);
    place.column = 1 + static_cast<int>(DecodeEscapedUtf8(inLine.data(), static_cast<qsizetype>(inLine.size())).size());
    return place;
}
