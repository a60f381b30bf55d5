// The registry of recorded loop passes of the current run.
#include "loop_replay.h"

#include "engine_state.h"
#include "memory_account.h"
#include "parser.h"
#include "parser_tables.h"
#include "rule_actions.h"

namespace fennimarch {

// The map owns each recording through a unique_ptr, so the returned pointer survives rehashing. It
// dies on Clear, or when Start is called again with the same position and state, since that
// assignment destroys the earlier recording.
PassRecording* PassRecordings::Start(std::uint32_t position, int state) {
    ChargeMemory(sizeof(PassRecording) + 64);
    auto recording = std::make_unique<PassRecording>();
    recording->position = position;
    recording->state = static_cast<std::int16_t>(state);
    PassRecording* started = recording.get();
    byKey[Key(position, state)] = std::move(recording);
    // Find tests this bit before the map, so a record without it would never be found. Position
    // 70000 gives bit 4464, which is bit 48 of word 69.
    std::uint32_t bit = Bit(position);
    maybe[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    return started;
}

// Both stacks share the index `top`, and no depth is checked here, so they need room for
// everything the record pushes.
bool ReplayEvents(const PassRecording& recording, std::int16_t* states, SemanticValue* values, int& top, int& state,
                  std::int32_t& lookahead) {
    const ParseEvent* events = recording.events.data();
    const std::size_t count = recording.events.size();
    for (std::size_t next = 0; next < count;) {
        const ParseEvent& event = events[next++];
        switch (event.kind) {
            case ParseEvent::Read:
                if (Engine.stopRequested.load(std::memory_order_relaxed)) RaiseRunEnd(RunEnd::Stopped);
                if (Engine.runEnd != RunEnd::None) return false;
                ApplyLexeme(event.lexeme);
                lookahead = event.lexeme.code;
                break;
            case ParseEvent::Shift:
                // A shift consumes the token, but the end of input stays pending.
                if (lookahead != END_OF_INPUT) lookahead = kNoLookahead;
                values[top + 1] = TokenValue();
                state = event.state;
                states[++top] = static_cast<std::int16_t>(state);
                break;
            case ParseEvent::Reduce: {
                const int length = tables::RuleLength[event.rule];
                // The result starts as the rule's first value: with length 3 and top 10 that is
                // values[8]. It is read before the pop, and the action may change it.
                SemanticValue result = length > 0 ? values[top + 1 - length] : SemanticValue{};
                const bool repeatLoop = tables::RuleHasAction[event.rule] && RuleAction(event.rule, values + top, result);
                top -= length;
                if (Engine.runEnd != RunEnd::None) return false;
                const int exposed = states[top];
                if (repeatLoop && exposed != tables::kWhileBodyState) {
                    // The loop repeats from the state that read its WHILE.
                    state = exposed;
                    // Another pass replays only if the action has put the scanner back at this
                    // record's own WHILE. For another loop the driver goes on from `exposed`.
                    if (event.closesLoop && state == recording.state && Engine.scanner.position == recording.position) {
                        next = 0;
                        continue;
                    }
                    return true;
                }
                values[top + 1] = result;
                state = event.state;
                states[++top] = static_cast<std::int16_t>(state);
                // Under kWhileBodyState the goto is pushed first, then the driver takes over.
                if (repeatLoop) return true;
                break;
            }
        }
    }
    return true;
}

// Pointers handed out by Start and Find dangle after this.
void PassRecordings::Clear() {
    byKey.clear();
    for (auto& word : maybe) word = 0;
}

}  // namespace fennimarch
