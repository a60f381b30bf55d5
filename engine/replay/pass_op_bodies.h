// The bodies of the pass program's ops, one per shape of op kind
// (pass_op_kinds.h). A body runs its ops over the frame of the running
// program and says how the program goes on; the dispatch (pass_program.cpp)
// does the rest. Included by pass_program.cpp alone.
#pragma once

#include "engine_state.h"
#include "profile/statement_counts.h"
#include "replay/pass_op_kinds.h"
#include "replay/pass_program.h"
#include "replay/pass_sites.h"
#include "rule_actions.h"

namespace fennimarch {
namespace {

// The state a running program's ops share.
struct PassFrame {
    SemanticValue* values;  // the pass's base entry
    const PassOp* ops;
    const PassOp* last;  // the loop's end
    const PassProgram& program;
    const PassOp* op;  // the op that runs; a body exits it at the last op it ran
    bool repeated;     // with Leave: the loop left repeats
};

// How the program goes on after a body.
enum class OpNext : std::uint8_t {
    InRun,    // the next op; the body ran in Run and left the state so
    Checked,  // the next op, or where a skip that starts there resumes
    Here,     // the op the body left in the frame
    NewPass,  // a new pass of the program's own loop, at the frame's op
    Leave,    // the end of a loop: the program exits there
    EndsRun,  // an action ended the run
};

// The action of rule R. Only R's own branch is instantiated.
template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd RuleAction(Site& site) {
#define FENNIMARCH_RULE_ACTION(name, length, first, action, ...) \
    if constexpr (R == Rule::name)                               \
        return actions::action<Rule::name>(site);                \
    else
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_ACTION)
#undef FENNIMARCH_RULE_ACTION
    return ActionEnd::Done;
}

// Runs the action of rule R at `at` in a site of the given kind; true when
// it ended the run.
template <Rule R, class Site = PassSite<false>>
[[gnu::always_inline]] inline bool EndsRunAt(const PassFrame& frame, const PassOp* at) {
    const Site site{frame.values, at};
    return RuleAction<R>(site) == ActionEnd::EndsRun;
}

// The next op to run is the one at `index` (past the current op).
[[gnu::always_inline]] inline void GoOnAt(PassFrame& frame, std::uint16_t index) { frame.op = &frame.ops[index - 1]; }

// A control action that left Run goes on at the end of what it skips.
[[gnu::always_inline]] inline void SkipIfLeftRun(PassFrame& frame, bool wasRun) {
    if (wasRun && !actions::IsRun()) GoOnAt(frame, frame.op->skipTo);
}

// One op: its rule's action. An expression action's general case may end
// the run; a control action that exits Run goes on at the end of what it
// skips; the end of a loop may leave the program.
template <Rule R>
[[gnu::always_inline]] inline OpNext RuleOp(PassFrame& frame) {
    constexpr ReplayRole role = RowOf(R).role;
    const PassSite<false> site{frame.values, frame.op};
    const bool wasRun = actions::IsRun();
    const ActionEnd end = RuleAction<R>(site);
    if constexpr (role == ReplayRole::Expression) {
        if (end == ActionEnd::EndsRun) [[unlikely]]
            return OpNext::EndsRun;
        return OpNext::InRun;
    } else if constexpr (role == ReplayRole::LoopEnd) {
        // The recorded loop ends or repeats, or an inner loop repeats.
        const bool repeats = end == ActionEnd::Repeats;
        if (repeats && frame.op == frame.last && frame.program.restartsInPlace) {
            // The LoopStart slot, which no other op writes, still holds the
            // loop's position: the pass starts after it.
            passLineBase += frame.program.passLines;
            frame.op = frame.ops + 1;
            return OpNext::NewPass;
        }
        if (repeats || frame.op == frame.last) {
            frame.repeated = repeats;
            return OpNext::Leave;
        }
        return OpNext::Checked;
    } else {
        SkipIfLeftRun(frame, wasRun);
        return OpNext::Checked;
    }
}

// The end of a then-branch or an if (`First`), then the end of an if: the
// first's skip would resume at the second, which runs next either way and
// never exits Run.
template <Rule First>
[[gnu::always_inline]] inline void RunIfEndPair(PassFrame& frame) {
    {
        const PassSite<false> site{frame.values, frame.op};
        RuleAction<First>(site);
    }
    ++frame.op;
    const PassSite<false> site{frame.values, frame.op};
    actions::IfEndAction<Rule::IfStatement>(site);
}

template <Rule First>
[[gnu::always_inline]] inline OpNext IfEndPair(PassFrame& frame) {
    RunIfEndPair<First>(frame);
    return OpNext::Checked;
}

// The end of a then-branch that skips its else part resumes at the end of
// its if statement: that end runs next, a control op (with the end paired
// with it, if any).
[[gnu::always_inline]] inline void RunThenEndElse(PassFrame& frame) {
    const PassSite<false> site{frame.values, frame.op};
    const bool wasRun = actions::IsRun();
    actions::ThenEndAction<Rule::ThenEnd>(site);
    if (!wasRun || actions::IsRun()) return;
    frame.op = &frame.ops[frame.op->skipTo];
    if (frame.op->kind == OpKind::IfStatementPair) {
        RunIfEndPair<Rule::IfStatement>(frame);
    } else {
        const PassSite<false> end{frame.values, frame.op};
        actions::IfEndAction<Rule::IfStatement>(end);
    }
}

[[gnu::always_inline]] inline OpNext ThenEndElse(PassFrame& frame) {
    RunThenEndElse(frame);
    return OpNext::Checked;
}

// The start of a loop on a literal, the literal, and the condition that
// tests it. The literal is an expression op, run only in Run; the loop
// start and its condition are control ops, run in every state.
[[gnu::always_inline]] inline OpNext LiteralLoopHead(PassFrame& frame) {
    {
        const PassSite<false> site{frame.values, frame.op};
        actions::LoopStartAction<Rule::LoopStart>(site);
    }
    ++frame.op;
    if (actions::IsRun() && EndsRunAt<Rule::NumberLiteral>(frame, frame.op)) return OpNext::EndsRun;
    ++frame.op;
    const PassSite<false> site{frame.values, frame.op};
    const bool wasRun = actions::IsRun();
    actions::LoopConditionAction<Rule::LoopCondition>(site);
    SkipIfLeftRun(frame, wasRun);
    return OpNext::Checked;
}

// The rule that makes an operand of the given source.
constexpr Rule RuleMaking(OperandSource source) {
    return source == OperandSource::Literal ? Rule::NumberLiteral : Rule::VariableRead;
}

// The operator of a group at `at`, whose operands it knows from the ops
// before it (GroupSite); true when an action ended the run. Its site, made
// first, reads them before their ops run; then the operand ops run, the
// first only when `kLeft` says the op two before makes it, then the
// operator. Its site is not const: the compiler keeps a const object made
// by a call in memory, and stores it whole on every pass. `assigned`: with
// `kAssigned`, the number the operator made inline for the assignment after
// it (AssignSite).
template <Rule R, bool kRoomKnown, OperandSource kLeft, OperandSource kRight, bool kAssigned>
[[gnu::always_inline]] inline bool KnownOperatorEndsRun(const PassFrame& frame, const PassOp* at,
                                                        StoredNumber& assigned) {
    auto operatorSite = GroupSite<kRoomKnown, kLeft, kRight, kAssigned>::Make(frame.values, at);
    if constexpr (kLeft != OperandSource::Slot) {
        if (EndsRunAt<RuleMaking(kLeft), PassSite<false, true>>(frame, at - 2)) [[unlikely]]
            return true;
    }
    if (EndsRunAt<RuleMaking(kRight), PassSite<kRoomKnown, true>>(frame, at - 1)) [[unlikely]]
        return true;
    if (actions::OperatorAction<R>(operatorSite) == ActionEnd::EndsRun) [[unlikely]]
        return true;
    assigned = operatorSite.made;
    return false;
}

// The assignment that closes a group at `at` (AssignSite); true when it
// ended the run.
[[gnu::always_inline]] inline bool AssignmentEndsRun(const PassFrame& frame, const PassOp* at, StoredNumber assigned) {
    AssignSite site{{frame.values, at}, assigned};
    return actions::AssignAction<Rule::Assignment>(site) == ActionEnd::EndsRun;
}

// A group whose condition, at `at`, tests the operator's result, which ran
// in Run: a false condition skips the then-branch or loop body. Returns
// whether the state left Run; then the frame's op is where the program
// goes on, or, for the end of a then-branch, the last op that ran there.
template <GroupEnd kEnd>
[[gnu::always_inline]] inline bool TestLeftRun(PassFrame& frame, const PassOp* at, bool& ranThenEnd) {
    const TestSite site{{frame.values, at}};
    if constexpr (kEnd == GroupEnd::Tested) actions::IfConditionAction<Rule::IfCondition>(site);
    if constexpr (kEnd == GroupEnd::LoopTested) actions::LoopConditionAction<Rule::LoopCondition>(site);
    if (actions::IsRun()) return false;
    // It resumes at the end of the then-branch, a control op.
    frame.op = &frame.ops[at->skipTo];
    ranThenEnd = true;
    if (frame.op->kind == OpKind::ThenEndPair) {
        RunIfEndPair<Rule::ThenEnd>(frame);
    } else if (frame.op->kind == OpKind::ThenEndElse) {
        RunThenEndElse(frame);
    } else {
        ranThenEnd = false;
    }
    return true;
}

// A name, then a literal or a name, then the operator that joins them ($1
// and $3 its slots), then its end. The fast path needs both operands known:
// a name is when defined; a literal always is, given room for its
// temporary and the result's.
template <Rule kOperator, OperandSource kSecond, GroupEnd kEnd>
[[gnu::always_inline]] inline OpNext OperatorGroup(PassFrame& frame) {
    constexpr bool literal = kSecond == OperandSource::Literal;
    constexpr bool assignsResult = kEnd == GroupEnd::Assigns;
    const PassOp* const op = frame.op;
    [[maybe_unused]] StoredNumber assigned{ValueType::None, 0.0f};
    const bool fast = IsDefinedNamedVariable(op->symbolRef) &&
                      (literal ? RoomForNumbers(2) : IsDefinedNamedVariable(op[1].symbolRef));
    if (fast) [[likely]] {
        if (KnownOperatorEndsRun<kOperator, literal, OperandSource::Name, kSecond, assignsResult>(frame, op + 2,
                                                                                                  assigned)) {
            return OpNext::EndsRun;
        }
    } else {
        if (EndsRunAt<Rule::VariableRead>(frame, op)) [[unlikely]]
            return OpNext::EndsRun;
        if (EndsRunAt<RuleMaking(kSecond)>(frame, op + 1)) [[unlikely]]
            return OpNext::EndsRun;
        if (EndsRunAt<kOperator>(frame, op + 2)) [[unlikely]]
            return OpNext::EndsRun;
    }
    if constexpr (kEnd == GroupEnd::Assigns) {
        if (AssignmentEndsRun(frame, op + 3, assigned)) [[unlikely]]
            return OpNext::EndsRun;
    }
    if constexpr (kEnd == GroupEnd::Tested || kEnd == GroupEnd::LoopTested) {
        bool ranThenEnd = false;
        if (TestLeftRun<kEnd>(frame, op + 3, ranThenEnd)) return ranThenEnd ? OpNext::Checked : OpNext::Here;
    }
    frame.op = op + (kEnd == GroupEnd::AtOperator ? 2 : 3);
    return OpNext::InRun;
}

// A literal or a name, then the operator it is the right operand of (the
// left one an expression made before), then its end: nothing or an
// assignment. The fast path needs the operand known: a literal always is,
// given room for its temporary and the result's; a name is when defined.
template <Rule kOperator, OperandSource kSource, GroupEnd kEnd>
[[gnu::always_inline]] inline OpNext OperandGroup(PassFrame& frame) {
    static_assert(kEnd == GroupEnd::AtOperator || kEnd == GroupEnd::Assigns);
    constexpr bool literal = kSource == OperandSource::Literal;
    constexpr bool assigns = kEnd == GroupEnd::Assigns;
    const PassOp* const op = frame.op;
    [[maybe_unused]] StoredNumber assigned{ValueType::None, 0.0f};
    const bool fast = literal ? RoomForNumbers(2) : IsDefinedNamedVariable(op->symbolRef);
    if (fast) [[likely]] {
        if (KnownOperatorEndsRun<kOperator, literal, OperandSource::Slot, kSource, assigns>(frame, op + 1, assigned)) {
            return OpNext::EndsRun;
        }
    } else {
        if (EndsRunAt<RuleMaking(kSource)>(frame, op)) [[unlikely]]
            return OpNext::EndsRun;
        if (EndsRunAt<kOperator>(frame, op + 1)) [[unlikely]]
            return OpNext::EndsRun;
    }
    if constexpr (assigns) {
        if (AssignmentEndsRun(frame, op + 2, assigned)) [[unlikely]]
            return OpNext::EndsRun;
    }
    frame.op = op + (assigns ? 2 : 1);
    return OpNext::InRun;
}

// A profiled parse is on the line in the low half of the op's token value
// from here on, and when its high half is set, a statement starting on it
// runs. An expression op, so it runs only in Run.
[[gnu::always_inline]] inline OpNext StatementCount(PassFrame& frame) {
    const std::uint64_t mark = frame.op->tokenValue.raw;
    const auto line = static_cast<int>(mark & 0xFFFFFFFFu);
    Engine.profile.currentLine.store(line, std::memory_order_relaxed);
    if ((mark >> 32) != 0) CountStatementAt(line);
    return OpNext::InRun;
}

// The body of op kind K, as its row in the kinds' list says.
template <OpKind K>
[[gnu::always_inline]] inline OpNext RunOpKind(PassFrame& frame) {
    constexpr OpKindRow row = kOpKinds[static_cast<int>(K)];
    if constexpr (row.shape == OpShape::RuleOp) return RuleOp<row.rule>(frame);
    if constexpr (row.shape == OpShape::OperatorGroup) return OperatorGroup<row.rule, row.operand, row.end>(frame);
    if constexpr (row.shape == OpShape::OperandGroup) return OperandGroup<row.rule, row.operand, row.end>(frame);
    if constexpr (row.shape == OpShape::IfEndPair) return IfEndPair<row.rule>(frame);
    if constexpr (row.shape == OpShape::ThenEndElse) return ThenEndElse(frame);
    if constexpr (row.shape == OpShape::LiteralLoopHead) return LiteralLoopHead(frame);
    if constexpr (row.shape == OpShape::StatementCount) return StatementCount(frame);
}

}  // namespace
}  // namespace fennimarch
