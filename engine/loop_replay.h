// Recorded loop passes.
//
// The same text always parses the same way: from the moment the parser, in
// a given state and with no token pending, reads a WHILE at a given text
// position, until that loop's statement is reduced, it reads the same tokens
// and makes the same shifts and reductions on every pass. Only the rule
// actions differ, and they run for real. So the first pass is recorded, and
// later passes replay the record instead of scanning and consulting the
// tables. A record may be a prefix of a pass: recording stops where an inner
// loop moves the scanner back, where the parse meets an error, or where the
// stacks grow; the parse goes on normally from there, in exactly the state
// the full mechanism would be in.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scanner.h"

namespace fennimarch {

struct ParseEvent {
    enum Kind : std::uint8_t { Read, Shift, Reduce };
    Kind kind;
    std::uint8_t rule;    // Reduce: the rule
    std::uint8_t state;   // Shift: the state entered; Reduce: the goto state
    bool closesLoop;      // Reduce: the rule 14 of the recorded loop itself
    Lexeme lexeme;        // Read: the token and what was skipped before it
};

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

struct PassRecording;
// Builds the program of a complete recording; false when it cannot be run
// that way (it echoes line feeds or reaches the end of the text).
bool CompilePass(const PassRecording& recording, PassProgram& program);

struct PassRecording {
    std::uint32_t position = 0;  // scan position before the WHILE is read
    std::int16_t state = 0;      // the state that reads it
    bool complete = false;       // ends with the loop's own rule 14
    int maxDepth = 0;            // stack entries it pushes beyond its start
    std::vector<ParseEvent> events;
    enum class Compiled : std::uint8_t { NotYet, Yes, No } compiled = Compiled::NotYet;
    PassProgram program;
};

// Runs the program of `recording`, whose WHILE is about to be read with the
// stacks' top entry at `top`, pass after pass while the loop repeats. Returns
// false when the run must end (stopped, or out of memory). Otherwise the
// stacks, `top` and `state` are what the full mechanism would have at the
// point where the program stops (the loop ended, or an inner loop repeats),
// with no token pending.
bool RunPassProgram(const PassRecording& recording, std::int16_t* states, SemanticValue* values, int& top, int& state);

struct PassRecordings {
    std::unordered_map<std::uint64_t, std::unique_ptr<PassRecording>> byKey;
    // One bit per position hash: most reads have no record to look up.
    std::uint64_t maybe[1024] = {};

    static std::uint64_t Key(std::uint32_t position, int state) {
        return (static_cast<std::uint64_t>(position) << 8) | static_cast<std::uint64_t>(state);
    }
    static std::uint32_t Bit(std::uint32_t position) { return position & 0xFFFF; }

    PassRecording* Find(std::uint32_t position, int state) {
        std::uint32_t bit = Bit(position);
        if ((maybe[bit >> 6] & (std::uint64_t{1} << (bit & 63))) == 0) return nullptr;
        auto found = byKey.find(Key(position, state));
        return found == byKey.end() ? nullptr : found->second.get();
    }
    PassRecording* Start(std::uint32_t position, int state);
    void Clear();
};

}  // namespace fennimarch
