#include "automaton.h"

#include <cstdlib>

#include "token.h"

namespace fennimarch {
namespace {

using namespace tables;

static_assert(sizeof kRules / sizeof kRules[0] == kRuleCount + 1, "one row per rule");

// The one state a reduction to the nonterminal of `rule` leads to, whatever
// state it exposes: true of the mid-rule actions, which have no gotos of
// their own in the packed table.
int OnlyGotoOf(Rule rule) {
    const int nonterminal = RuleLhs[static_cast<int>(rule)];
    const int only = GotoState(nonterminal, 0);
    for (int state = 1; state < kStateCount; ++state) {
        if (GotoState(nonterminal, state) != only) std::abort();
    }
    return only;
}

}  // namespace

int PackedAction(int base, int symbol) {
    int i = base + symbol;
    if (i < 0 || i > kLastPacked || PackedCheck[i] != symbol) return 0;
    return PackedNext[i];
}

Automaton::Automaton() {
    for (int state = 0; state < kStateCount; ++state) {
        for (int symbol = 0; symbol <= kUnknownSymbol; ++symbol) {
            int action = ActionBase[state] == kFlag ? 0 : PackedAction(ActionBase[state], symbol);
            shift[state][symbol] = static_cast<std::uint8_t>(action > 0 ? action : 0);
        }
        startsStatement[state] = shift[state][TranslateToken(WHILE)] != 0;
    }
    // The rule table and the automaton's own right sides agree on lengths.
    for (int rule = 1; rule <= kRuleCount; ++rule) {
        int length = 0;
        while (RuleRhs[rule][length] >= 0) ++length;
        if (length != kRules[rule].length) std::abort();
    }
    elseState = OnlyGotoOf(Rule::ThenEnd);
    whileBodyState = OnlyGotoOf(Rule::LoopCondition);
}

const Automaton kAutomaton;

}  // namespace fennimarch
