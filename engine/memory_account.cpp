#include "memory_account.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "engine_state.h"
#include "fennimarch.h"
#include "output.h"

namespace fennimarch {

std::size_t DefaultMemoryLimit() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    std::size_t limit = pages <= 0 || pageSize <= 0 ? static_cast<std::size_t>(1) << 32
                                                    : static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
    // Under an address-space limit, the ceiling is met before the address
    // space runs out, so that what is left still serves the next run.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        limit = std::min(limit, static_cast<std::size_t>(space.rlim_cur) / 2);
    }
    return limit;
}

bool ChargeMemory(std::size_t bytes) {
    MemoryAccount& account = Engine.memory;
    if (account.limit == 0) account.limit = DefaultMemoryLimit();
    if (bytes <= account.limit && account.used <= account.limit - bytes) {
        account.used += bytes;
        return true;
    }
    RaiseRunEnd(RunEnd::OutOfMemory);
    return false;
}

void SetMemoryLimit(std::size_t bytes) { Engine.memory.limit = bytes; }

std::size_t MemoryLimit() {
    if (Engine.memory.limit == 0) Engine.memory.limit = DefaultMemoryLimit();
    return Engine.memory.limit;
}

}  // namespace fennimarch
