// Parser driver: the table-driven LALR(1) automaton that calls the rule
// actions at every reduction, so that a script executes while it is parsed.
#pragma once

#include <cstdint>
#include <memory>

#include "token.h"

namespace fennimarch {

// How ParseScript ended.
enum ParseResult : std::int32_t {
    ParseAccepted = 0,
    ParseSyntaxError = 1,
    ParseStackOverflow = 2,
    ParseEndedEarly = 3,  // stopped, or out of memory
};

constexpr std::int32_t kNoLookahead = -2;

struct ParserState {
    std::int32_t lookahead = kNoLookahead;
    std::int32_t syntaxErrorCount = 0;
    bool parseTrace = false;
    bool loopReplay = true;
};

constexpr int kInitialStackSize = 200;
constexpr int kMaxStackSize = 10000;

// The state and value stacks, side by side, starting in storage of the call.
struct ParseStacks {
    std::int16_t initialStates[kInitialStackSize];
    SemanticValue initialValues[kInitialStackSize];
    std::unique_ptr<std::int16_t[]> grownStates;
    std::unique_ptr<SemanticValue[]> grownValues;
    std::int16_t* states = initialStates;
    SemanticValue* values = initialValues;
    int capacity = kInitialStackSize;
    int top = -1;  // index of the top entry

    // Doubles the room, up to kMaxStackSize entries; false when it is full.
    bool Grow();
    // Entries that can still be pushed.
    int Room() const { return capacity - top - 1; }
};

// How a reduction left the parse.
struct Reduction {
    enum How : std::uint8_t {
        Enter,     // go on in `next`, whose value slot has been written
        Resume,    // a loop moved the scanner back: go on in the exposed state
        RunEnded,  // the action ended the run
    } how;
    bool repeated;  // the action moved the scanner back
    int next;       // the goto state of the rule's left side
};

// One reduction by `rule`: presets $$ (`result`, kept from the previous
// reduction for an empty rule) to $1, runs the rule's action, pops the right
// side and, unless the parse resumes in place, writes $$ into the slot of
// the state to enter.
Reduction Reduce(int rule, ParseStacks& stacks, SemanticValue& result);

// Scans, parses and executes the text the scanner was given.
std::int32_t ParseScript();

}  // namespace fennimarch
