#include "reserved_array.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>

namespace fennimarch {
namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t step) { return (bytes + step - 1) / step * step; }

// Address space only, aligned to the large step so that whole steps can be
// large pages; nothing is committed until it is made usable.
unsigned char* MapAligned(std::size_t bytes) {
    void* mapped = mmap(nullptr, bytes + ReservedBytes::kLargestStep, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto address = reinterpret_cast<std::uintptr_t>(mapped);
    auto aligned =
        (address + ReservedBytes::kLargestStep - 1) & ~(static_cast<std::uintptr_t>(ReservedBytes::kLargestStep) - 1);
    if (aligned > address) munmap(mapped, aligned - address);
    if (address + ReservedBytes::kLargestStep > aligned) {
        munmap(reinterpret_cast<void*>(aligned + bytes), address + ReservedBytes::kLargestStep - aligned);
    }
    return reinterpret_cast<unsigned char*>(aligned);
}

}  // namespace

std::size_t FirstReservation() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ReservedBytes::kReserve;
    std::size_t share = RoundUp(static_cast<std::size_t>(limit.rlim_cur) / 16, ReservedBytes::kLargestStep);
    return std::clamp(share, ReservedBytes::kLargestStep, ReservedBytes::kReserve);
}

ReservedBytes::~ReservedBytes() {
    if (base_ != nullptr) munmap(base_, reserved_);
}

bool ReservedBytes::Reserve(std::size_t atLeast) {
    const std::size_t needed = RoundUp(atLeast, kLargestStep);
    if (needed > kReserve) return false;
    // Twice the old reservation, or the first one; less when the system
    // refuses, down to what is needed.
    std::size_t wanted = std::min(kReserve, std::max(needed, base_ == nullptr ? FirstReservation() : 2 * reserved_));
    // The unused tail of the old reservation is given back first, so that a
    // limit on the address space has to hold the committed bytes only once.
    if (base_ != nullptr && reserved_ > committed_) {
        munmap(base_ + committed_, reserved_ - committed_);
        reserved_ = committed_;
    }
    unsigned char* fresh = nullptr;
    for (;;) {
        fresh = MapAligned(wanted);
        if (fresh != nullptr || wanted == needed) break;
        wanted = std::max(needed, RoundUp(wanted / 2, kLargestStep));
    }
    if (fresh == nullptr) return false;
    if (committed_ > 0) {
        // Moves the committed pages over the start of the new reservation.
        void* moved = mremap(base_, committed_, committed_, MREMAP_MAYMOVE | MREMAP_FIXED, fresh);
        if (moved == MAP_FAILED) {
            munmap(fresh, wanted);
            return false;
        }
    }
    base_ = fresh;
    reserved_ = wanted;
    return true;
}

std::ptrdiff_t ReservedBytes::Commit(std::size_t size) {
    if (size <= committed_) return 0;
    if (size > kReserve) return -1;
    std::size_t step = committed_ < kFirstStep ? kFirstStep : committed_ > kLargestStep ? kLargestStep : committed_;
    std::size_t target = std::min(RoundUp(size, step), kReserve);
    if (target > reserved_ && !Reserve(target)) return -1;
    if (mprotect(base_ + committed_, target - committed_, PROT_READ | PROT_WRITE) != 0) return -1;
    madvise(base_ + committed_, target - committed_, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // One call maps the whole step instead of a page fault per page.
    madvise(base_ + committed_, target - committed_, MADV_POPULATE_WRITE);
#endif
    std::ptrdiff_t grown = static_cast<std::ptrdiff_t>(target - committed_);
    committed_ = target;
    return grown;
}

}  // namespace fennimarch
