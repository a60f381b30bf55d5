// fennimarch: runs scripts through the engine, one run per FILE or -e
// SCRIPT, in one process, so later runs see the variables of earlier ones.
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "exit_status.h"
#include "fennimarch.hpp"
#include "interactive_session.h"
#include "profile_table.h"
#include "run_watchdog.h"
#include "runner_options.h"
#include "script_input.h"
#include "script_runs.h"
#include "standard_output.h"
#include "syntax_check.h"
#include "termination_signals.h"

namespace {

std::string SourceName(const ScriptSource& source) {
    if (source.kind == ScriptSource::Kind::Inline) return "-e";
    return source.text == "-" ? "standard input" : source.text;
}

ReadOutcome TakeInline(const std::string& text, bool raw, InputBudget& budget, std::string& content) {
    const std::size_t length = raw ? text.size() : LengthWithCarriageReturns(text);
    if (!budget.Fits(length)) return ReadOutcome::TooLarge;
    content = raw ? text : WithCarriageReturns(text);
    budget.Take(length);
    return ReadOutcome::Read;
}

// Reads every source, its line feeds converted, before anything runs, so
// that a bad FILE costs no partial output. Returns kAllAccepted, or the
// status after reporting the first failure.
ExitStatus ReadSources(const RunnerOptions& options, InputBudget& budget, std::vector<std::string>& scripts) {
    for (const ScriptSource& source : options.sources) {
        std::string content;
        std::string error;
        const ReadOutcome outcome = source.kind == ScriptSource::Kind::Inline
                                        ? TakeInline(source.text, options.raw, budget, content)
                                        : ReadScriptFile(source.text, options.raw, budget, content, error);
        const std::string name = SourceName(source);
        switch (outcome) {
            case ReadOutcome::Read: break;
            case ReadOutcome::Unreadable:
                std::fprintf(stderr, "fennimarch: %s: %s\n", name.c_str(), error.c_str());
                return kBadInvocation;
            case ReadOutcome::TooLarge:
                std::fprintf(stderr,
                             "fennimarch: %s: out of memory: its run would take more than the memory limit of %zu "
                             "bytes (see --memory-limit)\n",
                             name.c_str(), budget.limit);
                return kRunFailed;
            case ReadOutcome::OutOfMemory:
                std::fprintf(stderr, "fennimarch: %s: out of memory\n", name.c_str());
                return kRunFailed;
        }
        scripts.push_back(std::move(content));
    }
    return kAllAccepted;
}

int RunAll(int argc, char** argv) {
    OccupyClosedStandardStreams();
    RunnerOptions options = ParseRunnerOptions(argc, argv);
    if (options.sources.empty() && !options.interactive) {
        if (isatty(STDIN_FILENO) && !options.check) {
            options.interactive = true;
        } else {
            options.sources.push_back({ScriptSource::Kind::File, "-"});
        }
    }
    if (options.memoryLimit) fennimarch::SetMemoryLimit(*options.memoryLimit);
    InputBudget budget;
    budget.limit = fennimarch::MemoryLimit();

    std::vector<std::string> scripts;
    if (ExitStatus read = ReadSources(options, budget, scripts); read != kAllAccepted) return read;
    if (options.check) return CheckScripts(options.sources, scripts);

    std::string error;
    if (!StartWatchdog(error) && options.timeoutSeconds) {
        std::fprintf(stderr, "fennimarch: cannot set up --timeout: %s\n", error.c_str());
        return kBadInvocation;
    }
    // A person at a terminal sees each text as it is produced.
    InstallOutputSink(isatty(STDOUT_FILENO));
    fennimarch::SetParseTrace(options.trace);
    fennimarch::SetLoopReplay(options.replay);
    CatchTerminationSignals();
    ScriptRuns runs(options.raw, options.timeoutSeconds, budget.limit);

    ExitStatus status = kAllAccepted;
    std::size_t held = budget.held;
    fennimarch::SetProfile(options.profile);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        std::string& script = scripts[i];
        if (int signal = TerminationSignal()) EndBySignal(signal);
        status = CombinedStatus(status, runs.RunPrepared(script, held));
        held -= script.size();
        std::string().swap(script);  // its memory goes to the runs after it
        if (status == kOutputFailed) return status;
        if (options.profile) WriteProfileTable(stderr, SourceName(options.sources[i]));
    }
    // The runs of a session are typed, not profiled.
    fennimarch::SetProfile(false);
    if (int signal = TerminationSignal()) EndBySignal(signal);
    if (options.interactive) status = CombinedStatus(status, RunInteractiveSession(runs));
    if (int signal = TerminationSignal()) EndBySignal(signal);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing the runner meets ends it by an uncaught exception: what was
    // printed is written out and the failure said in one line.
    try {
        return RunAll(argc, argv);
    } catch (const std::bad_alloc&) {
        FlushOutput();
        std::fputs("fennimarch: out of memory\n", stderr);
        return kRunFailed;
    } catch (const std::system_error& failure) {
        FlushOutput();
        std::fprintf(stderr, "fennimarch: %s\n", failure.what());
        return kBadInvocation;
    }
}
