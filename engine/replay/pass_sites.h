// The sites through which a pass program's ops run their rules' actions
// (rule_actions.h): where an action finds its slots, its token value and
// name, and the operands a group's ops already know. Included by
// pass_program.cpp alone: the sites share the running program's state.
#pragma once

#include <type_traits>

#include "engine_state.h"
#include "replay/pass_op_kinds.h"
#include "replay/pass_program.h"
#include "rule_actions.h"

namespace fennimarch {
namespace {

// The line ends counted before the pass that runs. Not a member of the
// sites: a copy in every op's site would be stored on every op, for the
// general cases alone to read. One program's ops run at a time: an inner
// loop's program runs between two runs of the outer one's.
std::int64_t passLineBase = 0;

// The temporary made inline last and its number. Only general cases can
// change a temporary already made, and each forgets it first, so an
// operand naming it needs no look in the store.
struct LastMadeNumber {
    static constexpr ValueRef kNone = ~ValueRef{0};  // no temporary's number, no variable's slot
    ValueRef ref = kNone;
    float number = 0.0f;
};

// The running program's, kept once, as the line base is: a pointer to it in
// every op's site would be stored on every op.
LastMadeNumber passLastMade;

// The site of an op: the recorded token value and name, and the scanner
// made to show what it would at the op before an action's general case.
// `kRoomKnown`: the op's group has made sure of room for its numbers.
// `kKnownOperand`: the op makes an operand that the operator of its group
// takes from the op itself (GroupSite), and whose slot the operator's
// result replaces or exits above the stack: so its result stays off the
// stack, and off the last-made number, which keeps a temporary still true.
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
        if (ref == passLastMade.ref) return {ValueType::Number, passLastMade.number};
        return PeekStored<false>(ref);
    }
    [[gnu::always_inline]] void MadeNumber(ValueRef ref, float number) const {
        if constexpr (!kKnownOperand) passLastMade = {ref, number};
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
    // The program runs an expression op only in Run (see OpNext::Checked).
    template <Rule R>
    static bool Runs() {
        static_assert(RowOf(R).role == ReplayRole::Expression);
        return true;
    }
    // Where a long pass sees a stop request: every general case of an action,
    // the only place an op's work is not small and bounded.
    [[gnu::always_inline]] bool EnterSlowPath() const {
        passLastMade.ref = LastMadeNumber::kNone;
        ShowToken(op->tokenStart, op->tokenLength, passLineBase + op->lines);
        return RunGoesOn();
    }
    [[gnu::always_inline]] static ActionEnd AfterSlowPath() {
        return Engine.runEnd == RunEnd::None ? ActionEnd::Done : ActionEnd::EndsRun;
    }
};

// The site of the operator of a group, which knows its operands from the
// two ops before it: their names' entries and literals, when the group
// found the names defined (then their reads gave their own entries) and
// room for the literal's temporary (then it holds the literal's number).
// So it reads no slot back from the stack, where the compiler cannot tell
// the slots from the stored values, and must load and test them again.
// `kAssigned`: the assignment after the operator takes the number it makes
// inline from `made` (AssignSite), not from the last-made number, which then
// stays as it was, still true.
// `kLeft`, `kRight`: where the operator finds each operand's stored value:
// in its stack slot, or, known from the op that made it, in the entry of
// the name that op read or in the literal that op made a temporary of.
template <bool kRoomKnown, OperandSource kLeft, OperandSource kRight, bool kAssigned = false>
struct GroupSite : PassSite<kRoomKnown> {
    // The known operands, read when the site is made: before the ops that
    // make them store their temporaries, whose stores the compiler cannot
    // tell from the ops' fields and the names' entries.
    StoredNumber left;
    StoredNumber right;
    // With `kAssigned`: the number the operator made inline, none if it took
    // its general case.
    mutable StoredNumber made{ValueType::None, 0.0f};

    // The site of the operator `at`.
    [[gnu::always_inline]] static GroupSite Make(SemanticValue* frame, const PassOp* at) {
        return {{frame, at}, KnownOperand<kLeft>(at, 2), KnownOperand<kRight>(at, 1)};
    }

    // `back`: how many ops before the operator the one that made it is.
    template <OperandSource kKnown>
    [[gnu::always_inline]] static StoredNumber KnownOperand(const PassOp* at, int back) {
        if constexpr (kKnown == OperandSource::Name) return PeekStored<false>(at[-back].symbolRef);
        if constexpr (kKnown == OperandSource::Literal) return {ValueType::Number, at[-back].tokenValue.number};
        return {ValueType::None, 0.0f};
    }
    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (k == 1 && kLeft != OperandSource::Slot) return left;
        if (k == 3 && kRight != OperandSource::Slot) return right;
        return PassSite<kRoomKnown>::template Operand<R>(k);
    }
    [[gnu::always_inline]] void MadeNumber(ValueRef ref, float number) const {
        if constexpr (kAssigned) {
            made = {ValueType::Number, number};
        } else {
            PassSite<kRoomKnown>::MadeNumber(ref, number);
        }
    }
    // The general case reads its operands from their slots, which the ops
    // that made the known ones left unwritten: a name's entry, and the
    // literal's temporary, the one made last.
    [[gnu::always_inline]] void WriteKnownSlot(OperandSource known, const PassOp& before) const {
        const ValueRef ref =
            known == OperandSource::Name ? before.symbolRef : static_cast<ValueRef>(Engine.tempCounter) - 1;
        this->frame[before.result] = RefSlot(ref);
    }
    [[gnu::always_inline]] bool EnterSlowPath() const {
        if constexpr (kLeft != OperandSource::Slot) WriteKnownSlot(kLeft, this->op[-2]);
        if constexpr (kRight != OperandSource::Slot) WriteKnownSlot(kRight, this->op[-1]);
        return PassSite<kRoomKnown>::EnterSlowPath();
    }
};

// The site of the assignment that closes a group, whose operator, when it
// made its number inline, left it in `assigned` (GroupSite::made), and else
// took its general case, which wrote its slot.
struct AssignSite : PassSite<false> {
    StoredNumber assigned;

    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (assigned.type == ValueType::Number) return assigned;
        return PassSite<false>::template Operand<R>(k);
    }
};

// The site of the if condition that closes a group. The group's operator
// either made its result inline, as the last-made number, or took its
// general case, which forgets that number: so while there is one, it is what
// the condition tests.
struct TestSite : PassSite<false> {
    template <Rule R>
    [[gnu::always_inline]] StoredNumber Operand(int k) const {
        if (passLastMade.ref != LastMadeNumber::kNone) return {ValueType::Number, passLastMade.number};
        return PassSite<false>::template Operand<R>(k);
    }
};

}  // namespace
}  // namespace fennimarch
