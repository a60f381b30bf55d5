// libFuzzer target: arbitrary bytes as script runs.
//
// The input is cut at every byte 0x01 into up to kMaxRuns scripts, which run
// one after the other in one process, as a host runs them: the built-ins are
// registered before each run, and later runs see the variables of earlier
// ones. Before each input the engine forgets the variables of the previous
// input, so that an input behaves the same however often and after whatever
// it runs, and the memory ceiling applies to each input afresh.
//
// Besides the sanitizers, each run is checked against what its result says:
// every text handed to the sink ends with a NUL at its length and holds none
// before it; the end marker comes at most once per run; an accepted run ends
// with it; and a run that ended early ends with the error line that says why.
// A watchdog stops runs that outlast runTime (scripts may loop for ever); a
// run reported as stopped that the watchdog did not stop is a fault too.
// And every input runs twice, with loop passes replayed and without; both
// must give the same output (see LLVMFuzzerTestOneInput).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine_state.h"
#include "fennimarch.hpp"
#include "thread_watchdog.h"

namespace {

constexpr char kRunSeparator = '\x01';
constexpr std::size_t kMaxRuns = 8;
constexpr std::size_t kMemoryLimit = std::size_t{64} << 20;
// FENNIMARCH_FUZZ_RUN_MS changes it: a corpus replay wants no long waits.
std::chrono::milliseconds runTime(1000);
// Once a run of an input had to be stopped, the later runs of that input get
// less time: an input of runs that all loop would otherwise take seconds.
constexpr auto kRunTimeAfterAStop = std::chrono::milliseconds(100);
constexpr std::string_view kEndMarker = "<Fennimarch>End\r\n";

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "script_fuzzer: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

// What a run handed to the sink, as far as the checks need it.
struct RunOutput {
    int endMarkers = 0;
    std::size_t texts = 0;
    std::string lastHead;  // the first bytes of the last text
    std::string lastTail;  // its last bytes
    bool lastIsEnd = false;
    std::uint64_t hash = 0;  // FNV-1a over the texts and their lengths

    void Clear() { *this = RunOutput{}; }
};

void CheckText(void* context, const char* text, std::size_t length) {
    if (text == nullptr) Fault("sink received a null text");
    if (text[length] != '\0') Fault("text not terminated at its length");
    if (std::memchr(text, '\0', length) != nullptr) Fault("text holds a NUL before its length");
    auto& out = *static_cast<RunOutput*>(context);
    std::string_view view(text, length);
    out.lastIsEnd = view == kEndMarker;
    if (out.lastIsEnd) ++out.endMarkers;
    ++out.texts;
    for (char c : view) out.hash = (out.hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    out.hash = (out.hash ^ length) * 1099511628211ull;
    out.lastHead.assign(view.substr(0, 16));
    out.lastTail.assign(view.substr(length > 64 ? length - 64 : 0));
}

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && std::string_view(text).substr(text.size() - tail.size()) == tail;
}

void CheckRun(fennimarch::RunResult result, const RunOutput& out, bool stoppedByWatchdog) {
    using fennimarch::RunResult;
    if (out.endMarkers > 1) Fault("end marker more than once in a run");
    const bool errorLine = out.lastHead.rfind("<Error Line", 0) == 0;
    switch (result) {
        case RunResult::Accepted:
            if (!out.lastIsEnd) Fault("accepted run does not end with the end marker");
            break;
        case RunResult::SyntaxError:
            if (!errorLine || out.lastTail.find("\">parse error") == std::string::npos)
                Fault("syntax error run does not end with a parse error line");
            break;
        case RunResult::StackOverflow:
            if (!errorLine || !EndsWith(out.lastTail, "parser stack overflow"))
                Fault("stack overflow run does not end with its error line");
            break;
        case RunResult::Stopped:
            if (!stoppedByWatchdog) Fault("run stopped without a stop request");
            if (!errorLine || !EndsWith(out.lastTail, "run stopped\r\n"))
                Fault("stopped run does not end with its error line");
            break;
        case RunResult::OutOfMemory:
            if (!errorLine || !EndsWith(out.lastTail, "out of memory\r\n"))
                Fault("out-of-memory run does not end with its error line");
            break;
        default: Fault("unknown run result");
    }
}

// Drops every variable, temporary and registered function, as if the
// process had just started.
void ForgetEverything() {
    using fennimarch::Engine;
    std::destroy_at(&Engine.variableTable);
    std::construct_at(&Engine.variableTable);
    Engine.funcList.clear();
    Engine.tempCounter = 1;
    Engine.memory.used = 0;
}

// What all runs of one input gave.
struct InputOutcome {
    std::uint64_t hash = 14695981039346656037ull;  // over every text, in order
    std::string results;                           // one digit per run
    bool cutShort = false;                         // a run was stopped or ran out of memory
};

InputOutcome RunInput(std::string_view input, bool replay) {
    static ThreadWatchdog watchdog;
    static RunOutput out;
    InputOutcome outcome;
    ForgetEverything();
    fennimarch::SetLoopReplay(replay);
    for (std::size_t run = 0; run < kMaxRuns; ++run) {
        std::size_t cut = input.find(kRunSeparator);
        std::string_view piece = input.substr(0, cut);
        // A copy of exactly the script's bytes, so that a read past them is
        // caught; every other run goes through the terminated-text entry.
        const bool terminated = run % 2 == 1;
        std::unique_ptr<char[]> script(new char[piece.size() + (terminated ? 1 : 0)]);
        std::memcpy(script.get(), piece.data(), piece.size());
        if (terminated) script[piece.size()] = '\0';
        out.Clear();
        out.hash = outcome.hash;
        fennimarch::SetOutputSink(CheckText, &out);
        fennimarch::RegisterBuiltins();
        watchdog.RunStarted(outcome.cutShort ? std::min(kRunTimeAfterAStop, runTime) : runTime);
        fennimarch::RunResult result = terminated ? fennimarch::RunScript(static_cast<const char*>(script.get()))
                                                  : fennimarch::RunScript(std::string_view(script.get(), piece.size()));
        bool stopped = watchdog.RunEnded();
        fennimarch::SetOutputSink(nullptr, nullptr);
        CheckRun(result, out, stopped);
        outcome.hash = out.hash;
        outcome.results += static_cast<char>('0' + static_cast<int>(result));
        if (result == fennimarch::RunResult::Stopped || result == fennimarch::RunResult::OutOfMemory)
            outcome.cutShort = true;
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + 1);
    }
    fennimarch::SetLoopReplay(true);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The scanner echoes stray line feeds to standard output.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    fennimarch::SetMemoryLimit(kMemoryLimit);
    if (const char* ms = std::getenv("FENNIMARCH_FUZZ_RUN_MS"); ms != nullptr && std::atoi(ms) > 0)
        runTime = std::chrono::milliseconds(std::atoi(ms));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Loop passes replayed from a record must give exactly what scanning
    // and parsing them afresh gives, unless a run was cut short, where the
    // moment depends on speed and on the memory the records take.
    InputOutcome replayed = RunInput(input, true);
    if (replayed.cutShort) return 0;
    InputOutcome plain = RunInput(input, false);
    if (plain.cutShort) return 0;
    if (plain.results != replayed.results) Fault("replaying loop passes changes how runs end");
    if (plain.hash != replayed.hash) Fault("replaying loop passes changes the output");
    return 0;
}
