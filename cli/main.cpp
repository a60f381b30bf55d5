// fennimarch: runs scripts through the engine, one run per FILE or -e
// SCRIPT, in one process, so later runs see the variables of earlier ones.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exit_status.h"
#include "fennimarch.hpp"
#include "interactive_session.h"
#include "runner_options.h"
#include "script_input.h"
#include "script_runs.h"
#include "standard_output.h"

namespace {

// Reads every source before anything runs, so that a bad FILE costs no
// partial output. Returns false after reporting the first failure.
bool ReadSources(const std::vector<ScriptSource>& sources, std::vector<std::string>& scripts) {
    for (const ScriptSource& source : sources) {
        if (source.kind == ScriptSource::Kind::Inline) {
            scripts.push_back(source.text);
            continue;
        }
        std::string content;
        std::string error;
        if (!ReadScriptFile(source.text, fennimarch::MemoryLimit(), content, error)) {
            std::fprintf(stderr, "fennimarch: %s: %s\n", source.text == "-" ? "standard input" : source.text.c_str(),
                         error.c_str());
            return false;
        }
        scripts.push_back(std::move(content));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    OccupyClosedStandardStreams();
    RunnerOptions options = ParseRunnerOptions(argc, argv);
    if (options.sources.empty() && !options.interactive) {
        if (isatty(STDIN_FILENO)) {
            options.interactive = true;
        } else {
            options.sources.push_back({ScriptSource::Kind::File, "-"});
        }
    }
    if (options.memoryLimit) fennimarch::SetMemoryLimit(*options.memoryLimit);

    std::vector<std::string> scripts;
    if (!ReadSources(options.sources, scripts)) return kBadInvocation;

    // A person at a terminal sees each text as it is produced.
    InstallOutputSink(isatty(STDOUT_FILENO));
    fennimarch::SetParseTrace(options.trace);
    fennimarch::SetLoopReplay(options.replay);
    // The watchdog's thread leaves Ctrl+C to this one, whose read of the
    // terminal it must interrupt.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    ScriptRuns runs(options.raw, options.timeoutSeconds);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);

    ExitStatus status = kAllAccepted;
    for (const std::string& script : scripts) {
        status = CombinedStatus(status, runs.Run(script));
        if (status == kOutputFailed) return status;
    }
    if (options.interactive) status = CombinedStatus(status, RunInteractiveSession(runs));
    return status;
}
