// A large array reserved in address space and committed in steps as it
// fills, so indexing needs no indirection and the memory it holds grows in
// large pages where the system offers them.
//
// The reservation is as large as the process may map: all of kReserve when
// the address space is unbounded, a share of it under an address-space
// limit. When the array outgrows its reservation, a larger one is made and
// the committed pages are moved into it (page tables only, no copying), so
// the array's address changes: hold no pointer into it across a Commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace fennimarch {

class ReservedBytes {
public:
    ReservedBytes() = default;
    ~ReservedBytes();
    ReservedBytes(const ReservedBytes&) = delete;
    ReservedBytes& operator=(const ReservedBytes&) = delete;
    // Exchanges the two arrays, reservations and all.
    void Swap(ReservedBytes& other) noexcept {
        std::swap(base_, other.base_);
        std::swap(committed_, other.committed_);
        std::swap(reserved_, other.reserved_);
    }

    // Makes bytes [0, size) usable; returns the bytes newly committed, or
    // -1 when the system refuses (the bytes already usable stay so).
    std::ptrdiff_t Commit(std::size_t size);
    unsigned char* data() const { return base_; }
    std::size_t committed() const { return committed_; }
    std::size_t reserved() const { return reserved_; }

    static constexpr std::size_t kReserve = std::size_t{1} << 35;  // 32 GiB of address space at most
    // Commits grow with what is held: from 64 KiB up to steps of 2 MiB.
    static constexpr std::size_t kFirstStep = std::size_t{1} << 16;
    static constexpr std::size_t kLargestStep = std::size_t{1} << 21;

private:
    bool Reserve(std::size_t atLeast);

    unsigned char* base_ = nullptr;
    std::size_t committed_ = 0;
    std::size_t reserved_ = 0;
};

// The first reservation: kReserve, or under an address-space limit a
// sixteenth of the limit (a step at least), so that the rest of the process
// keeps room.
std::size_t FirstReservation();

}  // namespace fennimarch
