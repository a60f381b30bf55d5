// Counting the statements of a profiled parse, line by line, and keeping
// the line the run is on for the sampling thread. The driver calls these
// on every token it reads and every reduction it makes; so does the loop
// replay for the passes it replays, so that the counts are the same either
// way.
#pragma once

#include <atomic>
#include <cstdint>

#include "automaton.h"
#include "engine_state.h"
#include "grammar.h"
#include "parser.h"
#include "scanner.h"

namespace fennimarch {

// Whether the parse in progress counts statements.
inline bool CountingStatements() { return Engine.profile.counting; }

// Whether `lexeme`, read in `state`, starts a statement: a token read where
// a statement can begin, unless it is a brace (a block is no statement of
// its own, its statements count) or the end.
inline bool StartsStatement(const Lexeme& lexeme, int state) {
    const std::int32_t code = lexeme.code;
    return kAutomaton.startsStatement[state] && code > END_OF_INPUT && code != '{' && code != '}';
}

// A statement that starts on `line` runs.
inline void CountStatementAt(int line) { ++Engine.profile.counts[static_cast<std::size_t>(line)]; }

// `lexeme` was read in `state`. A statement ran when it is read in Run; a
// WHILE counts the passes that run its body instead, at its condition. The
// run is on the line of the statement read last, run or not.
inline void CountRead(const Lexeme& lexeme, int state) {
    if (!StartsStatement(lexeme, state)) return;
    const int line = LineOf(Engine.lines, lexeme.start);
    Engine.profile.currentLine.store(line, std::memory_order_relaxed);
    if (lexeme.code != WHILE && Engine.execState == Run) CountStatementAt(line);
}

// The reduction by `rule` has run its action on `stacks`. A loop condition
// that leaves the state Run lets its body run: one pass more on the line of
// its WHILE, whose position the loop start keeps.
inline void CountReduced(int rule, const ParseStacks& stacks) {
    if (static_cast<Rule>(rule) != Rule::LoopCondition || Engine.execState != Run) return;
    const SemanticValue& start = stacks.values[stacks.top + SlotOffset(Rule::LoopCondition, 2)];
    CountStatementAt(LineOf(Engine.lines, start.position));
}

// The driver's hook for a profiled parse: counts, then lets `Inner` (the
// hook the parse would have without the profile) see the same.
template <class Inner>
struct CountingHook {
    Inner inner;

    auto BeforeRead(ParseStacks& stacks, int& state, std::int32_t& lookahead) {
        return inner.BeforeRead(stacks, state, lookahead);
    }
    void Read(const ParseStacks& stacks, int state, const Lexeme& lexeme) {
        CountRead(lexeme, state);
        inner.Read(stacks, state, lexeme);
    }
    void Shifted(const ParseStacks& stacks, int state) { inner.Shifted(stacks, state); }
    void Reduced(const ParseStacks& stacks, int rule, const Reduction& reduction) {
        CountReduced(rule, stacks);
        inner.Reduced(stacks, rule, reduction);
    }
    void Interrupted() { inner.Interrupted(); }
};

}  // namespace fennimarch
