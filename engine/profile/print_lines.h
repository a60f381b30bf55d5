// The print observer: tells a host which line each printed line came from.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine_state.h"

namespace fennimarch {

// Whether a host watches what print writes.
inline bool WatchingPrints() { return Engine.output.printObserver != nullptr; }

// Tells the print observer of `line`, a printed line whose value part is
// the `valueLength` bytes from `valueStart` on.
void TellPrint(std::string_view line, std::size_t valueStart, std::size_t valueLength);

}  // namespace fennimarch
