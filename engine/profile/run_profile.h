// A profiled run from its start to its end: the counts, the sampling
// thread and the clock, and the rows kept once the run has ended.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "fennimarch.h"

namespace fennimarch {

// Samples, on a thread of its own, the line the run is on.
class LineSampler;

class ProfiledRun {
public:
    ProfiledRun();
    ~ProfiledRun();
    ProfiledRun(const ProfiledRun&) = delete;
    ProfiledRun& operator=(const ProfiledRun&) = delete;

    // Once the run's text is in the scanner: when the profile is on, sets
    // up the counts and starts the clock and the sampling. Without memory
    // or a thread for them the run goes on unprofiled, and no profile is
    // kept. Throws nothing.
    void Start() noexcept;
    // Once the parse has ended: stops the sampling and keeps the rows.
    void Finish(fennimarch_run_result result) noexcept;

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point begin_;
    std::unique_ptr<LineSampler> sampler_;
};

}  // namespace fennimarch
