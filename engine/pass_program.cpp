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
void ShowTokenOf(const PassOp& op, std::int64_t lineBase) {
    Engine.scanner.tokenStart = op.tokenStart;
    Engine.scanner.tokenLength = op.tokenLength;
    Engine.lineCounter = lineBase + op.lines;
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
    std::int32_t& exec = Engine.execState;
    std::int64_t lineBase = Engine.lineCounter;
    const PassOp* ops = program.ops.data();
    const std::size_t count = program.ops.size();

    static void* const kCode[] = {
        &&generic, &&number, &&read, &&assign, &&binary, &&binary, &&binary, &&binary, &&binary, &&binary,
        &&binary, &&binary, &&breakStatement, &&continueStatement, &&loopStart, &&loopCondition, &&ifCondition,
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
    if (RoomForNumbers(1)) {
        frame[op->result] = RefSlot(PutNumber(op->tokenValue.number));
        NEXT_OP();
    }
    goto generic;
read:
    if (IsDefinedVariable(op->symbolRef)) {
        frame[op->result] = RefSlot(op->symbolRef);
        NEXT_OP();
    }
    goto generic;
assign: {
    StoredNumber source = PeekStored(frame[op->right].ref);
    if (source.type == ValueType::Number && AssignNumberQuickly(op->symbolRef, source.number)) {
        frame[op->result] = RefSlot(op->symbolRef);
        NEXT_OP();
    }
    goto generic;
}
binary: {
    StoredNumber l = PeekStored(frame[op->left].ref);
    StoredNumber r = PeekStored(frame[op->right].ref);
    if (l.type == ValueType::Number && r.type == ValueType::Number && RoomForNumbers(1)) {
        frame[op->result] = RefSlot(PutNumber(NumberOperation(op->rule, l.number, r.number)));
        NEXT_OP();
    }
    goto generic;
}
readNumberBinary:
readReadBinary: {
    // The group at once: both operands numbers, two temporaries' room (the
    // literal's and the result's), then perhaps the assignment.
    const PassOp& second = op[1];
    const PassOp& binary = op[2];
    const ValueRef leftRef = op->symbolRef;
    if (!IsDefinedVariable(leftRef)) goto *kCode[op->baseKind];
    const Value& left = table.variables[leftRef & ~kVariableRefBit].value;
    if (left.type != ValueType::Number) goto *kCode[op->baseKind];
    float r;
    const bool literal = op->kind == PassOp::ReadNumberBinary;
    if (literal) {
        r = second.tokenValue.number;
    } else {
        if (!IsDefinedVariable(second.symbolRef)) goto *kCode[op->baseKind];
        const Value& right = table.variables[second.symbolRef & ~kVariableRefBit].value;
        if (right.type != ValueType::Number) goto *kCode[op->baseKind];
        r = right.number;
    }
    if (!RoomForNumbers(literal ? 2 : 1)) goto *kCode[op->baseKind];
    const float result = NumberOperation(binary.rule, left.number, r);
    frame[op->result] = RefSlot(leftRef);
    frame[second.result] = literal ? RefSlot(PutNumber(r)) : RefSlot(second.symbolRef);
    frame[binary.result] = RefSlot(PutNumber(result));
    i += 2;
    if (op->groupAssigns && AssignNumberQuickly(op[3].symbolRef, result)) {
        frame[op[3].result] = RefSlot(op[3].symbolRef);
        ++i;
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
        bool holds = IsTrueNumber(PeekStored(opTop[-1].ref));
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
            bool holds = IsTrueNumber(PeekStored(opTop[-1].ref));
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
