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

#include "pass_program.h"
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

// Replays `recording` event by event (shifts, reductions with their actions,
// the scanner's effects of each token), pass after pass while the loop
// repeats. Returns false when the run must end; otherwise the stacks, `top`,
// `state` and `lookahead` are the driver's as the record leaves them.
bool ReplayEvents(const PassRecording& recording, std::int16_t* states, SemanticValue* values, int& top, int& state,
                  std::int32_t& lookahead);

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
