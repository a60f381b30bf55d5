// Runs the program of a recorded loop pass, pass after pass: each op runs its
// rule's own action (rule_actions.h), dispatched by computed goto where the
// compiler has it and by a switch elsewhere. What the program adds is only
// where each action's operands are and where a skip can jump.
#include <algorithm>
#include <type_traits>

#include "automaton.h"
#include "engine_state.h"
#include "replay/loop_replay.h"
#include "rule_actions.h"

#if defined(__GNUC__) && !defined(FENNIMARCH_SWITCH_DISPATCH)
#define FENNIMARCH_COMPUTED_GOTO 1
#else
#define FENNIMARCH_COMPUTED_GOTO 0
#endif

#include "replay/pass_op_bodies.h"

namespace fennimarch {
namespace {

// The line ends counted before the pass that runs. Not a member of the
// sites: a copy in every op's site would be stored on every op, for the
// general cases alone to read. Programs never run inside one another.
std::int64_t passLineBase = 0;

// The temporary made inline last and its number. Only general cases can
// change a temporary already made, and each forgets it first, so an
// operand naming it needs no look in the store.
struct FreshNumber {
    static constexpr ValueRef kNone = ~ValueRef{0};  // no temporary's number, no variable's slot
    ValueRef ref = kNone;
    float number = 0.0f;
};

// The running program's, kept once as the line base is: a pointer to it in
// every op's site was stored on every op.
FreshNumber passFresh;

// The site of an op: the recorded token value and name, and the scanner
// made to show what it would at the op before an action's general case.
// `kRoomKnown`: the op's group has made sure of room for its numbers.
// `kKnownOperand`: the op makes an operand that the operator of its group
// takes from the op itself (GroupSite), and whose slot the operator's
// result replaces or leaves above the stack: so its result stays off the
// stack, and off the fresh register, which keeps a temporary still true.
template <bool kRoomKnown, bool kKnownOperand = false>
struct PassSite {
    SemanticValue* frame;  // the pass's base entry
    const PassOp* op;

    // A known operand's result: never read, so never written.
    struct Unread {
        void operator=(const SemanticValue&) const {}
    };

    [[gnu::always_inline]] SemanticValue* Top() const { return frame + op->top; }
    [[gnu::always_inline]] auto Result() const -> std::conditional_t<kKnownOperand, Unread, SemanticValue&> {
        if constexpr (kKnownOperand) {
            return Unread{};
        } else {
            return frame[op->result];
        }
    }
    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        const ValueRef ref = Top()[SlotOffset(R, k)].ref;
        if (ref == passFresh.ref) return {ValueType::Number, passFresh.number};
        return PeekStored<false>(ref);
    }
    [[gnu::always_inline]] void MadeNumber(ValueRef ref, float number) const {
        if constexpr (!kKnownOperand) passFresh = {ref, number};
    }
    [[gnu::always_inline]] static bool RoomForNumber() { return kRoomKnown || RoomForNumbers(1); }

    template <Rule R>
    [[gnu::always_inline]] SemanticValue Token() const {
        return op->tokenValue;
    }
    template <Rule R>
    [[gnu::always_inline]] ValueRef Variable() const {
        return op->symbolRef;
    }
    // The program runs an expression op only in Run (see NEXT_OP).
    template <Rule R>
    static bool Runs() {
        static_assert(RowOf(R).role == ReplayRole::Expression);
        return true;
    }
    // Where a long pass sees a stop request: every general case of an action,
    // the only place an op's work is not small and bounded.
    [[gnu::always_inline]] bool EnterSlowPath() const {
        passFresh.ref = FreshNumber::kNone;
        ShowToken(op->tokenStart, op->tokenLength, passLineBase + op->lines);
        return RunGoesOn();
    }
    [[gnu::always_inline]] static ActionEnd AfterSlowPath() {
        return Engine.runEnd == RunEnd::None ? ActionEnd::Done : ActionEnd::EndsRun;
    }
};

// Where an op of a group finds an operand's stored value: in its stack slot,
// in the entry of the name the op before it read, or in the literal the op
// before it made a temporary of.
enum class Known : std::uint8_t { Slot, Name, Literal };

// The site of the operator of a group, which knows its operands from the
// two ops before it: their names' entries and literals, when the group
// found the names defined (then their reads gave their own entries) and
// room for the literal's temporary (then it holds the literal's number).
// So it reads no slot back from the stack, where the compiler cannot tell
// the slots from the stored values, and must load and test them again.
// `kTakes`: the assignment after the operator takes the number it makes
// inline from `made` (AssignSite), not from the fresh register, which then
// stays as it was, still true.
template <bool kRoomKnown, Known kLeft, Known kRight, bool kTakes = false>
struct GroupSite : PassSite<kRoomKnown> {
    // The known operands, read when the site is made: before the ops that
    // make them store their temporaries, whose stores the compiler cannot
    // tell from the ops' fields and the names' entries.
    StoredNumber left;
    StoredNumber right;
    // With `kTakes`: the number the operator made inline, none if it took
    // its general case.
    mutable StoredNumber made{ValueType::None, 0.0f};

    // The site of the operator `at`.
    [[gnu::always_inline]] static GroupSite Make(SemanticValue* frame, const PassOp* at) {
        return {{frame, at}, KnownOperand<kLeft>(at, 2), KnownOperand<kRight>(at, 1)};
    }

    // `back`: how many ops before the operator the one that made it is.
    template <Known kKnown>
    [[gnu::always_inline]] static StoredNumber KnownOperand(const PassOp* at, int back) {
        if constexpr (kKnown == Known::Name) return PeekStored<false>(at[-back].symbolRef);
        if constexpr (kKnown == Known::Literal) return {ValueType::Number, at[-back].tokenValue.number};
        return {ValueType::None, 0.0f};
    }
    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (k == 1 && kLeft != Known::Slot) return left;
        if (k == 3 && kRight != Known::Slot) return right;
        return PassSite<kRoomKnown>::template Operand<R>(k);
    }
    [[gnu::always_inline]] void MadeNumber(ValueRef ref, float number) const {
        if constexpr (kTakes) {
            made = {ValueType::Number, number};
        } else {
            PassSite<kRoomKnown>::MadeNumber(ref, number);
        }
    }
    // The general case reads its operands from their slots, which the ops
    // that made the known ones left unwritten: a name's entry, and the
    // literal's temporary, the one made last.
    [[gnu::always_inline]] void WriteKnownSlot(Known known, const PassOp& before) const {
        const ValueRef ref =
            known == Known::Name ? before.symbolRef : static_cast<ValueRef>(Engine.tempCounter) - 1;
        this->frame[before.result] = RefSlot(ref);
    }
    [[gnu::always_inline]] bool EnterSlowPath() const {
        if constexpr (kLeft != Known::Slot) WriteKnownSlot(kLeft, this->op[-2]);
        if constexpr (kRight != Known::Slot) WriteKnownSlot(kRight, this->op[-1]);
        return PassSite<kRoomKnown>::EnterSlowPath();
    }
};

// The site of the assignment that closes a group, whose operator, when it
// made its number inline, left it in `taken` (GroupSite::made), and else
// took its general case, which wrote its slot.
struct AssignSite : PassSite<false> {
    StoredNumber taken;

    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (taken.type == ValueType::Number) return taken;
        return PassSite<false>::template Operand<R>(k);
    }
};

// The site of the if condition that closes a group. The group's operator
// either made its result inline, as the fresh number, or took its general
// case, which forgets the fresh number: so while there is one, it is what
// the condition tests.
struct TestSite : PassSite<false> {
    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (passFresh.ref != FreshNumber::kNone) return {ValueType::Number, passFresh.number};
        return PassSite<false>::template Operand<R>(k);
    }
};

}  // namespace

// Beyond the rules, group kinds run a few ops back to back without a
// dispatch between them: a name, then a literal or a name, then the
// operator that joins them ($1 and $3 its slots), and perhaps the
// assignment of the result, or the if or while condition that tests it.
// Each op still runs its own rule's action; no control op lies in between
// but a closing condition, and nothing jumps into the middle (a skip that
// ends at the closing condition runs it alone, by its own kind). One kind
// for each operator, operand and ending, so that each group's code is
// straight.
#define FENNIMARCH_NUMBER_OPERATORS(X) X(Add) X(Multiply) X(Subtract) X(Divide) X(Greater) X(Less) X(Equal) X(NotEqual)

constexpr int kFirstGroupKind = static_cast<int>(Rule::NoArguments) + 1;

// What a group's operator result goes on to: nothing, an assignment, an if
// condition, a while condition.
enum GroupEnd : int { kEndsAtOperator, kAssigns, kTested, kLoopTested, kGroupEnds };

constexpr int GroupKind(NumberOperator op, bool literal, GroupEnd end) {
    return kFirstGroupKind + ((static_cast<int>(op) - 1) * 2 + (literal ? 1 : 0)) * kGroupEnds + end;
}

// A literal, then the operator it is the right operand of (the left one an
// expression made before), and perhaps the assignment of the result: one
// kind for each operator and assignment.
constexpr int kFirstLiteralGroupKind = GroupKind(NumberOperator::NotEqual, true, kLoopTested) + 1;

constexpr int LiteralGroupKind(NumberOperator op, bool assigns) {
    return kFirstLiteralGroupKind + (static_cast<int>(op) - 1) * 2 + (assigns ? 1 : 0);
}

// The end of a then-branch or an if statement, then the end of an if
// statement right after it, where a skip the first starts resumes anyway:
// both actions back to back, one dispatch. And the end of a then-branch
// with an else part: when it skips that, the end of its if statement where
// the skip resumes (and the end right after that, when the two pair).
#define FENNIMARCH_IF_END_PAIRS(X) X(ThenEnd, ThenEndAction) X(IfStatement, IfEndAction)

enum IfEndPairKind : int {
    kFirstIfEndPairKind = LiteralGroupKind(NumberOperator::NotEqual, true) + 1,
    kThenEndPair = kFirstIfEndPairKind,
    kIfStatementPair,
    kThenEndElse,
};

// The start of a loop whose condition is a literal, the literal, and the
// loop condition that tests it: three actions, one dispatch.
constexpr int kLiteralLoopHead = kThenEndElse + 1;

// A name, then the operator it is the right operand of, and perhaps the
// assignment of the result: the literal group's kinds with a name.
constexpr int kFirstNameGroupKind = kLiteralLoopHead + 1;

constexpr int NameGroupKind(NumberOperator op, bool assigns) {
    return kFirstNameGroupKind + (static_cast<int>(op) - 1) * 2 + (assigns ? 1 : 0);
}
static_assert(NameGroupKind(NumberOperator::NotEqual, true) <= 0xFF);

namespace {

int SlotOf(const PassOp& op, int k) { return op.top + SlotOffset(static_cast<Rule>(op.rule), k); }

// A group's names are variables' names, not temporaries': its fast test
// then only looks whether they are defined (IsDefinedNamedVariable).
bool ReadsNamedVariable(const PassOp& op) {
    return static_cast<Rule>(op.rule) == Rule::VariableRead && (op.symbolRef & kVariableRefBit) != 0;
}

bool StartsOperatorGroup(const std::vector<PassOp>& ops, std::size_t i) {
    if (i + 2 >= ops.size()) return false;
    const PassOp& name = ops[i];
    const PassOp& operand = ops[i + 1];
    const PassOp& joined = ops[i + 2];
    return ReadsNamedVariable(name) && (static_cast<Rule>(operand.rule) == Rule::NumberLiteral || ReadsNamedVariable(operand)) &&
           kRules[joined.rule].op != NumberOperator::None && SlotOf(joined, 1) == name.result &&
           SlotOf(joined, 3) == operand.result && joined.result == name.result;
}

// Whether the op after `joined` assigns its result.
bool AssignsResultOf(const std::vector<PassOp>& ops, std::size_t joined) {
    return joined + 1 < ops.size() && static_cast<Rule>(ops[joined + 1].rule) == Rule::Assignment &&
           SlotOf(ops[joined + 1], 3) == ops[joined].result;
}

// Whether the op after `joined` is the condition `rule` that tests its
// result, its $`k`.
bool TestsResultOf(const std::vector<PassOp>& ops, std::size_t joined, Rule rule, int k) {
    return joined + 1 < ops.size() && static_cast<Rule>(ops[joined + 1].rule) == rule &&
           SlotOf(ops[joined + 1], k) == ops[joined].result;
}

// A literal or a name (`rule`), then the operator it is the right operand of.
bool StartsRightOperandGroup(const std::vector<PassOp>& ops, std::size_t i, Rule rule) {
    return i + 1 < ops.size() && static_cast<Rule>(ops[i].rule) == rule &&
           (rule != Rule::VariableRead || ReadsNamedVariable(ops[i])) && kRules[ops[i + 1].rule].op != NumberOperator::None && SlotOf(ops[i + 1], 3) == ops[i].result;
}

}  // namespace

void SetOpKinds(PassProgram& program) {
    std::vector<PassOp>& ops = program.ops;
    for (PassOp& op : ops) op.kind = op.rule;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (StartsOperatorGroup(ops, i)) {
            const GroupEnd end = AssignsResultOf(ops, i + 2)                            ? kAssigns
                                 : TestsResultOf(ops, i + 2, Rule::IfCondition, 3)    ? kTested
                                 : TestsResultOf(ops, i + 2, Rule::LoopCondition, 4) ? kLoopTested
                                                                                      : kEndsAtOperator;
            ops[i].kind = static_cast<std::uint8_t>(
                GroupKind(kRules[ops[i + 2].rule].op, static_cast<Rule>(ops[i + 1].rule) == Rule::NumberLiteral, end));
            i += end == kEndsAtOperator ? 2 : 3;
        } else if (StartsRightOperandGroup(ops, i, Rule::NumberLiteral)) {
            const bool assigns = AssignsResultOf(ops, i + 1);
            ops[i].kind = static_cast<std::uint8_t>(LiteralGroupKind(kRules[ops[i + 1].rule].op, assigns));
            i += assigns ? 2 : 1;
        } else if (StartsRightOperandGroup(ops, i, Rule::VariableRead)) {
            const bool assigns = AssignsResultOf(ops, i + 1);
            ops[i].kind = static_cast<std::uint8_t>(NameGroupKind(kRules[ops[i + 1].rule].op, assigns));
            i += assigns ? 2 : 1;
        } else if (static_cast<Rule>(ops[i].rule) == Rule::LoopStart && i + 2 < ops.size() &&
                   static_cast<Rule>(ops[i + 1].rule) == Rule::NumberLiteral &&
                   static_cast<Rule>(ops[i + 2].rule) == Rule::LoopCondition && SlotOf(ops[i + 2], 4) == ops[i + 1].result) {
            ops[i].kind = kLiteralLoopHead;
            i += 2;
        } else if (i + 1 < ops.size() && static_cast<Rule>(ops[i + 1].rule) == Rule::IfStatement && ops[i].skipTo == i + 1) {
            if (static_cast<Rule>(ops[i].rule) == Rule::ThenEnd) ops[i].kind = kThenEndPair;
            if (static_cast<Rule>(ops[i].rule) == Rule::IfStatement) ops[i].kind = kIfStatementPair;
            if (ops[i].kind != ops[i].rule) ++i;
        } else if (static_cast<Rule>(ops[i].rule) == Rule::ThenEnd && ops[i].skipTo < ops.size() &&
                   static_cast<Rule>(ops[ops[i].skipTo].rule) == Rule::IfStatement) {
            ops[i].kind = kThenEndElse;
        }
    }
}

// With computed goto each op ends with its own jump to the next op's code
// ("threaded" dispatch): the processor then predicts each jump from the op
// before it, where one shared jump for every op would be mispredicted again
// and again.
#if FENNIMARCH_COMPUTED_GOTO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wgnu-label-as-value"
#endif
#endif

namespace {

enum class InnerLoop : std::uint8_t { NotRun, Ended, Left, RunEnded };

// Programs running inside one another, each for a loop inside the one
// before: a bound keeps the machine's stack small.
int innerLoopsRunning = 0;
constexpr int kMaxInnerLoopsRunning = 32;

// Where the program left last: the end of an inner loop that repeats, or
// null (its own loop's end, or the run ends).
const PassOp* passInnerRepeat = nullptr;

// Where an inner loop of a pass repeats, the stacks' top entry reads its
// WHILE, at the scan position, in `state`: runs the loop's own program until
// the loop ends, when it has one and the stacks have room for it, as the
// driver would. The loop ended when the state its statement leads to,
// `afterLoop`, is entered above that entry.
InnerLoop RunInnerLoop(PassRecordings& records, ParseStacks& stacks, int& state, int afterLoop) {
    PassRecording* inner = records.Find(ScanPosition(), state);
    if (inner == nullptr || inner->compiled != PassRecording::Compiled::Yes || stacks.Room() - 1 <= inner->maxDepth ||
        innerLoopsRunning == kMaxInnerLoopsRunning) {
        return InnerLoop::NotRun;
    }
    const int base = stacks.top;
    struct Running {
        Running() { ++innerLoopsRunning; }
        ~Running() { --innerLoopsRunning; }
    } running;
    if (!RunPassProgram(*inner, records, stacks, state)) return InnerLoop::RunEnded;
    return stacks.top == base + 1 && state == afterLoop ? InnerLoop::Ended : InnerLoop::Left;
}

// Runs the program of `recording` from `start`, its pass's base entry at
// `base`, with the line ends before the pass in passLineBase, pass after pass
// while the loop repeats, until it leaves: as RunPassProgram, but where an
// inner loop repeats it leaves, and tells where in passInnerRepeat.
[[gnu::noinline]] bool RunPassOps(const PassRecording& recording, ParseStacks& stacks, int& state, const PassOp* start, int base) {
    const PassProgram& program = recording.program;
    SemanticValue* frame = stacks.values + base;
    std::int32_t& exec = Engine.execState;
    std::int64_t& lineBase = passLineBase;
    const PassOp* ops = program.ops.data();
    const PassOp* const last = ops + program.ops.size() - 1;  // the loop's end
    const PassOp* op = start;
    bool repeated = false;
    passFresh = FreshNumber{};

#if FENNIMARCH_COMPUTED_GOTO
    static void* const kCode[] = {FENNIMARCH_PASS_OP_LABELS};
    static_assert(sizeof kCode / sizeof kCode[0] == NameGroupKind(NumberOperator::NotEqual, true) + 1);
#endif

pass:
    // Once a pass, and in every action's general case: where a stop request
    // is seen. The pass goes on at `op`.
    if (Engine.stopRequested.load(std::memory_order_relaxed)) {
        ShowToken(ops[0].tokenStart, ops[0].tokenLength, lineBase + ops[0].lines);
        RaiseRunEnd(RunEnd::Stopped);
        return false;
    }
    if (!op->control && exec != Run) op = &ops[op->nextControl];
    DISPATCH();

#if !FENNIMARCH_COMPUTED_GOTO
dispatch:
    switch (op->kind) {
#endif
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_OP_BODY)
    FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_GROUP_BODIES)
    FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_LITERAL_GROUP_BODIES)
    FENNIMARCH_IF_END_PAIRS(FENNIMARCH_IF_END_PAIR_BODY)
    FENNIMARCH_LITERAL_LOOP_HEAD_BODY
    FENNIMARCH_THEN_END_ELSE_BODY
    FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_NAME_GROUP_BODIES)
#if !FENNIMARCH_COMPUTED_GOTO
        default: break;
    }
#endif

leave : {
    const PassLeave& leaving = program.leaves[op->leave];
    const int depth = static_cast<int>(leaving.snapshotLength);
    const int exposed = depth == 0 ? recording.state : program.states[leaving.snapshot + depth - 1];
    const bool resumes = repeated && RepeatResumesIn(exposed);
    // The program runs itself again only where the driver would find this
    // very record again: its own loop's end repeated, the parse resumes in
    // the state that read its WHILE (the base entry, unchanged), and the
    // scanner is back at the record's position, with no token pending. The
    // stacks are as they were at the pass's start, so the room the driver
    // checked still holds.
    if (op == last && resumes && ScanPosition() == recording.position) {
        lineBase += program.passLines;
        op = ops;
        goto pass;
    }
    // Leave: the stacks and the scanner as they would be. A pass pushes no
    // more than the record's depth, for which the driver checked room.
    ShowToken(op->tokenStart, op->tokenLength, lineBase + op->lines);
    std::copy(program.states.begin() + leaving.snapshot, program.states.begin() + leaving.snapshot + depth,
              stacks.states + base + 1);
    stacks.top = base + depth;
    SetTokenValue(leaving.lastTokenValue);
    if (!repeated) SetScanPosition(leaving.scanEnd);
    if (resumes) {
        state = exposed;
    } else {
        state = leaving.gotoState;
        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
    }
    passInnerRepeat = resumes && op != last ? op : nullptr;
    return true;
}
}

#if FENNIMARCH_COMPUTED_GOTO
#pragma GCC diagnostic pop
#endif

}  // namespace

// Where an inner loop repeats and the pass goes on after it (the own loop's
// end is the last op), the program leaves with the stacks as the driver's
// would be; the inner loop's own program runs it to its end, and the program
// goes on with the rest of the pass, whose line ends count on from the
// loop's last.
bool RunPassProgram(const PassRecording& recording, PassRecordings& records, ParseStacks& stacks, int& state) {
    const int base = stacks.top;
    const PassOp* start = recording.program.ops.data();
    passLineBase = LineCounter();
    for (;;) {
        if (!RunPassOps(recording, stacks, state, start, base)) return false;
        const PassOp* const innerEnd = passInnerRepeat;
        if (innerEnd == nullptr) return true;
        switch (RunInnerLoop(records, stacks, state, recording.program.leaves[innerEnd->leave].gotoState)) {
            case InnerLoop::NotRun:
            case InnerLoop::Left: return true;
            case InnerLoop::RunEnded: return false;
            case InnerLoop::Ended: break;
        }
        passLineBase = LineCounter() - innerEnd->lines;
        start = innerEnd + 1;
    }
}

}  // namespace fennimarch
