// The step observer: what a host installed to watch a run token by token
// and reduction by reduction, and the parse's reporter of those steps.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "fennimarch.h"
#include "scanner.h"

namespace fennimarch {

struct StepObservation {
    fennimarch_step_observer observer = nullptr;
    void* context = nullptr;
    // The run's thread while it is inside the observer (the run is paused
    // there), else no thread.
    std::atomic<std::thread::id> observingThread{};
};

// Whether the calling thread is the run's, inside the step observer.
bool InsideStepObserver();

// Tells the installed observer the steps of one parse. Made only when an
// observer is installed, so a parse nobody watches pays nothing for it.
class StepReporter {
public:
    StepReporter();
    void Read(const Lexeme& lexeme, bool statementStart, int stackDepth);
    void Reduced(int rule, int stackDepth);

private:
    void Tell();
    int LineOf(std::uint32_t offset) const;

    std::vector<std::uint32_t> lineStarts_;  // offset of each line's first byte
    fennimarch_step step_{};
};

}  // namespace fennimarch
