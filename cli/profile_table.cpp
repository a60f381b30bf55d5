/*
 * Fetches the engine's profile as rows and totals, then prints a summary line, a column heading
 * and one line per row.
 */
#include "profile_table.h"

#include <vector>

#include "fennimarch.hpp"

namespace {

const char* Ending(fennimarch::RunResult result) {
    switch (result) {
        case fennimarch::RunResult::Accepted: return "accepted";
        case fennimarch::RunResult::SyntaxError: return "syntax error";
        case fennimarch::RunResult::StackOverflow: return "parser stack overflow";
        case fennimarch::RunResult::Stopped: return "stopped";
        case fennimarch::RunResult::OutOfMemory: return "out of memory";
        case fennimarch::RunResult::Refused: return "refused";
    }
    // Reached only by a value outside the cases above; with no default there, a compiler can warn
    // of an enumerator left out.
    return "ended";
}

}  // namespace

bool WriteProfileTable(std::FILE* stream, const std::string& name) {
    std::vector<fennimarch::ProfileLine> rows;
    fennimarch::ProfileTotals totals{};
    if (!fennimarch::ListProfile(rows, &totals)) {
        std::fprintf(stream, "fennimarch: %s: no profile: no memory for its counts\n", name.c_str());
        return false;
    }
    std::fprintf(stream, "profile of %s: %.3f ms, %llu samples, %s\n", name.c_str(), totals.milliseconds,
                 static_cast<unsigned long long>(totals.samples), Ending(totals.result));
    std::fprintf(stream, "%8s %12s %12s %7s\n", "line", "count", "ms", "share");
    for (const fennimarch::ProfileLine& row : rows) {
        // The share is a fraction, so 0.25 prints as 25.0%. Six characters and the percent sign
        // fill the seven of the heading's last column.
        std::fprintf(stream, "%8d %12llu %12.3f %6.1f%%\n", row.line, static_cast<unsigned long long>(row.count),
                     row.milliseconds, 100.0 * row.share);
    }
    return true;
}
