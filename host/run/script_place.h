// Where a byte of the run's script text stands in the script box.
#pragma once

#include <cstddef>
#include <string_view>

struct ScriptPlace {
    int line = 0;    // 1-based; 0: unknown
    int column = 0;  // 1-based, in the box's characters
};

// The place of byte `offset` of `script`, the bytes a run was given (UTF-8,
// "\r\n" line breaks). An offset at or past the end is the end of the text.
ScriptPlace PlaceOfOffset(std::string_view script, std::size_t offset);
