#include "parser.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "automaton.h"
#include "engine_state.h"
#include "replay/loop_replay.h"
#include "output.h"
#include "parser_tables.h"
#include "profile/statement_counts.h"
#include "rule_actions.h"
#include "scanner.h"
#include "step_observer.h"

namespace fennimarch {
namespace {

using namespace tables;

// Expects a local `trace`, fixed for the whole parse.
#define TRACE(...)                                    \
    do {                                              \
        if (trace) std::fprintf(stderr, __VA_ARGS__); \
    } while (0)

void TraceStates(bool trace, const ParseStacks& stacks, const char* title) {
    if (!trace) return;
    std::fputs(title, stderr);
    for (int i = 0; i <= stacks.top; ++i) std::fprintf(stderr, " %d", stacks.states[i]);
    std::fputs("\n", stderr);
}

// "parse error", with the expected tokens when the state shifts fewer than
// five of them.
std::string SyntaxErrorMessage(int state) {
    std::string message = "parse error";
    int base = ActionBase[state];
    if (base == kFlag || base >= kLastPacked) return message;
    int expected[48];
    int count = 0;
    for (int x = std::max(0, -base); x <= kUnknownSymbol; ++x) {
        if (base + x <= kLastPacked && PackedCheck[base + x] == x) expected[count++] = x;
    }
    if (count >= 5) return message;
    for (int i = 0; i < count; ++i) {
        message += i == 0 ? ", expecting `" : " or `";
        message += SymbolName[expected[i]];
        message += "'";
    }
    return message;
}

void TraceReduction(bool trace, int rule) {
    if (!trace) return;
    std::fprintf(stderr, "Reducing via rule %d (line %d), ", rule, RuleLine[rule]);
    for (const std::int8_t* symbol = RuleRhs[rule]; *symbol >= 0; ++symbol)
        std::fprintf(stderr, "%s ", SymbolName[*symbol]);
    std::fprintf(stderr, " -> %s\n", SymbolName[RuleLhs[rule]]);
}

// The hook of a parse nobody observes.
struct NoHook {
    LoopReplay::Takeover BeforeRead(ParseStacks&, int&, std::int32_t&) { return LoopReplay::Declined; }
    void Read(const ParseStacks&, int, const Lexeme&) {}
    void Shifted(const ParseStacks&, int) {}
    void Reduced(const ParseStacks&, int, const Reduction&) {}
    void Interrupted() {}
};

// The hook of an observed parse: tells the step observer of every read and
// reduction, and never lets the replay take over, so every step is real.
struct StepHook {
    StepReporter reporter;
    LoopReplay::Takeover BeforeRead(ParseStacks&, int&, std::int32_t&) { return LoopReplay::Declined; }
    void Read(const ParseStacks& stacks, int state, const Lexeme& lexeme) {
        reporter.Read(lexeme, kAutomaton.startsStatement[state], stacks.top + 1);
    }
    void Shifted(const ParseStacks&, int) {}
    void Reduced(const ParseStacks& stacks, int rule, const Reduction&) { reporter.Reduced(rule, stacks.top + 1); }
    void Interrupted() {}
};

// The LALR(1) driver. `hook` observes every read, shift and reduction, and
// before a token is read may take the parse over (the loop replay does, to
// run a recorded pass); the driver then goes on from the state it leaves.
template <class Hook>
std::int32_t Drive(Hook& hook, bool trace) {
    ParserState& parser = Engine.parser;
    ParseStacks stacks;
    int state = 0;
    int recovering = 0;
    int symbol = 0;
    std::int32_t lookahead = kNoLookahead;
    SemanticValue result{};
    parser.syntaxErrorCount = 0;
    parser.lookahead = kNoLookahead;
    TRACE("Starting parse\n");

    auto endParse = [&](std::int32_t outcome) {
        parser.lookahead = lookahead;
        return outcome;
    };

    for (;;) {
        // Enter `state`: its value slot was pushed by the step that led here.
        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
        if (stacks.Room() <= 0) {
            hook.Interrupted();
            if (!stacks.Grow()) {
                ReportError("parser stack overflow");
                return endParse(ParseStackOverflow);
            }
            TRACE("Stack size increased to %d\n", stacks.capacity);
        }
        TRACE("Entering state %d\n", state);

    decide:
        if (ActionBase[state] != kFlag) {
            // After a then-branch, a token is read only when it is ELSE: any
            // other token is left to be read where it belongs, so a loop that
            // moves the scanner back leaves nothing pending.
            bool deferRead = state == kAutomaton.elseState && lookahead == kNoLookahead && PeekToken() != ELSE;
            if (!deferRead) {
                if (lookahead == kNoLookahead) {
                    if (!RunGoesOn()) return endParse(ParseEndedEarly);
                    switch (hook.BeforeRead(stacks, state, lookahead)) {
                        case LoopReplay::Declined: break;
                        case LoopReplay::TookOver: goto decide;
                        case LoopReplay::RunEnded: return endParse(ParseEndedEarly);
                    }
                    TRACE("Reading a token: ");
                    const Lexeme& lexeme = ReadLexeme();
                    lookahead = lexeme.code;
                    hook.Read(stacks, state, lexeme);
                }
                if (lookahead <= 0) {
                    lookahead = 0;
                    symbol = 0;
                    TRACE("Now at end of input.\n");
                } else {
                    symbol = TranslateToken(lookahead);
                    TRACE("Next token is %d (%s)\n", lookahead, SymbolName[symbol]);
                }
                int action = kAutomaton.shift[state][symbol];
                if (action > 0) {
                    if (action == kFinalState) return endParse(ParseAccepted);
                    TRACE("Shifting token %d (%s), ", lookahead, SymbolName[symbol]);
                    if (lookahead != 0) lookahead = kNoLookahead;
                    stacks.values[stacks.top + 1] = TokenValue();
                    if (recovering > 0) --recovering;
                    state = action;
                    hook.Shifted(stacks, state);
                    continue;
                }
            }
        }

        if (int rule = DefaultRule[state]; rule != 0) {
            TraceReduction(trace, rule);
            const Reduction reduction = Reduce(rule, stacks, result);
            TraceStates(trace, stacks, "state stack now");
            hook.Reduced(stacks, rule, reduction);
            switch (reduction.how) {
                case Reduction::RunEnded: return endParse(ParseEndedEarly);
                case Reduction::Resume:
                    state = stacks.states[stacks.top];
                    TRACE("Entering state %d\n", state);
                    goto decide;
                case Reduction::Enter: state = reduction.next; continue;
            }
        }

        // Syntax error: one message, then recovery, which with these tables
        // always unwinds to the bottom and gives up.
        hook.Interrupted();
        if (recovering == 0) {
            ++parser.syntaxErrorCount;
            ReportError(SyntaxErrorMessage(state));
        }
        if (recovering == 3) {
            if (lookahead == 0) return endParse(ParseSyntaxError);
            TRACE("Discarding token %d (%s).\n", lookahead, SymbolName[symbol]);
            lookahead = kNoLookahead;
        }
        recovering = 3;
        for (;;) {
            int errorBase = ActionBase[state];
            if (errorBase != kFlag) {
                int action = PackedAction(errorBase, kErrorSymbol);
                if (action > 0 && action != kFinalState) {
                    TRACE("Shifting error token, ");
                    stacks.values[stacks.top + 1] = TokenValue();
                    state = action;
                    break;
                }
            }
            if (stacks.top == 0) return endParse(ParseSyntaxError);
            --stacks.top;
            state = stacks.states[stacks.top];
            TraceStates(trace, stacks, "Error: state stack now");
        }
    }
}

}  // namespace

bool ParseStacks::Grow() {
    if (capacity >= kMaxStackSize) return false;
    int larger = std::min(capacity * 2, kMaxStackSize);
    auto newStates = std::make_unique<std::int16_t[]>(static_cast<std::size_t>(larger));
    auto newValues = std::make_unique<SemanticValue[]>(static_cast<std::size_t>(larger));
    std::copy(states, states + top + 1, newStates.get());
    std::copy(values, values + top + 1, newValues.get());
    grownStates = std::move(newStates);
    grownValues = std::move(newValues);
    states = grownStates.get();
    values = grownValues.get();
    capacity = larger;
    return true;
}

Reduction Reduce(int rule, ParseStacks& stacks, SemanticValue& result) {
    const int length = kRules[rule].length;
    if (length > 0) result = stacks.values[stacks.top + 1 - length];
    PlainSite site{stacks.values + stacks.top, &result};
    const bool repeated = RunRuleAction(static_cast<Rule>(rule), site) == ActionEnd::Repeats;
    stacks.top -= length;
    const int exposed = stacks.states[stacks.top];
    const int next = GotoState(RuleLhs[rule], exposed);
    if (Engine.runEnd != RunEnd::None) return {Reduction::RunEnded, repeated, next};
    if (repeated && RepeatResumesIn(exposed)) return {Reduction::Resume, repeated, next};
    stacks.values[stacks.top + 1] = result;
    return {Reduction::Enter, repeated, next};
}

namespace {

// A profiled parse counts its statements as well.
template <class Hook>
std::int32_t DriveWith(bool trace) {
    if (CountingStatements()) {
        CountingHook<Hook> counted;
        return Drive(counted, trace);
    }
    Hook hook;
    return Drive(hook, trace);
}

}  // namespace

std::int32_t ParseScript() {
    const bool trace = Engine.parser.parseTrace;
    if (Engine.steps.observer != nullptr) return DriveWith<StepHook>(trace);
    // Recording and replay stay off while tracing: the trace shows every step.
    if (trace || !Engine.parser.loopReplay) return DriveWith<NoHook>(trace);
    return DriveWith<LoopReplay>(false);
}

}  // namespace fennimarch
