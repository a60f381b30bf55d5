#include "loop_replay.h"

#include <algorithm>

#include "engine_state.h"
#include "memory_account.h"
#include "operators.h"
#include "variable_access.h"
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

PassOp::Kind KindOf(int rule) {
    switch (rule) {
        case 9: return PassOp::Break;
        case 10: return PassOp::Continue;
        case 12: return PassOp::LoopStart;
        case 13: return PassOp::LoopCondition;
        case 14: return PassOp::LoopEnd;
        case 15: return PassOp::IfCondition;
        case 16: return PassOp::ThenEnd;
        case 17: return PassOp::IfEnd;
        case 20: return PassOp::Number;
        case 21: return PassOp::Assign;
        case 23: return PassOp::Read;
        case 24: return PassOp::Add;
        case 25: return PassOp::Multiply;
        case 26: return PassOp::Subtract;
        case 27: return PassOp::Divide;
        case 28: return PassOp::Greater;
        case 29: return PassOp::Less;
        case 32: return PassOp::Equal;
        case 33: return PassOp::NotEqual;
        default: return PassOp::Generic;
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
                    op.left = static_cast<std::int16_t>(top - 2);
                    op.right = static_cast<std::int16_t>(top);
                    op.kind = KindOf(event.rule);
                    // A name's entry never changes: look it up once.
                    if (op.kind == PassOp::Read || op.kind == PassOp::Assign) op.symbolRef = SymbolAt(op.tokenValue.symbol).ref;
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
    // Expression actions do nothing while the execution state is not Run,
    // and only control actions change it: a skip can jump to the next one.
    if (program.ops.size() > 0xFFFF) return false;
    std::uint16_t nextControl = static_cast<std::uint16_t>(program.ops.size());
    for (std::size_t i = program.ops.size(); i-- > 0;) {
        PassOp& op = program.ops[i];
        op.control = op.rule <= 17;
        op.nextControl = nextControl;
        if (op.control) nextControl = static_cast<std::uint16_t>(i);
    }
    // The skips: match each condition with the end of its branch or body
    // by the stack slot of its IF or WHILE token, which both address; a
    // break or continue belongs to the innermost loop open around it.
    {
        struct OpenLoop {
            int slot;
            std::vector<std::size_t> jumps;  // its breaks and continues
        };
        std::vector<std::pair<int, std::size_t>> openIfs, openThens;
        std::vector<OpenLoop> openLoops;
        auto match = [&](std::vector<std::pair<int, std::size_t>>& open, int slot, std::size_t at) {
            for (std::size_t k = open.size(); k-- > 0;) {
                if (open[k].first != slot) continue;
                program.ops[open[k].second].skipTo = static_cast<std::uint16_t>(at);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                return;
            }
        };
        for (std::size_t i = 0; i < program.ops.size(); ++i) {
            PassOp& op = program.ops[i];
            op.skipTo = op.nextControl;
            switch (op.kind) {
                case PassOp::IfCondition: openIfs.emplace_back(op.top - 3, i); break;
                case PassOp::ThenEnd:
                    match(openIfs, op.top - 5, i);
                    openThens.emplace_back(op.top - 5, i);
                    break;
                case PassOp::IfEnd: match(openThens, op.top - 7, i); break;
                case PassOp::LoopCondition: {
                    OpenLoop loop{op.top - 4, {i}};
                    openLoops.push_back(std::move(loop));
                    break;
                }
                case PassOp::Break:
                case PassOp::Continue:
                    if (!openLoops.empty()) openLoops.back().jumps.push_back(i);
                    break;
                case PassOp::LoopEnd:
                    // Loops nest: the innermost open one is this one.
                    if (!openLoops.empty() && openLoops.back().slot == op.top - 6) {
                        for (std::size_t at : openLoops.back().jumps) program.ops[at].skipTo = static_cast<std::uint16_t>(i);
                        openLoops.pop_back();
                    }
                    break;
                default: break;
            }
        }
        // Anything left unmatched keeps the plain skip.
        for (auto* open : {&openIfs, &openThens}) {
            for (auto& [slot, at] : *open) program.ops[at].skipTo = program.ops[at].nextControl;
        }
        for (OpenLoop& loop : openLoops) {
            for (std::size_t at : loop.jumps) program.ops[at].skipTo = program.ops[at].nextControl;
        }
    }
    // Groups: consecutive expression ops that evaluate `name op literal` or
    // `name op name` (and maybe assign it), their slots chained.
    for (std::size_t i = 0; i + 2 < program.ops.size(); ++i) {
        PassOp& first = program.ops[i];
        first.baseKind = first.kind;
        const PassOp& second = program.ops[i + 1];
        const PassOp& third = program.ops[i + 2];
        const bool binary = third.kind >= PassOp::Add && third.kind <= PassOp::NotEqual;
        if (first.kind != PassOp::Read || !binary || third.left != first.result || third.right != second.result) continue;
        if (second.kind == PassOp::Number) {
            first.kind = PassOp::ReadNumberBinary;
        } else if (second.kind == PassOp::Read) {
            first.kind = PassOp::ReadReadBinary;
        } else {
            continue;
        }
        first.groupAssigns = i + 3 < program.ops.size() && program.ops[i + 3].kind == PassOp::Assign &&
                             program.ops[i + 3].right == third.result;
    }
    for (std::size_t i = program.ops.size() >= 2 ? program.ops.size() - 2 : 0; i < program.ops.size(); ++i) {
        if (program.ops[i].kind < PassOp::ReadNumberBinary) program.ops[i].baseKind = program.ops[i].kind;
    }
    program.passLines = lines;
    ChargeMemory(program.ops.size() * sizeof(PassOp) + program.states.size() * sizeof(std::int16_t));
    return !program.ops.empty() && program.ops.back().rule == 14;
}

namespace {

constexpr int kWhileBodyState = 67;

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
    if (leaving == ops + count - 1 && repeated && exposed != kWhileBodyState && scanner.position == recording.position) {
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
    if (repeated && exposed != kWhileBodyState) {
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

void PassRecordings::Clear() {
    byKey.clear();
    for (auto& word : maybe) word = 0;
}

}  // namespace fennimarch
