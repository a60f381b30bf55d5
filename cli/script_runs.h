// One script run as the runner makes it, shared by the sources of the
// command line and the interactive session.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "exit_status.h"
#include "fennimarch.hpp"
#include "run_watchdog.h"

class ScriptRuns {
public:
    // Runs get the engine settings of the command line; with a time limit a
    // watchdog stops a run that outlasts it.
    ScriptRuns(bool raw, std::optional<double> timeoutSeconds);

    // Registers the built-ins and runs `script` (its line feeds converted
    // unless raw); output is flushed when the run ends. Returns the status
    // this run deserves on its own.
    ExitStatus Run(const std::string& script);
    // How the last run ended.
    fennimarch::RunResult LastResult() const { return lastResult_; }

private:
    bool raw_;
    std::chrono::steady_clock::duration timeLimit_{};
    std::optional<RunWatchdog> watchdog_;
    fennimarch::RunResult lastResult_ = fennimarch::RunResult::Accepted;
};

// The status of a sequence of runs after one more run's status.
ExitStatus CombinedStatus(ExitStatus sofar, ExitStatus next);
