// The account of bytes held by the engine's texts and temporaries, and the
// ceiling that ends a run before the process runs out of memory.
#pragma once

#include <cstddef>

namespace fennimarch {

struct MemoryAccount {
    std::size_t used = 0;
    std::size_t limit = 0;  // 0: not set, DefaultMemoryLimit() applies
};

// Adds `bytes` to the account. When that would pass the ceiling, nothing is
// added, the run in progress (if any) is marked to end with "out of
// memory", and false returned.
bool ChargeMemory(std::size_t bytes);

std::size_t DefaultMemoryLimit();

}  // namespace fennimarch
