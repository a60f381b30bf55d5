/*
 * Reports a parse to the host's callback, one token read or reduction at a time. Read and Reduced
 * fill in the same step record, and Tell adds the execution state and passes its address on, so a
 * reduction still carries the token, position and line of the last Read. Line numbers come from
 * the scanner's text, which must be in place before a reporter is made.
 */
#include "step_observer.h"

#include <algorithm>
#include <iterator>

#include "automaton.h"
#include "engine_state.h"
#include "grammar.h"
#include "parser_tables.h"
#include "token_kind.h"

namespace fennimarch {
namespace {

// The rules' names, in rule-number order, as the grammar's table gives them.
constexpr const char* kRuleNames[] = {
#define FENNIMARCH_RULE_TEXT(name, ...) #name,
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_TEXT)
#undef FENNIMARCH_RULE_TEXT
};
// Rule numbers index the names directly, so a table of another size must not compile.
static_assert(std::size(kRuleNames) == tables::kRuleCount + 1);

fennimarch_execution_state PublicState(std::int32_t state) {
    switch (state) {
        case Skip: return FENNIMARCH_EXECUTION_SKIP;
        case Break: return FENNIMARCH_EXECUTION_BREAK;
        case Continue: return FENNIMARCH_EXECUTION_CONTINUE;
        default: return FENNIMARCH_EXECUTION_RUN;
    }
}

}  // namespace

bool InsideStepObserver() { return Engine.steps.observingThread.load() == std::this_thread::get_id(); }

StepReporter::StepReporter() {
    const ScannerState& scanner = Engine.scanner;
    lineStarts_.push_back(0);
    for (std::uint32_t i = 0; i < scanner.length; ++i) {
        if (scanner.chars[i] == '\n') lineStarts_.push_back(i + 1);
    }
    step_.token = FENNIMARCH_TOKEN_OPERATOR;
    step_.symbol = tables::SymbolName[0];
    step_.line = 1;
}

int StepReporter::LineOf(std::uint32_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

void StepReporter::Read(const Lexeme& lexeme, bool statementStart, int stackDepth) {
    const bool atEnd = lexeme.code <= END_OF_INPUT;
    step_.kind = FENNIMARCH_STEP_TOKEN_READ;
    step_.token = TokenKindOf(lexeme.code);
    step_.symbol = tables::SymbolName[atEnd ? 0 : TranslateToken(lexeme.code)];
    // The end of input has no text, so it is placed just past the last byte.
    step_.start = atEnd ? Engine.scanner.length : lexeme.start;
    step_.length = atEnd ? 0 : lexeme.end - lexeme.start;
    step_.rule = nullptr;
    step_.statement_start = statementStart;
    step_.stack_depth = stackDepth;
    step_.line = LineOf(static_cast<std::uint32_t>(step_.start));
    Tell();
}

void StepReporter::Reduced(int rule, int stackDepth) {
    step_.kind = FENNIMARCH_STEP_REDUCTION;
    step_.rule = kRuleNames[rule];
    step_.statement_start = false;
    step_.stack_depth = stackDepth;
    Tell();
}

void StepReporter::Tell() {
    StepObservation& observation = Engine.steps;
    step_.state = PublicState(Engine.execState);
    // Set before the call, so that InsideStepObserver is already true for whatever the observer
    // calls on this thread.
    observation.observingThread.store(std::this_thread::get_id());
    observation.observer(observation.context, &step_);
    observation.observingThread.store(std::thread::id());
}

}  // namespace fennimarch

bool fennimarch_set_step_observer(fennimarch_step_observer observer, void* user) noexcept {
    using fennimarch::Engine;
    fennimarch::EngineClaim claim;
    // A refused claim leaves the earlier observer and its context in place.
    if (!claim) return false;
    Engine.steps.observer = observer;
    Engine.steps.context = user;
    return true;
}
