// The program of a recorded loop pass: its rule actions alone, with what
// each needs to run as the full mechanism would.
#pragma once

#include <cstdint>
#include <vector>

#include "token.h"

namespace fennimarch {

// A recorded pass reduced to its rule actions. The value stack serves as
// the register file: every slot an action reads or writes sits at the same
// depth on every pass. Token values the actions read are written into their
// slots just before, and the scanner's visible state (the text of the token
// read last, the line counter) is set before each action, as it would be.
struct PassOp {
    // How the action runs: the common number-only cases inline, everything
    // else through the rule's own action function.
    enum Kind : std::uint8_t {
        Generic, Number, Read, Assign, Add, Subtract, Multiply, Divide, Greater, Less, Equal, NotEqual,
        Break, Continue, LoopStart, LoopCondition, IfCondition, ThenEnd, IfEnd, LoopEnd,
        // The first op of a group that runs as one when its operands are
        // numbers: a name and a literal, or two names, with the operator that
        // joins them, and perhaps the assignment of its result. `baseKind`
        // is how the op runs alone when the group cannot.
        ReadNumberBinary, ReadReadBinary,
    };
    Kind baseKind;
    bool groupAssigns;            // the group ends with an assignment of its result
    Kind kind;
    bool (*action)(SemanticValue* top, SemanticValue& result);
    std::uint8_t rule;
    bool control;                 // may change the execution state (or read it for a loop)
    std::uint16_t nextControl;    // index of the next control action: where a skip resumes
    // Where a skip this op starts can resume: for a false condition, the
    // end of its then-branch or loop body; after a then-branch, the end of
    // the if statement; for break and continue, the end of the loop. Every
    // action in between would do nothing.
    std::uint16_t skipTo;
    std::int8_t tokenSlot;        // slot, relative to the top, that takes `tokenValue`; 1: none
    std::int16_t top;             // the top slot, relative to the pass's base entry
    std::int16_t result;          // the $$ slot, relative to the base entry
    std::int16_t left;            // operand slots, relative to the base entry
    std::int16_t right;
    std::uint8_t gotoState;       // rule 14: the state after the statement
    ValueRef symbolRef;           // Read, Assign: the entry the name stands for
    std::uint32_t tokenStart;     // the token read last before this action
    std::uint32_t tokenLength;
    std::uint32_t scanEnd;        // the scan position after it
    std::int32_t lines;           // line ends counted since the pass began
    SemanticValue tokenValue;     // the value the action reads from its token slot
    SemanticValue lastTokenValue; // the scanner's TokenValue at this point
    std::uint32_t snapshot;       // rule 14: first of its states in `states`
    std::uint32_t snapshotLength;
};

struct PassProgram {
    std::vector<PassOp> ops;
    std::vector<std::int16_t> states;  // state stacks to restore when leaving early
    std::int32_t passLines = 0;        // line ends counted in one whole pass
};

}  // namespace fennimarch
