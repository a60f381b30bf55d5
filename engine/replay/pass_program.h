// The program of a recorded loop pass: its rule actions alone, with what
// each needs to run as the full mechanism would.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/pass_op_kinds.h"
#include "token.h"

namespace fennimarch {

// One rule action of a recorded pass. The value stack serves as the register
// file: every slot an action reads or writes sits at the same depth on every
// pass, so an op names its slots relative to the pass's base entry. The
// token values and names an action reads are the recorded ones; the
// scanner's visible state (the token read last, the line) is set from the
// op only before work that may write an error line.
struct PassOp {
    OpKind kind;  // how it runs: its rule, or a group (pass_op_kinds.h)
    std::uint8_t rule;
    bool control;               // runs in every execution state (a skip resumes at it)
    std::uint16_t nextControl;  // index of the next control op: where a skip resumes
    // Where a skip this op starts can resume: for a false condition, the end
    // of its then-branch or loop body; after a then-branch that ran, the end
    // of the if statement; for break and continue, the end of the loop.
    // Every action in between would do nothing.
    std::uint16_t skipTo;
    std::int16_t top;          // the top slot, relative to the pass's base entry
    std::int16_t result;       // the $$ slot, relative to the base entry
    std::uint16_t exit;        // the end of a loop: its entry in `exits`
    ValueRef symbolRef;        // the entry the rule's name token stands for
    std::uint32_t tokenStart;  // the token read last before this action
    std::uint32_t tokenLength;
    std::int32_t lines;        // line ends counted since the pass began
    SemanticValue tokenValue;  // the token value the action reads
};

// What the parse looks like after the end of a loop, for leaving the
// program there: the states above the base entry, the scanner's position
// and token value, and the state the loop statement leads to.
struct PassExit {
    std::uint32_t snapshot;  // first of its states in `states`
    std::uint32_t snapshotLength;
    std::uint32_t scanEnd;
    std::uint8_t gotoState;
    SemanticValue lastTokenValue;
};

struct PassProgram {
    std::vector<PassOp> ops;
    std::vector<PassExit> exits;
    std::vector<std::int16_t> states;  // state stacks to restore when leaving
    std::int32_t passLines = 0;        // line ends counted in one whole pass
    // Whenever its own loop repeats, the driver would find this program
    // again at once: the parse resumes in the state that read the WHILE,
    // and the loop moves the scanner back to the record's position.
    bool restartsInPlace = false;

    std::size_t Bytes() const {
        return ops.capacity() * sizeof(PassOp) + exits.capacity() * sizeof(PassExit) +
               states.capacity() * sizeof(std::int16_t);
    }
};

// Sets how each op of a placed and linked program runs.
void SetOpKinds(PassProgram& program);

}  // namespace fennimarch
