// The profile's part of the engine state: the switch, the counts of the
// parse in progress, and the last profiled run's rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "fennimarch.h"
#include "profile/line_index.h"

namespace fennimarch {

struct ProfileState {
    bool requested = false;  // fennimarch_set_profile
    // The parse in progress is profiled: the driver counts statements.
    bool counting = false;
    std::vector<std::uint64_t> counts;  // by line; index 0 unused
    // The line of the statement the run is in, for the sampling thread.
    std::atomic<std::int32_t> currentLine{1};
    // The last profiled run.
    bool kept = false;
    std::vector<fennimarch_profile_line> rows;
    fennimarch_profile_totals totals{};
};

}  // namespace fennimarch
