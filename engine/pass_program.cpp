// Runs the program of a recorded loop pass, pass after pass.
#include <algorithm>
#include <bit>

#include "engine_state.h"
#include "loop_replay.h"
#include "operators.h"
#include "parser_tables.h"
#include "variable_access.h"

namespace fennimarch {

namespace {

// Makes the scanner and line counter show what they would at `op`, for an
// error line.
void ShowTokenOf(const PassOp& op, std::int32_t lineBase) {
    Engine.scanner.tokenStart = op.tokenStart;
    Engine.scanner.tokenLength = op.tokenLength;
    Engine.lineCounter = lineBase + op.lines;
}

SemanticValue RefSlot(ValueRef ref) {
    SemanticValue slot;
    slot.raw = ref;
    return slot;
}

SemanticValue FlagSlot(std::int32_t flag) {
    SemanticValue slot;
    slot.raw = static_cast<std::uint32_t>(flag);
    return slot;
}

bool TrueNumber(StoredNumber value) {
    return value.type == ValueType::Number && value.number != 0.0f && value.number == value.number;
}

}  // namespace

// Each op kind ends with its own jump to the next op's code ("threaded"
// dispatch): the processor then predicts each jump from the op before it,
// where one shared jump for every op would be mispredicted again and again.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wgnu-label-as-value"
#endif
#endif

bool RunPassProgram(const PassRecording& recording, std::int16_t* states, SemanticValue* values, int& top, int& state) {
    const PassProgram& program = recording.program;
    const int base = top;
    SemanticValue* frame = values + base;
    ScannerState& scanner = Engine.scanner;
    VariableTable& table = Engine.variableTable;
    TemporaryStore& store = table.temporaries;
    std::int32_t& exec = Engine.execState;
    std::int32_t lineBase = Engine.lineCounter;
    const PassOp* ops = program.ops.data();
    const std::size_t count = program.ops.size();

    // A new numeric temporary, when storage is at hand and no entry waits
    // under its name; 0 otherwise.
    auto quickNumber = [&](float number) __attribute__((always_inline)) -> ValueRef {
        const std::uint32_t next = static_cast<std::uint32_t>(Engine.tempCounter);
        if (next >= store.capacity || !table.pendingTemporaries.empty()) return 0;
        store.tags()[next] = static_cast<std::uint8_t>(ValueType::Number);
        store.payload()[next] = std::bit_cast<std::uint32_t>(number);
        Engine.tempCounter = static_cast<std::int32_t>(next + 1);
        return next;
    };
    auto arithmetic = [&](const PassOp& op, int kind) __attribute__((always_inline)) -> bool {
        StoredNumber l = PeekStored(frame[op.left].ref);
        StoredNumber r = PeekStored(frame[op.right].ref);
        if (l.type != ValueType::Number || r.type != ValueType::Number) return false;
        float result;
        switch (kind) {
            case PassOp::Add: result = l.number + r.number; break;
            case PassOp::Subtract: result = l.number - r.number; break;
            case PassOp::Multiply: result = l.number * r.number; break;
            case PassOp::Divide: result = l.number / r.number; break;
            case PassOp::Greater: result = l.number > r.number ? 1.0f : 0.0f; break;
            case PassOp::Less: result = l.number < r.number ? 1.0f : 0.0f; break;
            case PassOp::Equal: result = l.number == r.number ? 1.0f : 0.0f; break;
            default: result = l.number == r.number ? 0.0f : 1.0f; break;
        }
        ValueRef made = quickNumber(result);
        if (made == 0) return false;
        frame[op.result] = RefSlot(made);
        return true;
    };

    static void* const kCode[] = {
        &&generic, &&number, &&read, &&assign, &&add, &&subtract, &&multiply, &&divide, &&greater, &&less,
        &&equal, &&notEqual, &&breakStatement, &&continueStatement, &&loopStart, &&loopCondition, &&ifCondition,
        &&thenEnd, &&ifEnd, &&generic, &&readNumberBinary, &&readReadBinary,
    };
    static_assert(sizeof kCode / sizeof kCode[0] == PassOp::ReadReadBinary + 1);

    const PassOp* op = nullptr;
    std::size_t i = 0;
    const PassOp* leaving = nullptr;
    bool repeated = false;

    // Expression actions do nothing unless the state is Run: a skip goes on
    // at the next control action, which always exists (a pass ends with one).
#define NEXT_OP()                                  \
    do {                                           \
        op = &ops[i++];                            \
        if (!op->control && exec != Run) {         \
            i = op->nextControl;                   \
            op = &ops[i++];                        \
        }                                          \
        goto* kCode[op->kind];                     \
    } while (0)

pass:
    i = 0;
    NEXT_OP();

number:
    if (ValueRef made = quickNumber(op->tokenValue.number); made != 0) {
        frame[op->result] = RefSlot(made);
        NEXT_OP();
    }
    goto generic;
read: {
    const ValueRef ref = op->symbolRef;
    if ((ref & kVariableRefBit) != 0 && table.variables[ref & ~kVariableRefBit].exists) {
        frame[op->result] = RefSlot(ref);
        NEXT_OP();
    }
    goto generic;
}
assign: {
    StoredNumber source = PeekStored(frame[op->right].ref);
    const ValueRef ref = op->symbolRef;
    if (source.type == ValueType::Number && (ref & kVariableRefBit) != 0) {
        VariableEntry& entry = table.variables[ref & ~kVariableRefBit];
        if (entry.value.type != ValueType::String) {
            entry.exists = true;
            entry.value.type = ValueType::Number;
            entry.value.number = source.number;
            frame[op->result] = RefSlot(ref);
            NEXT_OP();
        }
    }
    goto generic;
}
add:
    if (arithmetic(*op, PassOp::Add)) NEXT_OP();
    goto generic;
subtract:
    if (arithmetic(*op, PassOp::Subtract)) NEXT_OP();
    goto generic;
multiply:
    if (arithmetic(*op, PassOp::Multiply)) NEXT_OP();
    goto generic;
divide:
    if (arithmetic(*op, PassOp::Divide)) NEXT_OP();
    goto generic;
greater:
    if (arithmetic(*op, PassOp::Greater)) NEXT_OP();
    goto generic;
less:
    if (arithmetic(*op, PassOp::Less)) NEXT_OP();
    goto generic;
equal:
    if (arithmetic(*op, PassOp::Equal)) NEXT_OP();
    goto generic;
notEqual:
    if (arithmetic(*op, PassOp::NotEqual)) NEXT_OP();
    goto generic;
readNumberBinary:
readReadBinary: {
    // The group at once: both operands numbers, two temporaries' room (the
    // literal's and the result's), then perhaps the assignment.
    const PassOp& second = op[1];
    const PassOp& binary = op[2];
    const ValueRef leftRef = op->symbolRef;
    if ((leftRef & kVariableRefBit) == 0) goto *kCode[op->baseKind];
    const VariableEntry& left = table.variables[leftRef & ~kVariableRefBit];
    if (!left.exists || left.value.type != ValueType::Number) goto *kCode[op->baseKind];
    float r;
    const bool literal = op->kind == PassOp::ReadNumberBinary;
    if (literal) {
        r = second.tokenValue.number;
    } else {
        const ValueRef rightRef = second.symbolRef;
        if ((rightRef & kVariableRefBit) == 0) goto *kCode[op->baseKind];
        const VariableEntry& right = table.variables[rightRef & ~kVariableRefBit];
        if (!right.exists || right.value.type != ValueType::Number) goto *kCode[op->baseKind];
        r = right.value.number;
    }
    const std::uint32_t next = static_cast<std::uint32_t>(Engine.tempCounter);
    const std::uint32_t needed = literal ? 2 : 1;
    if (next + needed > store.capacity || !table.pendingTemporaries.empty()) goto *kCode[op->baseKind];
    const float l = left.value.number;
    float result;
    switch (binary.kind) {
        case PassOp::Add: result = l + r; break;
        case PassOp::Subtract: result = l - r; break;
        case PassOp::Multiply: result = l * r; break;
        case PassOp::Divide: result = l / r; break;
        case PassOp::Greater: result = l > r ? 1.0f : 0.0f; break;
        case PassOp::Less: result = l < r ? 1.0f : 0.0f; break;
        case PassOp::Equal: result = l == r ? 1.0f : 0.0f; break;
        default: result = l == r ? 0.0f : 1.0f; break;
    }
    frame[op->result] = RefSlot(leftRef);
    if (literal) {
        store.tags()[next] = static_cast<std::uint8_t>(ValueType::Number);
        store.payload()[next] = std::bit_cast<std::uint32_t>(r);
        frame[second.result] = RefSlot(next);
    } else {
        frame[second.result] = RefSlot(second.symbolRef);
    }
    const std::uint32_t made = next + needed - 1;
    store.tags()[made] = static_cast<std::uint8_t>(ValueType::Number);
    store.payload()[made] = std::bit_cast<std::uint32_t>(result);
    Engine.tempCounter = static_cast<std::int32_t>(next + needed);
    frame[binary.result] = RefSlot(made);
    i += 2;
    if (op->groupAssigns) {
        const PassOp& assignment = op[3];
        const ValueRef target = assignment.symbolRef;
        if ((target & kVariableRefBit) != 0) {
            VariableEntry& entry = table.variables[target & ~kVariableRefBit];
            if (entry.value.type != ValueType::String) {
                entry.exists = true;
                entry.value.type = ValueType::Number;
                entry.value.number = result;
                frame[assignment.result] = RefSlot(target);
                ++i;
            }
        }
    }
    NEXT_OP();
}
breakStatement:
    if (exec == Run) {
        exec = Break;
        i = op->skipTo;
    }
    NEXT_OP();
continueStatement:
    if (exec == Run) {
        exec = Continue;
        i = op->skipTo;
    }
    NEXT_OP();
loopStart:
    frame[op->result] = op->tokenValue;
    NEXT_OP();
loopCondition: {
    // Once a pass: where a stop request is seen.
    if (Engine.stopRequested.load(std::memory_order_relaxed)) {
        ShowTokenOf(*op, lineBase);
        RaiseRunEnd(RunEnd::Stopped);
        return false;
    }
    SemanticValue* opTop = frame + op->top;
    if (exec != Run) {
        opTop[-4] = FlagSlot(-1);
    } else {
        bool holds = TrueNumber(PeekStored(opTop[-1].ref));
        opTop[-4] = FlagSlot(holds ? 1 : 0);
        if (!holds) {
            exec = Skip;
            i = op->skipTo;
        }
    }
    NEXT_OP();
}
ifCondition: {
    SemanticValue* opTop = frame + op->top;
    if (exec < Break) {
        if (exec == Skip) {
            opTop[-3] = FlagSlot(-1);
        } else {
            bool holds = TrueNumber(PeekStored(opTop[-1].ref));
            opTop[-3] = FlagSlot(holds ? 1 : 0);
            if (!holds) {
                exec = Skip;
                i = op->skipTo;
            }
        }
    }
    NEXT_OP();
}
thenEnd: {
    SemanticValue* opTop = frame + op->top;
    if (exec < Break && opTop[-5].flag != -1) {
        if (opTop[-5].flag != 0 && exec == Run) {
            exec = Skip;
            i = op->skipTo;
        } else {
            exec = Run;
        }
    }
    NEXT_OP();
}
ifEnd: {
    SemanticValue* opTop = frame + op->top;
    if (exec < Break && opTop[-7].flag != -1) exec = Run;
    NEXT_OP();
}
generic: {
    // Everything else, and every case the inline code does not take: the
    // rule's own action, with the scanner showing what it would.
    ShowTokenOf(*op, lineBase);
    SemanticValue* opTop = frame + op->top;
    if (op->tokenSlot <= 0) opTop[op->tokenSlot] = op->tokenValue;
    bool repeatLoop = op->action(opTop, frame[op->result]);
    if (Engine.runEnd != RunEnd::None) return false;
    if (op->kind != PassOp::LoopEnd || (!repeatLoop && i != count)) NEXT_OP();  // an inner loop ended
    leaving = op;
    repeated = repeatLoop;
}
#undef NEXT_OP

    const int depth = static_cast<int>(leaving->snapshotLength);
    const int exposed = depth == 0 ? recording.state : program.states[leaving->snapshot + depth - 1];
    if (leaving == ops + count - 1 && repeated && exposed != tables::kWhileBodyState && scanner.position == recording.position) {
        lineBase += program.passLines;
        goto pass;
    }
    // Leave: the stacks, scanner and line counter as they would be.
    ShowTokenOf(*leaving, lineBase);
    std::copy(program.states.begin() + leaving->snapshot, program.states.begin() + leaving->snapshot + depth,
              states + base + 1);
    top = base + depth;
    scanner.tokenValue = leaving->lastTokenValue;
    if (!repeated) scanner.position = leaving->scanEnd;
    if (repeated && exposed != tables::kWhileBodyState) {
        state = exposed;
    } else {
        state = leaving->gotoState;
        states[++top] = static_cast<std::int16_t>(state);
    }
    return true;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace fennimarch
