/*
 * Replaces the global operator new and delete with forms built on malloc and free, so that a test
 * can make one chosen allocation fail. Each form of new goes through the same counting decision
 * before it asks for memory, and the arming calls set the per-thread state which that decision
 * reads.
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace fennimarch::testing {
namespace {

// Per thread: only the test's own thread is armed.
thread_local bool armed = false;
thread_local bool failed = false;
thread_local std::size_t counted = 0;
thread_local std::size_t failAtCount = 0;

// True when this allocation is the one to fail.
bool CountAndDecide() {
    if (!armed) return false;
    ++counted;
    // An exact match lets later allocations succeed again. The count is at least 1 here, so a
    // failAtCount of 0 matches nothing.
    if (counted != failAtCount) return false;
    failed = true;
    return true;
}

void* Allocate(std::size_t size) {
    if (CountAndDecide()) throw std::bad_alloc();
    // malloc may return null for 0 bytes, which would look like a failure, so one byte is asked
    // for.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void* AllocateOrNull(std::size_t size) noexcept {
    if (CountAndDecide()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void ArmAllocationFailure(std::size_t failAt) {
    counted = 0;
    failed = false;
    failAtCount = failAt;
    armed = true;
}

// Leaves `failed` as it is, so AllocationFailed still answers after disarming.
std::size_t DisarmAllocationFailure() {
    armed = false;
    return counted;
}

bool AllocationFailed() { return failed; }

// Remembering the earlier state lets these objects nest, and keeps an unarmed thread unarmed.
UncountedAllocations::UncountedAllocations() : wasArmed_(armed) { armed = false; }
UncountedAllocations::~UncountedAllocations() { armed = wasArmed_; }

}  // namespace fennimarch::testing

void* operator new(std::size_t size) { return fennimarch::testing::Allocate(size); }
void* operator new[](std::size_t size) { return fennimarch::testing::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return fennimarch::testing::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return fennimarch::testing::AllocateOrNull(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
