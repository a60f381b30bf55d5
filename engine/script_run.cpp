// The run entry: one call runs one script, start to end.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <new>

#include "engine_state.h"
#include "fennimarch.h"
#include "output.h"
#include "parser.h"
#include "scanner.h"

namespace fennimarch {
namespace {

// Numbers are formatted and read the same whatever locale the host set.
class ClassicNumbers {
public:
    ClassicNumbers() {
        static locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
        previous_ = classic != nullptr ? uselocale(classic) : nullptr;
    }
    ~ClassicNumbers() {
        if (previous_ != nullptr) uselocale(previous_);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t previous_;
};

// Marks the run as active for as long as it lasts.
class ActiveRun {
public:
    ActiveRun() { Engine.runActive = true; }
    ~ActiveRun() { Engine.runActive = false; }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
};

RunResult ResultOf(std::int32_t parse) {
    switch (parse) {
        case ParseAccepted: return RunResult::Accepted;
        case ParseSyntaxError: return RunResult::SyntaxError;
        case ParseStackOverflow: return RunResult::StackOverflow;
        default: return Engine.runEnd == RunEnd::Stopped ? RunResult::Stopped : RunResult::OutOfMemory;
    }
}

}  // namespace

RunResult RunScript(std::string_view script) {
    EngineClaim claim;
    if (!claim) return RunResult::Refused;
    ActiveRun active;
    ClassicNumbers numbers;
    Engine.lineCounter = 1;
    Engine.execState = Run;
    Engine.runEnd = RunEnd::None;
    Engine.stopRequested.store(false);
    std::int32_t parse;
    try {
        ScanText(script);
        parse = ParseScript();
    } catch (const std::bad_alloc&) {
        try {
            RaiseRunEnd(RunEnd::OutOfMemory);
        } catch (const std::bad_alloc&) {
            // Not even the error line could be put together: it is sent
            // from the stack, with a long quoted token cut.
            ReportErrorWithoutMemory("out of memory\r\n");
            Engine.runEnd = RunEnd::OutOfMemory;
        }
        parse = ParseEndedEarly;
    }
    // The scanner echoes stray line feeds to standard output.
    std::fflush(stdout);
    return ResultOf(parse);
}

RunResult RunScript(const char* script) {
    return RunScript(script != nullptr ? std::string_view(script, std::strlen(script)) : std::string_view());
}

void RequestStop() { Engine.stopRequested.store(true); }

bool SetParseTrace(bool on) {
    EngineClaim claim;
    if (claim) Engine.parser.parseTrace = on;
    return static_cast<bool>(claim);
}

bool SetLoopReplay(bool on) {
    EngineClaim claim;
    if (claim) Engine.parser.loopReplay = on;
    return static_cast<bool>(claim);
}

const char* Version() { return FENNIMARCH_VERSION; }

}  // namespace fennimarch
