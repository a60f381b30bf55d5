#include "parser.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine_state.h"
#include "output.h"
#include "parser_tables.h"
#include "rule_actions.h"
#include "scanner.h"

namespace fennimarch {
namespace {

using namespace tables;

constexpr int kInitialStackSize = 200;
constexpr int kMaxStackSize = 10000;
// After a then-branch: the one state that looks for ELSE.
constexpr int kElseState = 68;
// The body of a while statement: a loop directly inside another loop.
constexpr int kWhileBodyState = 67;

#define TRACE(...)                                                \
    do {                                                          \
        if (Engine.parser.parseTrace) std::fprintf(stderr, __VA_ARGS__); \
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

    void TraceStates(const char* title) const {
        if (!Engine.parser.parseTrace) return;
        std::fputs(title, stderr);
        for (int i = 0; i <= top; ++i) std::fprintf(stderr, " %d", states[i]);
        std::fputs("\n", stderr);
    }
};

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

void TraceReduction(int rule) {
    if (!Engine.parser.parseTrace) return;
    std::fprintf(stderr, "Reducing via rule %d (line %d), ", rule, RuleLine[rule]);
    for (const std::int8_t* symbol = RuleRhs[rule]; *symbol >= 0; ++symbol) std::fprintf(stderr, "%s ", SymbolName[*symbol]);
    std::fprintf(stderr, " -> %s\n", SymbolName[RuleLhs[rule]]);
}

}  // namespace

std::int32_t ParseScript() {
    ParserState& parser = Engine.parser;
    Stacks stacks;
    int state = 0;
    int recovering = 0;
    int symbol = 0;
    SemanticValue result{};
    parser.syntaxErrorCount = 0;
    parser.lookahead = kNoLookahead;
    TRACE("Starting parse\n");

    for (;;) {
        // Enter `state`: its value slot was pushed by the step that led here.
        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
        if (stacks.top + 1 >= stacks.capacity) {
            if (!stacks.Grow()) {
                ReportError("parser stack overflow");
                return ParseStackOverflow;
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
            bool deferRead = state == kElseState && parser.lookahead == kNoLookahead && PeekToken() != ELSE;
            if (!deferRead) {
                if (parser.lookahead == kNoLookahead) {
                    if (Engine.stopRequested.load(std::memory_order_relaxed)) RaiseRunEnd(RunEnd::Stopped);
                    if (Engine.runEnd != RunEnd::None) return ParseEndedEarly;
                    TRACE("Reading a token: ");
                    parser.lookahead = NextToken();
                }
                if (parser.lookahead <= 0) {
                    parser.lookahead = 0;
                    symbol = 0;
                    TRACE("Now at end of input.\n");
                } else {
                    symbol = Translate(parser.lookahead);
                    TRACE("Next token is %d (%s)\n", parser.lookahead, SymbolName[symbol]);
                }
                int action = kShifts.next[state][symbol];
                if (action > 0) {
                    if (action == kFinalState) return ParseAccepted;
                    TRACE("Shifting token %d (%s), ", parser.lookahead, SymbolName[symbol]);
                    if (parser.lookahead != 0) parser.lookahead = kNoLookahead;
                    stacks.values[stacks.top + 1] = TokenValue();
                    if (recovering > 0) --recovering;
                    state = action;
                    continue;
                }
            }
        }
        if (rule == 0) rule = DefaultRule[state];

        if (rule != 0) {
            int length = RuleLength[rule];
            if (length > 0) result = stacks.values[stacks.top + 1 - length];
            TraceReduction(rule);
            bool repeatLoop = RuleAction(rule, stacks.values + stacks.top, result);
            stacks.top -= length;
            stacks.TraceStates("state stack now");
            if (Engine.runEnd != RunEnd::None) return ParseEndedEarly;
            int exposed = stacks.states[stacks.top];
            if (repeatLoop && exposed != kWhileBodyState) {
                // The loop's next pass is parsed where this pass began: back
                // in the state that read its WHILE.
                state = exposed;
                TRACE("Entering state %d\n", state);
                goto decide;
            }
            stacks.values[stacks.top + 1] = result;
            state = GotoState(RuleLhs[rule], exposed);
            continue;
        }

        // Syntax error: one message, then recovery, which with these tables
        // always unwinds to the bottom and gives up.
        if (recovering == 0) {
            ++parser.syntaxErrorCount;
            ReportError(SyntaxErrorMessage(state));
        }
        if (recovering == 3) {
            if (parser.lookahead == 0) return ParseSyntaxError;
            TRACE("Discarding token %d (%s).\n", parser.lookahead, SymbolName[symbol]);
            parser.lookahead = kNoLookahead;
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
            if (stacks.top == 0) return ParseSyntaxError;
            --stacks.top;
            state = stacks.states[stacks.top];
            stacks.TraceStates("Error: state stack now");
        }
    }
}

}  // namespace fennimarch
