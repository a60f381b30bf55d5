// The LALR(1) automaton of the script grammar, packed, as constant data.
#pragma once

#include <cstdint>

namespace fennimarch::tables {

constexpr int kStateCount = 76;
constexpr int kFinalState = 75;   // an action into it is acceptance
constexpr int kLastPacked = 168;  // packed entries are 0 .. 168
constexpr int kFlag = -32768;     // no shifts: take the default rule at once
constexpr int kFirstNonterminal = 34;
constexpr int kNonterminalCount = 13;
constexpr int kRuleCount = 41;
constexpr int kMaxToken = 275;
constexpr int kUnknownSymbol = 47;  // what a token above kMaxToken translates to
constexpr int kErrorSymbol = 1;

extern const std::uint8_t TokenTranslation[kMaxToken + 1];
extern const char* const SymbolName[48];

extern const std::int16_t ActionBase[kStateCount];
extern const std::uint8_t DefaultRule[kStateCount];
extern const std::int16_t GotoBase[kNonterminalCount];
extern const std::int16_t DefaultGoto[kNonterminalCount];
extern const std::int16_t PackedNext[kLastPacked + 1];
extern const std::int16_t PackedCheck[kLastPacked + 1];

extern const std::uint8_t RuleLhs[kRuleCount + 1];
extern const std::uint8_t RuleLine[kRuleCount + 1];
// Right-side symbols of each rule, for the trace; -1 ends a list.
extern const std::int8_t RuleRhs[kRuleCount + 1][9];

}  // namespace fennimarch::tables
