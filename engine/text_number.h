// The number at the start of a long text, in a short text that converts to
// the same double.
#pragma once

#include <string>
#include <string_view>

namespace fennimarch {

// What the text-to-number conversion reads from the start of `text`, put
// in a text of at most about 830 bytes that it converts to the same double
// ("0" when no number starts it). Looks through the text in steps; a stop
// on the way ends the run, sets `stopped` and gives "0".
std::string ShortNumberText(std::string_view text, bool& stopped);

}  // namespace fennimarch
