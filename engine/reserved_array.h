// A large array reserved once in address space and committed in steps as it
// fills, so it never moves, indexing needs no indirection, and the memory it
// holds grows in large pages where the system offers them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fennimarch {

class ReservedBytes {
public:
    ReservedBytes() = default;
    ~ReservedBytes();
    ReservedBytes(const ReservedBytes&) = delete;
    ReservedBytes& operator=(const ReservedBytes&) = delete;

    // Makes bytes [0, size) usable; returns the bytes newly committed, or
    // -1 when the system refuses.
    std::ptrdiff_t Commit(std::size_t size);
    unsigned char* data() const { return base_; }
    std::size_t committed() const { return committed_; }

    static constexpr std::size_t kReserve = std::size_t{1} << 35;  // 32 GiB of address space
    // Commits grow with what is held: from 64 KiB up to steps of 2 MiB.
    static constexpr std::size_t kFirstStep = std::size_t{1} << 16;
    static constexpr std::size_t kLargestStep = std::size_t{1} << 21;

private:
    unsigned char* base_ = nullptr;
    std::size_t committed_ = 0;
};

}  // namespace fennimarch
