#include "script_runs.h"

#include "script_input.h"
#include "standard_output.h"

ScriptRuns::ScriptRuns(bool raw, std::optional<double> timeoutSeconds) : raw_(raw) {
    if (!timeoutSeconds) return;
    timeLimit_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(*timeoutSeconds));
    watchdog_.emplace();
}

ExitStatus ScriptRuns::Run(const std::string& script) {
    fennimarch::RegisterBuiltins();
    if (watchdog_) watchdog_->RunStarted(timeLimit_);
    fennimarch::RunResult result = fennimarch::RunScript(raw_ ? script : WithCarriageReturns(script));
    bool overdue = watchdog_ && watchdog_->RunEnded();
    lastResult_ = result;
    if (!FlushOutput()) return kOutputFailed;
    if (result == fennimarch::RunResult::Stopped && overdue) return kTimedOut;
    return result == fennimarch::RunResult::Accepted ? kAllAccepted : kRunFailed;
}

ExitStatus CombinedStatus(ExitStatus sofar, ExitStatus next) {
    if (sofar == kOutputFailed || next == kOutputFailed) return kOutputFailed;
    if (next == kTimedOut) return kTimedOut;
    return sofar == kAllAccepted ? next : sofar;
}
