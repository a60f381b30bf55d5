#include "loop_replay.h"

#include "memory_account.h"
#include "parser_tables.h"
#include "rule_actions.h"

namespace fennimarch {

PassRecording* PassRecordings::Start(std::uint32_t position, int state) {
    ChargeMemory(sizeof(PassRecording) + 64);
    auto recording = std::make_unique<PassRecording>();
    recording->position = position;
    recording->state = static_cast<std::int16_t>(state);
    PassRecording* started = recording.get();
    byKey[Key(position, state)] = std::move(recording);
    std::uint32_t bit = Bit(position);
    maybe[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    return started;
}

namespace {

// Which slot, relative to the top, holds the token value a rule's action
// reads; 1 when it reads none.
int TokenSlotOf(int rule) {
    switch (rule) {
        case 12: return 0;   // @1: the WHILE position
        case 20: return 0;   // NUMBER
        case 21: return -2;  // ID '=' expression
        case 22: return 0;   // STRING
        case 23: return 0;   // ID
        case 35: return 0;   // SELFMINUS ID
        case 36: return -1;  // ID SELFMINUS
        case 38: return -3;  // INFUNC '(' arglist ')'
        default: return 1;
    }
}

}  // namespace

bool CompilePass(const PassRecording& recording, PassProgram& program) {
    if (!recording.complete) return false;
    // The simulated stacks above the base entry (index 0).
    std::vector<std::int16_t> states(1, recording.state);
    std::vector<SemanticValue> slots(1);
    Lexeme last;
    SemanticValue tokenValue{};
    std::int32_t lines = 0;
    int top = 0;
    for (const ParseEvent& event : recording.events) {
        switch (event.kind) {
            case ParseEvent::Read:
                if (event.lexeme.echoes != 0 || event.lexeme.code == END_OF_INPUT) return false;
                last = event.lexeme;
                lines += last.lines;
                if (last.hasValue) tokenValue = last.value;
                break;
            case ParseEvent::Shift:
                ++top;
                states.resize(top + 1);
                slots.resize(top + 1);
                states[top] = event.state;
                slots[top] = tokenValue;
                break;
            case ParseEvent::Reduce: {
                int length = tables::RuleLength[event.rule];
                if (tables::RuleHasAction[event.rule]) {
                    PassOp op{};
                    op.rule = event.rule;
                    op.action = RuleActions[event.rule];
                    op.top = static_cast<std::int16_t>(top);
                    op.result = static_cast<std::int16_t>(length > 0 ? top + 1 - length : top + 1);
                    int tokenSlot = TokenSlotOf(event.rule);
                    op.tokenSlot = static_cast<std::int8_t>(tokenSlot);
                    if (tokenSlot <= 0) op.tokenValue = slots[top + tokenSlot];
                    op.gotoState = event.state;
                    op.tokenStart = last.start;
                    op.tokenLength = last.end - last.start;
                    op.scanEnd = last.end;
                    op.lines = lines;
                    op.lastTokenValue = tokenValue;
                    if (event.rule == 14) {
                        op.snapshot = static_cast<std::uint32_t>(program.states.size());
                        op.snapshotLength = static_cast<std::uint32_t>(top - length);
                        for (int i = 1; i <= top - length; ++i) program.states.push_back(states[i]);
                    }
                    program.ops.push_back(op);
                }
                top -= length;
                ++top;
                states.resize(top + 1);
                slots.resize(top + 1);
                states[top] = event.state;
                if (length == 0) slots[top] = SemanticValue{};
                break;
            }
        }
    }
    program.passLines = lines;
    ChargeMemory(program.ops.size() * sizeof(PassOp) + program.states.size() * sizeof(std::int16_t));
    return !program.ops.empty() && program.ops.back().rule == 14;
}

void PassRecordings::Clear() {
    byKey.clear();
    for (auto& word : maybe) word = 0;
}

}  // namespace fennimarch
