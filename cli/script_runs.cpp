/*
 * Turns a script's text into an exit status by way of the engine. Run converts line feeds unless
 * raw, then RunPrepared charges the texts to the memory limit, runs the script and flushes its
 * output. CombinedStatus folds successive statuses into one.
 */
#include "script_runs.h"

#include <algorithm>
#include <cstdio>

#include "run_watchdog.h"
#include "script_input.h"
#include "standard_output.h"

ScriptRuns::ScriptRuns(bool raw, std::optional<double> timeoutSeconds, std::size_t memoryLimit)
    : raw_(raw), memoryLimit_(memoryLimit) {
    if (!timeoutSeconds) return;
    timeLimit_ =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*timeoutSeconds));
}

ExitStatus ScriptRuns::Run(const std::string& script) {
    if (raw_) return RunPrepared(script, script.size());
    const std::string converted = WithCarriageReturns(script);
    // Both strings live through the run: 10 bytes with 2 bare line feeds hold 10 + 12, and the
    // engine's copy makes 34.
    return RunPrepared(converted, script.size() + converted.size());
}

ExitStatus ScriptRuns::RunPrepared(std::string_view text, std::size_t held) {
    // What the texts take is taken from the script's values' share.
    const std::size_t texts = held + text.size();
    // A sum below `held` has wrapped around.
    if (texts < held || texts > memoryLimit_) {
        std::fprintf(stderr,
                     "fennimarch: out of memory: the input takes more than the memory limit of %zu bytes "
                     "(see --memory-limit)\n",
                     memoryLimit_);
        return kRunFailed;
    }
    // Texts that fill the limit exactly leave 1 here, not 0.
    fennimarch::SetMemoryLimit(std::max<std::size_t>(memoryLimit_ - texts, 1));
    // Without its functions the script would read "print" as a variable.
    if (!fennimarch::RegisterBuiltins()) {
        std::fputs("fennimarch: out of memory: the built-in functions could not be registered\n", stderr);
        lastResult_ = fennimarch::RunResult::OutOfMemory;
        return kRunFailed;
    }
    ResumeOutput();
    WatchRun(timeLimit_);
    fennimarch::RunResult result = fennimarch::RunScript(text);
    // Flushed before the watch ends, so a stalled reader is still held to the deadline.
    const bool written = FlushOutput();
    const bool overdue = EndWatch();
    lastResult_ = result;
    if (!written) return kOutputFailed;
    // An overdue run that finished by itself with its output written keeps its own result.
    if (overdue && (result == fennimarch::RunResult::Stopped || OutputAbandoned())) return kTimedOut;
    return result == fennimarch::RunResult::Accepted ? kAllAccepted : kRunFailed;
}

ExitStatus CombinedStatus(ExitStatus sofar, ExitStatus next) {
    if (sofar == kOutputFailed || next == kOutputFailed) return kOutputFailed;
    // A timeout replaces an earlier kRunFailed; otherwise the first failure stays.
    if (next == kTimedOut) return kTimedOut;
    return sofar == kAllAccepted ? next : sofar;
}
