// Recording loop passes during a parse, and replaying them event by event.
#include "replay/loop_replay.h"

#include <algorithm>

#include "engine_state.h"
#include "memory_account.h"
#include "profile/statement_counts.h"

namespace fennimarch {
namespace {

// What a record's registry entry costs besides the record: the map's node.
constexpr std::size_t kEntryBytes = sizeof(PassRecording) + 64;

std::size_t HeldBytes(const PassRecording& recording) {
    return recording.events.capacity() * sizeof(ParseEvent) + recording.lexemes.capacity() * sizeof(Lexeme);
}

// A record is bounded by the text it covers: it holds at most kRecordRoom
// and an eighth of that text's bytes. A record takes some hundred bytes a
// statement, so loops of a few thousand statements are recorded whole; a
// longer body, which runs in few passes more often than not, keeps the
// prefix recorded by then, and the rest of each pass is parsed plainly,
// so that its record never holds more than a share of the script.
constexpr std::size_t kRecordRoom = std::size_t{1} << 20;
constexpr std::size_t kTextShare = 8;

bool WithinBound(const PassRecording& recording, std::size_t more) {
    const std::size_t covered = ScanPosition() - std::min(ScanPosition(), recording.position);
    return HeldBytes(recording) + more <= kRecordRoom + covered / kTextShare;
}

}  // namespace

PassRecording* PassRecordings::Start(std::uint32_t position, int state, std::size_t& charged) {
    const std::uint64_t key = Key(position, state);
    if (byKey_.count(key) != 0 || !ChargeReplay(kEntryBytes)) return nullptr;
    charged += kEntryBytes;
    auto& slot = byKey_[key];
    slot = std::make_unique<PassRecording>();
    slot->position = position;
    slot->state = static_cast<std::int16_t>(state);
    std::uint32_t bit = Bit(position);
    maybe_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    return slot.get();
}

void PassRecordings::Clear() {
    byKey_.clear();
    for (auto& word : maybe_) word = 0;
}

LoopReplay::~LoopReplay() { CreditReplay(charged_); }

// Only between statements, where no record is running or being made.
void LoopReplay::LetRecordsGo() {
    records_.Clear();
    recorder_ = nullptr;
    waitingCount_ = 0;
    CreditReplay(charged_);
    charged_ = 0;
}

template <class T>
bool LoopReplay::Append(std::vector<T>& items, const T& item) {
    if (items.size() == items.capacity()) {
        const std::size_t larger = std::max<std::size_t>(16, items.capacity() * 2);
        const std::size_t bytes = (larger - items.capacity()) * sizeof(T);
        if (!WithinBound(*recorder_, bytes) || !ChargeReplay(bytes)) {
            // Past its bound, or no room under the ceiling: the record stays
            // the prefix it is.
            recorder_ = nullptr;
            return false;
        }
        charged_ += bytes;
        items.reserve(larger);
    }
    items.push_back(item);
    return true;
}

void LoopReplay::Record(const ParseStacks& stacks, ParseEvent event) {
    if (!Append(recorder_->events, event)) return;
    recorder_->maxDepth = std::max(recorder_->maxDepth, stacks.top + 1 - recordStart_);
}

void LoopReplay::RecordRead(const ParseStacks& stacks, const Lexeme& lexeme) {
    // A token without its event is never read back: the record ends first.
    if (Append(recorder_->lexemes, lexeme)) Record(stacks, {ParseEvent::Read, 0, 0, false});
}

void LoopReplay::StartRecording(const ParseStacks& stacks, const Lexeme& lexeme) {
    recorder_ = records_.Start(readAt_, stacks.states[stacks.top], charged_);
    if (recorder_ == nullptr) return;
    watching_ = true;
    recordStart_ = stacks.top;
    recordedWhile_ = stacks.top + 1;
    RecordRead(stacks, lexeme);
}

void LoopReplay::WatchReduction(const ParseStacks& stacks, int rule, const Reduction& reduction) {
    if (recorder_ != nullptr) RecordReduction(stacks, rule, reduction);
    // A loop's end, whose WHILE was the entry above the exposed top.
    if (waitingCount_ != 0 && static_cast<Rule>(rule) == Rule::WhileStatement && reduction.how == Reduction::Enter &&
        !reduction.repeated) {
        GoOnAfterLoop(stacks.top + 1, reduction.next);
    }
    watching_ = recorder_ != nullptr || waitingCount_ != 0;
}

void LoopReplay::RecordReduction(const ParseStacks& stacks, int rule, const Reduction& reduction) {
    // The recorded loop's own end: its WHILE was the entry just above the
    // stack top the reduction exposed.
    const bool closesLoop = static_cast<Rule>(rule) == Rule::WhileStatement && stacks.top + 1 == recordedWhile_;
    PassRecording* recording = recorder_;
    Record(stacks, {ParseEvent::Reduce, static_cast<std::uint8_t>(rule), static_cast<std::uint8_t>(reduction.next),
                    closesLoop});
    if (recorder_ == nullptr) return;
    if (closesLoop) recording->complete = true;
    if (closesLoop || reduction.how == Reduction::RunEnded) {
        recorder_ = nullptr;
    } else if (reduction.repeated) {
        // An inner loop moves the scanner back: its passes depend on the
        // data, so the record waits until the loop has ended. The parse
        // then goes on from the exposed entry, in the state this
        // reduction's goto gives, whatever the number of passes.
        recorder_ = nullptr;
        if (reduction.how == Reduction::Resume && waitingCount_ < kMaxWaiting) {
            waiting_[waitingCount_++] = {recording, recordedWhile_, recordStart_, stacks.top + 1, reduction.next};
        }
    }
}

void LoopReplay::GoOnAfterLoop(int index, int state) {
    const Waiting& waiting = waiting_[waitingCount_ - 1];
    if (waiting.loopWhile != index || waiting.afterLoop != state) return;
    --waitingCount_;
    // Whatever was recorded inside the loop has ended with it.
    if (recorder_ != nullptr) {
        waitingCount_ = 0;
        return;
    }
    recorder_ = waiting.record;
    recordedWhile_ = waiting.recordedWhile;
    recordStart_ = waiting.recordStart;
}

LoopReplay::Takeover LoopReplay::Replay(ParseStacks& stacks, int& state, std::int32_t& lookahead) {
    // The script's own values have grown into the room the records hold.
    if (ReplayOverCeiling()) LetRecordsGo();
    PassRecording* replay = records_.Find(readAt_, state);
    if (replay == nullptr) return Declined;
    foundRecord_ = true;
    // A record that holds not even its first token would make no progress.
    if (replay->events.empty() && replay->compiled != PassRecording::Compiled::Yes) return Declined;
    // A replayed pass pushes up to maxDepth entries without the driver's
    // check for room, so it runs only where the stacks need not grow.
    if (stacks.Room() - 1 <= replay->maxDepth) return Declined;
    // Run the recorded pass, pass after pass while the loop repeats, until it
    // ends or the record does: as the program of its actions when it has
    // one, else event by event.
    if (replay->compiled == PassRecording::Compiled::NotYet) {
        replay->compiled = PassRecording::Compiled::No;
        if (CompilePass(*replay, replay->program)) {
            const std::size_t bytes = replay->program.Bytes();
            if (ChargeReplay(bytes)) {
                charged_ += bytes;
                replay->compiled = PassRecording::Compiled::Yes;
                // The program replaces the events for good.
                const std::size_t held = HeldBytes(*replay);
                std::vector<ParseEvent>().swap(replay->events);
                std::vector<Lexeme>().swap(replay->lexemes);
                CreditReplay(held);
                charged_ -= held;
            } else {
                replay->program = PassProgram();
            }
        }
    }
    if (replay->compiled == PassRecording::Compiled::Yes) {
        if (!RunPassProgram(*replay, records_, stacks, state)) return RunEnded;
        lookahead = kNoLookahead;
    } else if (!ReplayEvents(*replay, records_, stacks, state, lookahead)) {
        return RunEnded;
    }
    // The replay may have run a loop to its end, which a record waits for:
    // only that loop's end puts the state after it at its WHILE's index.
    if (waitingCount_ != 0) GoOnAfterLoop(stacks.top, state);
    return TookOver;
}

bool ReplayEvents(const PassRecording& recording, PassRecordings& records, ParseStacks& stacks, int& state,
                  std::int32_t& lookahead) {
    const ParseEvent* events = recording.events.data();
    const std::size_t count = recording.events.size();
    SemanticValue result{};
    for (std::size_t next = 0, read = 0; next < count;) {
        const ParseEvent& event = events[next++];
        switch (event.kind) {
            case ParseEvent::Read:
                // An inner loop with a record of its own, made where a
                // repeat moved the scanner to its WHILE: the driver, about to
                // read the WHILE there with no token pending, runs that
                // record from its first pass on (the rest of this record,
                // which ends where an inner loop repeats, is that pass).
                if (const Lexeme& lexeme = recording.lexemes[read];
                    read != 0 && lexeme.code == WHILE && lexeme.echoes == 0 && kAutomaton.startsStatement[state] &&
                    records.Find(lexeme.start, state) != nullptr) {
                    PassTextBefore(lexeme);
                    return true;
                }
                if (!RunGoesOn()) return false;
                ApplyLexeme(recording.lexemes[read]);
                if (CountingStatements()) CountRead(recording.lexemes[read], state);
                lookahead = recording.lexemes[read++].code;
                break;
            case ParseEvent::Shift:
                if (lookahead != END_OF_INPUT) lookahead = kNoLookahead;
                stacks.values[stacks.top + 1] = TokenValue();
                state = event.state;
                stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
                break;
            case ParseEvent::Reduce: {
                const Reduction reduction = Reduce(event.rule, stacks, result);
                if (CountingStatements()) CountReduced(event.rule, stacks);
                switch (reduction.how) {
                    case Reduction::RunEnded: return false;
                    case Reduction::Resume:
                        // The loop repeats from the state that read its WHILE.
                        // Only the record's own loop, back at the record's
                        // state and position, is replayed again at once: that
                        // is where the driver would find this record again.
                        state = stacks.states[stacks.top];
                        if (event.closesLoop && state == recording.state && ScanPosition() == recording.position) {
                            next = 0;
                            read = 0;
                            continue;
                        }
                        return true;
                    case Reduction::Enter:
                        state = event.state;
                        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
                        if (reduction.repeated) return true;
                        break;
                }
                break;
            }
        }
    }
    return true;
}

}  // namespace fennimarch
