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
#include "profile/run_profile.h"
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

fennimarch_run_result ResultOf(std::int32_t parse) {
    switch (parse) {
        case ParseAccepted: return FENNIMARCH_RUN_ACCEPTED;
        case ParseSyntaxError: return FENNIMARCH_RUN_SYNTAX_ERROR;
        case ParseStackOverflow: return FENNIMARCH_RUN_STACK_OVERFLOW;
        default: return Engine.runEnd == RunEnd::Stopped ? FENNIMARCH_RUN_STOPPED : FENNIMARCH_RUN_OUT_OF_MEMORY;
    }
}

// A run that starts in `state`: Run executes the script, Skip reads it as
// code that is skipped, in which no statement runs an action or changes
// the state, so the whole script is read without effect.
fennimarch_run_result RunText(std::string_view script, ExecState state) {
    EngineClaim claim;
    if (!claim) return FENNIMARCH_RUN_REFUSED;
    ActiveRun active;
    ClassicNumbers numbers;
    Engine.lineCounter = 1;
    Engine.execState = state;
    Engine.runEnd = RunEnd::None;
    Engine.stopRequested.store(false);
    ForgetLines(Engine.lines);
    // A check executes nothing: there is nothing to profile.
    ProfiledRun profile;
    std::int32_t parse;
    try {
        ScanText(script);
        if (state == Run) profile.Start();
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
    FlushEcho();
    const fennimarch_run_result result = ResultOf(parse);
    profile.Finish(result);
    return result;
}

}  // namespace
}  // namespace fennimarch

// The version the build gives the library is the one the header declares.
static_assert(FENNIMARCH_VERSION_MAJOR == FENNIMARCH_BUILD_VERSION_MAJOR &&
                  FENNIMARCH_VERSION_MINOR == FENNIMARCH_BUILD_VERSION_MINOR &&
                  FENNIMARCH_VERSION_PATCH == FENNIMARCH_BUILD_VERSION_PATCH,
              "fennimarch.h declares another version than the build's");

fennimarch_run_result fennimarch_run_script(const char* script, std::size_t length) noexcept {
    return fennimarch::RunText(script != nullptr ? std::string_view(script, length) : std::string_view(),
                               fennimarch::Run);
}

fennimarch_run_result fennimarch_check_script(const char* script, std::size_t length) noexcept {
    return fennimarch::RunText(script != nullptr ? std::string_view(script, length) : std::string_view(),
                               fennimarch::Skip);
}

void fennimarch_request_stop() noexcept { fennimarch::Engine.stopRequested.store(true); }

bool fennimarch_set_parse_trace(bool on) noexcept {
    fennimarch::EngineClaim claim;
    if (claim) fennimarch::Engine.parser.parseTrace = on;
    return static_cast<bool>(claim);
}

bool fennimarch_set_loop_replay(bool on) noexcept {
    fennimarch::EngineClaim claim;
    if (claim) fennimarch::Engine.parser.loopReplay = on;
    return static_cast<bool>(claim);
}

const char* fennimarch_version() noexcept { return FENNIMARCH_VERSION; }
