// How much of one very long text of the engine's output reaches the box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One text of the engine's output (a printed line, an error line) longer
// than this is shown cut. A single line of many megabytes holds the window
// for seconds while the box lays it out, and one of gigabytes could take
// all memory; nobody reads that much of one line on screen.
inline constexpr std::size_t kMaxShownTextBytes = std::size_t{1} << 20;

// Appends `text` to `out`, or when it is (without its final line break)
// longer than `limit`: its first
// `limit` bytes (fewer, so as not to split a UTF-8 character), then
// " [... N more bytes not shown]", then the text's own final line break.
void AppendShownPart(std::string& out, std::string_view text, std::size_t limit = kMaxShownTextBytes);
