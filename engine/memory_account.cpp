#include "memory_account.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "engine_state.h"
#include "fennimarch.h"
#include "output.h"

namespace fennimarch {

std::size_t DefaultMemoryLimit() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    std::size_t limit = pages <= 0 || pageSize <= 0
                            ? static_cast<std::size_t>(1) << 32
                            : static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
    // Under an address-space limit, the ceiling is met before the address
    // space runs out, so that what is left still serves the next run.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        limit = std::min(limit, static_cast<std::size_t>(space.rlim_cur) / 2);
    }
    return limit;
}

namespace {

// Worked out once; the limit is never written lazily, so MemoryLimit can be
// read on any thread while a run goes on.
std::size_t EffectiveLimit() {
    static const std::size_t kDefault = DefaultMemoryLimit();
    return Engine.memory.limit != 0 ? Engine.memory.limit : kDefault;
}

// Whether `bytes` more beside `held` stay within the ceiling.
bool Fits(std::size_t held, std::size_t bytes) {
    const std::size_t limit = EffectiveLimit();
    return bytes <= limit && held <= limit - bytes;
}

}  // namespace

bool ChargeMemory(std::size_t bytes) {
    if (Fits(Engine.memory.used, bytes)) {
        Engine.memory.used += bytes;
        return true;
    }
    RaiseRunEnd(RunEnd::OutOfMemory);
    return false;
}

void CreditMemory(std::size_t bytes) { Engine.memory.used -= std::min(bytes, Engine.memory.used); }

void ResetMemoryAccount(std::size_t held) {
    Engine.memory.used = held;
    Engine.memory.replay = 0;
}

bool ChargeReplay(std::size_t bytes) {
    MemoryAccount& account = Engine.memory;
    if (account.replay > SIZE_MAX - account.used || !Fits(account.used + account.replay, bytes)) return false;
    account.replay += bytes;
    return true;
}

void CreditReplay(std::size_t bytes) { Engine.memory.replay -= std::min(bytes, Engine.memory.replay); }

bool ReplayOverCeiling() {
    const MemoryAccount& account = Engine.memory;
    return account.replay != 0 && account.used + account.replay > EffectiveLimit();
}

}  // namespace fennimarch

bool fennimarch_set_memory_limit(std::size_t bytes) noexcept {
    using namespace fennimarch;
    if (bytes == 0) return false;
    EngineClaim claim;
    if (!claim) return false;
    Engine.memory.limit = bytes;
    return true;
}

std::size_t fennimarch_memory_limit() noexcept { return fennimarch::EffectiveLimit(); }
