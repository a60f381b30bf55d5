// The parse automaton's look-ups over the packed tables, and the facts the
// driver and the loop replay need about its states, derived from the tables
// at start-up.
#pragma once

#include <cstdint>

#include "grammar.h"
#include "parser_tables.h"

namespace fennimarch {

struct Automaton {
    // The packed actions unfolded into a state-by-symbol table, so the driver
    // needs one look-up per token; it holds exactly what the packed form says.
    std::uint8_t shift[tables::kStateCount][tables::kUnknownSymbol + 1];
    // The states in which a statement, and so a WHILE, can begin.
    bool startsStatement[tables::kStateCount];
    // After a then-branch: the one state that looks for ELSE.
    int elseState;
    // The body of a while statement: the state after its condition.
    int whileBodyState;

    Automaton();
};

extern const Automaton kAutomaton;

inline int TranslateToken(std::int32_t code) {
    return code > tables::kMaxToken ? tables::kUnknownSymbol : tables::TokenTranslation[code];
}

// The packed action of the state with action base `base` for `symbol`, or 0
// when none matches.
int PackedAction(int base, int symbol);

inline int GotoState(int nonterminal, int exposed) {
    using namespace tables;
    const int index = nonterminal - kFirstNonterminal;
    const int i = GotoBase[index] + exposed;
    if (i >= 0 && i <= kLastPacked && PackedCheck[i] == exposed) return PackedNext[i];
    return DefaultGoto[index];
}

// After the action of a loop that repeats, the parse goes on in the state
// that read the loop's WHILE, exposed by the reduction, so that the next
// pass is read at the place of the loop statement. A loop that is itself the
// body of a loop is the exception: the enclosing loop's statement completes
// first, and its own action then moves the scanner back to its keyword.
inline bool RepeatResumesIn(int exposed) { return exposed != kAutomaton.whileBodyState; }

}  // namespace fennimarch
