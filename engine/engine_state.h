// EngineState: all of the engine's process-wide state, in one place.
//
// One run at a time. Each run renews the line counter, the execution state,
// the scanner's buffer and the parser's own state; the variables, the
// temporaries with their counter, and the function list live for the whole
// process, so later runs see what earlier runs left.
#pragma once

#include <atomic>
#include <cstdint>

#include "builtins.h"
#include "fennimarch.h"
#include "memory_account.h"
#include "parser.h"
#include "profile/line_index.h"
#include "profile/profile_state.h"
#include "scanner.h"
#include "step_observer.h"
#include "variable_store.h"

namespace fennimarch {

// Steers which rule actions do their work.
enum ExecState : std::int32_t {
    Run = 0,       // actions execute
    Skip = 1,      // a false branch or finished then-branch is being parsed
    Break = 2,     // skipping to the end of the innermost loop, which then ends
    Continue = 3,  // skipping to the end of the innermost loop, which repeats
};

// Why a run is ending before its parse would: it ends at the next token.
enum class RunEnd : std::int32_t { None, Stopped, OutOfMemory };

struct OutputPath {
    fennimarch_output_sink sink = nullptr;
    void* context = nullptr;
    fennimarch_error_observer errorObserver = nullptr;
    void* errorContext = nullptr;
    fennimarch_line_feed_echo lineFeedEcho = FENNIMARCH_ECHO_TO_STANDARD_OUTPUT;
    fennimarch_print_observer printObserver = nullptr;
    void* printContext = nullptr;
};

struct EngineState {
    std::int64_t lineCounter = 1;  // wide enough for any number of loop passes
    std::int32_t execState = Run;
    FuncList funcList;
    ArgNodePool argNodes;
    VariableTable variableTable;
    std::uint64_t tempCounter = 1;  // the next temporary's number
    ScannerState scanner;
    ParserState parser;
    OutputPath output;
    StepObservation steps;
    MemoryAccount memory;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> busy{false};  // held by the one call that uses the state
    bool runActive = false;         // RunScript is between its start and its return
    RunEnd runEnd = RunEnd::None;
    // Where the run's text lines start, made when the profile or the print
    // observer first needs it in a run.
    LineIndex lines;
    ProfileState profile;
};

extern EngineState Engine;

// Holds the engine for one call that uses its state: at most one such call
// proceeds at a time, on any thread; any other, from another thread or from
// inside the output sink during a run, finds it held and is refused. The
// claim's acquire and release also hand the state over between threads.
class EngineClaim {
public:
    EngineClaim() {
        bool idle = false;
        held_ = Engine.busy.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed);
    }
    ~EngineClaim() {
        if (held_) Engine.busy.store(false, std::memory_order_release);
    }
    EngineClaim(const EngineClaim&) = delete;
    EngineClaim& operator=(const EngineClaim&) = delete;
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

// Marks the run to end and reports why, once per run.
void RaiseRunEnd(RunEnd why);

// Whether the run goes on: false once it is to end, or when a stop has been
// requested (which then marks it to end).
inline bool RunGoesOn() {
    if (Engine.stopRequested.load(std::memory_order_relaxed)) RaiseRunEnd(RunEnd::Stopped);
    return Engine.runEnd == RunEnd::None;
}

}  // namespace fennimarch
