// The account of bytes held by the engine's texts and temporaries, and the
// ceiling that ends a run before the process runs out of memory.
#pragma once

#include <cstddef>

namespace fennimarch {

struct MemoryAccount {
    std::size_t used = 0;    // what the script's values hold
    std::size_t replay = 0;  // what the loop replay's records of the run hold
    std::size_t limit = 0;   // 0: not set, DefaultMemoryLimit() applies
};

// Adds `bytes` to the account. When that would pass the ceiling, nothing is
// added, the run in progress (if any) is marked to end with "out of
// memory", and false returned.
bool ChargeMemory(std::size_t bytes);

// Takes back bytes charged before, now released.
void CreditMemory(std::size_t bytes);

// The loop replay's records are charged apart, so that they never change a
// script's outcome: the script's own charges are judged without them, and a
// record is taken only while the script's bytes and the records' together
// stay below the ceiling. ChargeReplay says whether it added `bytes`; it
// never ends the run. ReplayOverCeiling tells the replay, once the script
// has grown into the room its records hold, to let them go.
bool ChargeReplay(std::size_t bytes);
void CreditReplay(std::size_t bytes);
bool ReplayOverCeiling();

// After a reset of the engine: the account holds `held` bytes.
void ResetMemoryAccount(std::size_t held);

std::size_t DefaultMemoryLimit();

}  // namespace fennimarch
