// Recorded loop passes.
//
// The same text always parses the same way: from the moment the parser, in
// a given state and with no token pending, reads a WHILE at a given text
// position, until that loop's statement is reduced, it reads the same tokens
// and makes the same shifts and reductions on every pass. Only the rule
// actions differ, and they run for real. So the first pass is recorded, and
// later passes replay the record instead of scanning and consulting the
// tables. Where an inner loop moves the scanner back, what follows depends
// on the data: the record waits, unrecorded, until that loop has ended, and
// then goes on with the rest of the pass, which follows the loop's end the
// same way whatever number of passes it took. A record may be a prefix of a
// pass: recording stops where the parse meets an error, where the stacks
// grow, where the record reaches its bound (a share of the text it
// covers), or where the memory ceiling exits no room for it; the parse goes on
// normally from there, in exactly the state the full mechanism would be in.
//
// The records belong to one parse: they hold positions of its text. Their
// memory is charged to the account while they exist and credited when the
// parse ends; a charge that would pass the ceiling only ends the recording,
// never the run, so the replay cannot change a script's outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "automaton.h"
#include "grammar.h"
#include "parser.h"
#include "replay/pass_program.h"
#include "scanner.h"

namespace fennimarch {

struct ParseEvent {
    enum Kind : std::uint8_t { Read, Shift, Reduce };
    Kind kind;
    std::uint8_t rule;   // Reduce: the rule
    std::uint8_t state;  // Shift: the state entered; Reduce: the goto state
    bool closesLoop;     // Reduce: the end of the recorded loop itself
};

struct PassRecording {
    std::uint32_t position = 0;  // scan position before the WHILE is read
    std::int16_t state = 0;      // the state that reads it
    bool complete = false;       // ends with the recorded loop's own end
    int maxDepth = 0;            // stack entries it pushes beyond its start
    std::vector<ParseEvent> events;
    std::vector<Lexeme> lexemes;  // the tokens of the Read events, in order
    enum class Compiled : std::uint8_t { NotYet, Yes, No } compiled = Compiled::NotYet;
    PassProgram program;
};

// Builds the program of a complete recording; false when it cannot be run
// that way (it echoes line feeds or reaches the end of the text, or is too
// long for the op indices).
bool CompilePass(const PassRecording& recording, PassProgram& program);

class PassRecordings;

// Runs the program of `recording`, whose WHILE is about to be read with the
// stacks' top entry at their top, pass after pass while the loop repeats.
// Where an inner loop repeats, it runs that loop's program from `records`
// until the loop ends and goes on after it. Returns false when the run must
// end (stopped, or out of memory). Otherwise the stacks and `state` are what
// the full mechanism would have at the point where the program stops (the
// loop ended, or an inner loop repeats that has no program to run), with no
// token pending.
bool RunPassProgram(const PassRecording& recording, PassRecordings& records, ParseStacks& stacks, int& state);

// Replays `recording` event by event (shifts, reductions with their actions,
// the scanner's effects of each token), pass after pass while the loop
// repeats, and stops before an inner loop's WHILE that `records` hold a
// record for. Returns false when the run must end; otherwise the stacks,
// `state` and `lookahead` are the driver's as the replay exits them.
bool ReplayEvents(const PassRecording& recording, PassRecordings& records, ParseStacks& stacks, int& state,
                  std::int32_t& lookahead);

// The records of one parse, by the position and state that read their WHILE.
class PassRecordings {
public:
    PassRecording* Find(std::uint32_t position, int state) {
        std::uint32_t bit = Bit(position);
        if ((maybe_[bit >> 6] & (std::uint64_t{1} << (bit & 63))) == 0) return nullptr;
        auto found = byKey_.find(Key(position, state));
        return found == byKey_.end() ? nullptr : found->second.get();
    }
    // A new empty record, or null when the ceiling exits no room for it.
    PassRecording* Start(std::uint32_t position, int state, std::size_t& charged);
    void Clear();

private:
    static std::uint64_t Key(std::uint32_t position, int state) {
        return (static_cast<std::uint64_t>(position) << 8) | static_cast<std::uint64_t>(state);
    }
    static std::uint32_t Bit(std::uint32_t position) { return position & 0xFFFF; }

    std::unordered_map<std::uint64_t, std::unique_ptr<PassRecording>> byKey_;
    // One bit per position hash: most reads have no record to look up.
    std::uint64_t maybe_[1024] = {};
};

// The parse driver's hook for recording loop passes and replaying them.
class LoopReplay {
public:
    enum Takeover { Declined, TookOver, RunEnded };

    LoopReplay() = default;
    LoopReplay(const LoopReplay&) = delete;
    LoopReplay& operator=(const LoopReplay&) = delete;
    ~LoopReplay();

    // A token is about to be read in `state`: runs a recorded pass when one
    // starts here and the stacks have room for it.
    Takeover BeforeRead(ParseStacks& stacks, int& state, std::int32_t& lookahead) {
        foundRecord_ = false;
        if (recorder_ != nullptr || !kAutomaton.startsStatement[state]) return Declined;
        readAt_ = ScanPosition();
        return Replay(stacks, state, lookahead);
    }
    void Read(const ParseStacks& stacks, int state, const Lexeme& lexeme) {
        if (recorder_ != nullptr) {
            RecordRead(stacks, lexeme);
        } else if (lexeme.code == WHILE && !foundRecord_ && kAutomaton.startsStatement[state]) {
            StartRecording(stacks, lexeme);
        }
    }
    void Shifted(const ParseStacks& stacks, int state) {
        if (recorder_ != nullptr) Record(stacks, {ParseEvent::Shift, 0, static_cast<std::uint8_t>(state), false});
    }
    void Reduced(const ParseStacks& stacks, int rule, const Reduction& reduction) {
        if (watching_) WatchReduction(stacks, rule, reduction);
    }
    // Stacks grew or the parse met an error: the records end here.
    void Interrupted() {
        recorder_ = nullptr;
        waitingCount_ = 0;
    }

private:
    Takeover Replay(ParseStacks& stacks, int& state, std::int32_t& lookahead);
    void LetRecordsGo();
    void StartRecording(const ParseStacks& stacks, const Lexeme& lexeme);
    void RecordRead(const ParseStacks& stacks, const Lexeme& lexeme);
    void WatchReduction(const ParseStacks& stacks, int rule, const Reduction& reduction);
    void RecordReduction(const ParseStacks& stacks, int rule, const Reduction& reduction);
    void Record(const ParseStacks& stacks, ParseEvent event);
    // The loop whose statement is the entry at `index` has ended, and the
    // parse enters `state` there.
    void GoOnAfterLoop(int index, int state);
    template <class T>
    bool Append(std::vector<T>& items, const T& item);

    PassRecordings records_;
    PassRecording* recorder_ = nullptr;
    // A record is made or waits: reductions are watched. Set with either,
    // cleared by the next reduction once neither holds.
    bool watching_ = false;
    int recordedWhile_ = -1;  // stack index of the recorded loop's WHILE
    int recordStart_ = 0;     // stack top when the recording began
    std::uint32_t readAt_ = 0;
    bool foundRecord_ = false;  // a record starts here, but the stacks had no room
    std::size_t charged_ = 0;   // bytes of the records on the memory account
    // Records waiting for an inner loop to end, the innermost loop last:
    // each goes on recording once its loop has ended.
    struct Waiting {
        PassRecording* record;
        int recordedWhile;
        int recordStart;
        int loopWhile;  // stack index of the inner loop's WHILE
        int afterLoop;  // the state its statement leads to
    };
    static constexpr int kMaxWaiting = 16;
    Waiting waiting_[kMaxWaiting];
    int waitingCount_ = 0;
};

}  // namespace fennimarch
