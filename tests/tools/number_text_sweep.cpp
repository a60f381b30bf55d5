// Checks the engine's number-to-text conversion against "%g" of the float
// widened to double for every one of the 2^32 float bit patterns (finite
// numbers, both infinities and every NaN), in parallel threads.
//
//   number_text_sweep [THREADS] [FIRST LAST]   bit patterns FIRST..LAST, hex
//
// Prints the mismatches (the first 20) and a summary; exits 1 on any.
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "value.h"

namespace {

std::atomic<std::uint64_t> mismatches{0};
std::mutex printing;

void Sweep(std::uint64_t first, std::uint64_t last) {
    char expected[fennimarch::kNumberTextSize];
    char actual[fennimarch::kNumberTextSize];
    for (std::uint64_t bits = first; bits <= last; ++bits) {
        const float number = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(number));
        fennimarch::FormatNumber(number, actual);
        if (std::strcmp(expected, actual) == 0) continue;
        if (mismatches.fetch_add(1) < 20) {
            std::lock_guard<std::mutex> lock(printing);
            std::printf("0x%08" PRIx64 ": \"%%g\" gives %s, the engine %s\n", bits, expected, actual);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 8;
    std::uint64_t first = argc > 3 ? std::strtoull(argv[2], nullptr, 16) : 0;
    std::uint64_t last = argc > 3 ? std::strtoull(argv[3], nullptr, 16) : 0xFFFFFFFFu;
    if (threads == 0 || first > last || last > 0xFFFFFFFFu) {
        std::fprintf(stderr, "usage: number_text_sweep [THREADS] [FIRST LAST]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Small slices handed out in turn, so that slow ranges (long decimal
    // expansions) do not leave one thread working alone at the end.
    constexpr std::uint64_t kSlice = 1 << 20;
    std::atomic<std::uint64_t> next{first};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (;;) {
                std::uint64_t from = next.fetch_add(kSlice);
                if (from > last) return;
                Sweep(from, std::min(last, from + kSlice - 1));
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%" PRIu64 " bit patterns (0x%08" PRIx64 "..0x%08" PRIx64 "), %" PRIu64
                " mismatches, %.0f s on %u threads\n",
                last - first + 1, first, last, mismatches.load(), seconds, threads);
    return mismatches.load() == 0 ? 0 : 1;
}
