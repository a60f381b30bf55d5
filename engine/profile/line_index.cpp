/*
 * Scans the text once for line feeds into a sorted table of line starts, which look-ups then
 * search unless the line found last still holds the offset.
 */
#include "profile/line_index.h"

#include <algorithm>
#include <cstring>

#include "engine_state.h"

namespace fennimarch {

void BuildLines(LineIndex& index) {
    if (index.built) return;
    const ScannerState& scanner = Engine.scanner;
    index.starts.clear();
    index.starts.push_back(0);
    const char* text = scanner.chars.get();
    for (std::uint32_t at = 0; at < scanner.length;) {
        const void* feed = std::memchr(text + at, '\n', scanner.length - at);
        if (feed == nullptr) break;
        at = static_cast<std::uint32_t>(static_cast<const char*>(feed) - text) + 1;
        index.starts.push_back(at);
    }
    index.last = 1;
    // Set last, so that a scan cut short by std::bad_alloc starts afresh at the next call.
    index.built = true;
}

int LineOf(LineIndex& index, std::uint32_t offset) {
    const std::vector<std::uint32_t>& starts = index.starts;
    // Line L holds the offsets from starts[L - 1] up to starts[L].
    const std::uint32_t last = index.last;
    if (offset >= starts[last - 1] && (last == starts.size() || offset < starts[last])) return static_cast<int>(last);
    index.last = static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
    return static_cast<int>(index.last);
}

}  // namespace fennimarch
