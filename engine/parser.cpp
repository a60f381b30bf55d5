#include "parser.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine_state.h"
#include "loop_replay.h"
#include "memory_account.h"
#include "output.h"
#include "parser_tables.h"
#include "rule_actions.h"
#include "scanner.h"

namespace fennimarch {
namespace {

using namespace tables;

constexpr int kInitialStackSize = 200;
constexpr int kMaxStackSize = 10000;

// Expects a local `trace`, fixed for the whole parse.
#define TRACE(...)                                     \
    do {                                               \
        if (trace) std::fprintf(stderr, __VA_ARGS__);  \
    } while (0)

// The state and value stacks, side by side, starting in storage of the call.
struct Stacks {
    std::int16_t initialStates[kInitialStackSize];
    SemanticValue initialValues[kInitialStackSize];
    std::unique_ptr<std::int16_t[]> grownStates;
    std::unique_ptr<SemanticValue[]> grownValues;
    std::int16_t* states = initialStates;
    SemanticValue* values = initialValues;
    int capacity = kInitialStackSize;
    int top = -1;  // index of the top entry

    bool Grow() {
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

    void TraceStates(bool trace, const char* title) const {
        if (!trace) return;
        std::fputs(title, stderr);
        for (int i = 0; i <= top; ++i) std::fprintf(stderr, " %d", states[i]);
        std::fputs("\n", stderr);
    }
};

// The states in which a statement, and so a WHILE, can begin.
bool CanStartStatement(int state) { return state == 1 || state == 29 || state == 63 || state == 67 || state == 70; }

int Translate(std::int32_t code) { return code > kMaxToken ? kUnknownSymbol : TokenTranslation[code]; }

// The packed action of `state` for `symbol`, or 0 when none matches.
int PackedAction(int base, int symbol) {
    int i = base + symbol;
    if (i < 0 || i > kLastPacked || PackedCheck[i] != symbol) return 0;
    return PackedNext[i];
}

// The packed actions unfolded into a state-by-symbol table, so the driver
// needs one look-up per token; it holds exactly what the packed form says.
struct ShiftTable {
    std::uint8_t next[kStateCount][kUnknownSymbol + 1];
    ShiftTable() {
        for (int state = 0; state < kStateCount; ++state) {
            for (int symbol = 0; symbol <= kUnknownSymbol; ++symbol) {
                int action = ActionBase[state] == kFlag ? 0 : PackedAction(ActionBase[state], symbol);
                next[state][symbol] = static_cast<std::uint8_t>(action > 0 ? action : 0);
            }
        }
    }
};
const ShiftTable kShifts;

int GotoState(int nonterminal, int exposed) {
    int index = nonterminal - kFirstNonterminal;
    int i = GotoBase[index] + exposed;
    if (i >= 0 && i <= kLastPacked && PackedCheck[i] == exposed) return PackedNext[i];
    return DefaultGoto[index];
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
    for (const std::int8_t* symbol = RuleRhs[rule]; *symbol >= 0; ++symbol) std::fprintf(stderr, "%s ", SymbolName[*symbol]);
    std::fprintf(stderr, " -> %s\n", SymbolName[RuleLhs[rule]]);
}

}  // namespace

std::int32_t ParseScript() {
    ParserState& parser = Engine.parser;
    const bool trace = parser.parseTrace;
    // Recording and replay stay off while tracing: the trace shows every step.
    const bool replayOff = trace || !parser.loopReplay;
    Stacks stacks;
    PassRecordings& recordings = Engine.passRecordings;
    recordings.Clear();  // records hold positions of the previous text
    PassRecording* recorder = nullptr;
    int recordedWhile = -1;  // stack index of the recorded loop's WHILE
    int recordStart = 0;     // stack top when the recording began
    int state = 0;
    int recovering = 0;
    int symbol = 0;
    std::int32_t lookahead = kNoLookahead;
    SemanticValue result{};
    parser.syntaxErrorCount = 0;
    parser.lookahead = kNoLookahead;
    TRACE("Starting parse\n");

    auto record = [&](ParseEvent event) {
        recorder->events.push_back(event);
        recorder->maxDepth = std::max(recorder->maxDepth, stacks.top + 1 - recordStart);
        ChargeMemory(sizeof(ParseEvent));
    };
    auto endParse = [&](std::int32_t outcome) {
        parser.lookahead = lookahead;
        return outcome;
    };

    for (;;) {
        // Enter `state`: its value slot was pushed by the step that led here.
        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
        if (stacks.top + 1 >= stacks.capacity) {
            recorder = nullptr;
            if (!stacks.Grow()) {
                ReportError("parser stack overflow");
                return endParse(ParseStackOverflow);
            }
            TRACE("Stack size increased to %d\n", stacks.capacity);
        }
        TRACE("Entering state %d\n", state);

    decide:
        int rule = 0;
        int base = ActionBase[state];
        if (base != kFlag) {
            // After a then-branch, a token is read only when it is ELSE: any
            // other token is left to be read where it belongs, so a loop that
            // moves the scanner back leaves nothing pending.
            bool deferRead = state == kElseState && lookahead == kNoLookahead && PeekToken() != ELSE;
            if (!deferRead) {
                if (lookahead == kNoLookahead) {
                    if (Engine.stopRequested.load(std::memory_order_relaxed)) RaiseRunEnd(RunEnd::Stopped);
                    if (Engine.runEnd != RunEnd::None) return endParse(ParseEndedEarly);
                    const std::uint32_t readAt = Engine.scanner.position;
                    PassRecording* replay = nullptr;
                    if (!replayOff && recorder == nullptr && CanStartStatement(state)) replay = recordings.Find(readAt, state);
                    if (replay != nullptr && stacks.capacity - stacks.top - 2 > replay->maxDepth) {
                        // Run the recorded pass, pass after pass while the loop
                        // repeats, until it ends or the record does: as the
                        // program of its actions when it has one, else event
                        // by event.
                        if (replay->compiled == PassRecording::Compiled::NotYet) {
                            replay->compiled = CompilePass(*replay, replay->program) ? PassRecording::Compiled::Yes
                                                                                     : PassRecording::Compiled::No;
                        }
                        bool goesOn = replay->compiled == PassRecording::Compiled::Yes
                                          ? RunPassProgram(*replay, stacks.states, stacks.values, stacks.top, state)
                                          : ReplayEvents(*replay, stacks.states, stacks.values, stacks.top, state, lookahead);
                        if (!goesOn) return endParse(ParseEndedEarly);
                        if (replay->compiled == PassRecording::Compiled::Yes) lookahead = kNoLookahead;
                        goto decide;
                    }
                    TRACE("Reading a token: ");
                    const Lexeme& lexeme = ReadLexeme();
                    lookahead = lexeme.code;
                    if (recorder != nullptr) {
                        record({ParseEvent::Read, 0, 0, false, lexeme});
                    } else if (lookahead == WHILE && !replayOff && replay == nullptr && CanStartStatement(state)) {
                        recorder = recordings.Start(readAt, state);
                        recordStart = stacks.top;
                        recordedWhile = stacks.top + 1;
                        record({ParseEvent::Read, 0, 0, false, lexeme});
                    }
                }
                if (lookahead <= 0) {
                    lookahead = 0;
                    symbol = 0;
                    TRACE("Now at end of input.\n");
                } else {
                    symbol = Translate(lookahead);
                    TRACE("Next token is %d (%s)\n", lookahead, SymbolName[symbol]);
                }
                int action = kShifts.next[state][symbol];
                if (action > 0) {
                    if (action == kFinalState) return endParse(ParseAccepted);
                    TRACE("Shifting token %d (%s), ", lookahead, SymbolName[symbol]);
                    if (lookahead != 0) lookahead = kNoLookahead;
                    stacks.values[stacks.top + 1] = TokenValue();
                    if (recovering > 0) --recovering;
                    state = action;
                    if (recorder != nullptr) record({ParseEvent::Shift, 0, static_cast<std::uint8_t>(state), false, {}});
                    continue;
                }
            }
        }
        rule = DefaultRule[state];

        if (rule != 0) {
            int length = RuleLength[rule];
            if (length > 0) result = stacks.values[stacks.top + 1 - length];
            TraceReduction(trace, rule);
            const bool closesRecordedLoop = recorder != nullptr && rule == 14 && stacks.top - 6 == recordedWhile;
            bool repeatLoop = RuleHasAction[rule] && RuleAction(rule, stacks.values + stacks.top, result);
            stacks.top -= length;
            stacks.TraceStates(trace, "state stack now");
            int exposed = stacks.states[stacks.top];
            int next = GotoState(RuleLhs[rule], exposed);
            if (recorder != nullptr) {
                record({ParseEvent::Reduce, static_cast<std::uint8_t>(rule), static_cast<std::uint8_t>(next), closesRecordedLoop, {}});
                if (closesRecordedLoop) recorder->complete = true;
                // An inner loop that moves the scanner back ends the record:
                // what follows depends on the data.
                if (closesRecordedLoop || repeatLoop || Engine.runEnd != RunEnd::None) recorder = nullptr;
            }
            if (Engine.runEnd != RunEnd::None) return endParse(ParseEndedEarly);
            if (repeatLoop && exposed != kWhileBodyState) {
                // The loop's next pass is parsed where this pass began: back
                // in the state that read its WHILE.
                state = exposed;
                TRACE("Entering state %d\n", state);
                goto decide;
            }
            stacks.values[stacks.top + 1] = result;
            state = next;
            continue;
        }

        // Syntax error: one message, then recovery, which with these tables
        // always unwinds to the bottom and gives up.
        recorder = nullptr;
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
            stacks.TraceStates(trace, "Error: state stack now");
        }
    }
}

}  // namespace fennimarch
