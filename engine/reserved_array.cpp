#include "reserved_array.h"

#include <sys/mman.h>

namespace fennimarch {

ReservedBytes::~ReservedBytes() {
    if (base_ != nullptr) munmap(base_, kReserve);
}

std::ptrdiff_t ReservedBytes::Commit(std::size_t size) {
    if (size <= committed_) return 0;
    if (size > kReserve) return -1;
    if (base_ == nullptr) {
        // Address space only: nothing is committed until it is made usable.
        // Aligned to the large step, so that whole steps can be large pages.
        void* reserved = mmap(nullptr, kReserve + kLargestStep, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved == MAP_FAILED) return -1;
        auto address = reinterpret_cast<std::uintptr_t>(reserved);
        auto aligned = (address + kLargestStep - 1) & ~(static_cast<std::uintptr_t>(kLargestStep) - 1);
        if (aligned > address) munmap(reserved, aligned - address);
        if (address + kLargestStep > aligned) munmap(reinterpret_cast<void*>(aligned + kReserve), address + kLargestStep - aligned);
        base_ = reinterpret_cast<unsigned char*>(aligned);
    }
    std::size_t step = committed_ < kFirstStep ? kFirstStep : committed_ > kLargestStep ? kLargestStep : committed_;
    std::size_t target = (size + step - 1) / step * step;
    if (target > kReserve) target = kReserve;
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
