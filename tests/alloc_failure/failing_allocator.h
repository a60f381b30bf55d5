// A global allocator that can be told to fail: while armed, it counts the
// allocations made through operator new and throws std::bad_alloc (or, for
// the nothrow forms, returns null) at the k-th. Replaces operator new and
// delete for the whole test program.
#pragma once

#include <cstddef>

namespace fennimarch::testing {

// Starts counting; the allocation numbered `failAt` (from 1) fails, and only
// that one. 0 counts without failing.
void ArmAllocationFailure(std::size_t failAt);
// Stops counting; returns how many allocations were counted.
std::size_t DisarmAllocationFailure();
bool AllocationFailed();

// Keeps the allocator from counting while it lives (for the test's own
// bookkeeping, such as collecting the output inside the sink).
class UncountedAllocations {
public:
    UncountedAllocations();
    ~UncountedAllocations();
    UncountedAllocations(const UncountedAllocations&) = delete;
    UncountedAllocations& operator=(const UncountedAllocations&) = delete;

private:
    bool wasArmed_;
};

}  // namespace fennimarch::testing
