// One script run as the runner makes it, shared by the sources of the
// command line and the interactive session.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "fennimarch.hpp"

class ScriptRuns {
public:
    // Runs get the engine settings of the command line; with a time limit
    // the watchdog (which must have been started) stops a run that outlasts
    // it. `memoryLimit` bounds all a run takes: the script's values, and the
    // texts the runner and the engine hold for it.
    ScriptRuns(bool raw, std::optional<double> timeoutSeconds, std::size_t memoryLimit);

    // Runs `script` as typed, its line feeds converted unless raw.
    ExitStatus Run(const std::string& script);
    // How the last run ended.
    fennimarch::RunResult LastResult() const { return lastResult_; }

    // Registers the built-ins and runs `text`, already converted, while the
    // runner holds `held` bytes for this run and those to come (the text's
    // own bytes among them); the engine's copy of the text comes on top.
    // Output is flushed when the run ends. Returns the status this run
    // deserves on its own.
    ExitStatus RunPrepared(std::string_view text, std::size_t held);

private:
    bool raw_;
    std::optional<std::chrono::steady_clock::duration> timeLimit_;
    std::size_t memoryLimit_;
    fennimarch::RunResult lastResult_ = fennimarch::RunResult::Accepted;
};

// The status of a sequence of runs after one more run's status.
ExitStatus CombinedStatus(ExitStatus sofar, ExitStatus next);
