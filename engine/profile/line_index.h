// Where each line of the run's text starts, for turning a text offset into
// the line (from 1, counting line feeds) that a count or a print belongs to.
#pragma once

#include <cstdint>
#include <vector>

namespace fennimarch {

struct LineIndex {
    std::vector<std::uint32_t> starts;  // the offset of each line's first byte
    bool built = false;                 // for the current run's text
    std::uint32_t last = 1;             // the line found last: the next look-up tries it first
};

// The run's text changes: the index is made again when next needed.
inline void ForgetLines(LineIndex& index) { index.built = false; }

// Makes the index of the current run's text unless it is made already.
// Throws std::bad_alloc when there is no memory for it.
void BuildLines(LineIndex& index);

// The line of `offset`, by an index that is built.
int LineOf(LineIndex& index, std::uint32_t offset);

}  // namespace fennimarch
