// The kinds of op a pass program runs, listed once. An op runs as its rule,
// or as a group: a few ops back to back with one dispatch between them and
// the next. Each op of a group still runs its own rule's action; nothing
// jumps into the middle of a group (a skip that ends at a group's closing
// condition runs that op alone, by its own kind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "grammar.h"

namespace fennimarch {

// What an operator group's operands are: the stack slot of an expression
// made before, a variable's name, or a number literal.
enum class OperandSource : std::uint8_t { Slot, Name, Literal };

// What a group's operator result goes on to.
enum class GroupEnd : std::uint8_t {
    AtOperator,  // nothing: the group ends with its operator
    Assigns,     // the assignment of the result to a name
    Tested,      // the if condition that tests it
    LoopTested,  // the while condition that tests it
};

// The shapes of op a kind can have; each has one body (pass_op_bodies.h).
enum class OpShape : std::uint8_t {
    RuleOp,           // one op, its rule's action
    OperatorGroup,    // a name, a literal or name, their operator, its end
    OperandGroup,     // a literal or name, the operator it is the right operand of, its end
    IfEndPair,        // the end of a then-branch or if, then the end of an if it skips to anyway
    ThenEndElse,      // the end of a then-branch that, skipping its else part, ends its if
    LiteralLoopHead,  // the start of a loop on a literal, the literal, the condition
    StatementCount,   // a profiled parse: a statement starts here
};

// The operators a group can join, with `X` passed on to `M`.
#define FENNIMARCH_GROUP_OPERATORS(M, X) \
    M(X, Add) M(X, Multiply) M(X, Subtract) M(X, Divide) M(X, Greater) M(X, Less) M(X, Equal) M(X, NotEqual)

// X(kind, shape, operator, operand, end) for the groups of one operator.
// An operator group's operand is its second; its first is a name.
#define FENNIMARCH_OPERATOR_KINDS(X, op)                                 \
    X(op##NameName, OperatorGroup, op, Name, AtOperator)                 \
    X(op##NameNameAssigns, OperatorGroup, op, Name, Assigns)             \
    X(op##NameNameTested, OperatorGroup, op, Name, Tested)               \
    X(op##NameNameLoopTested, OperatorGroup, op, Name, LoopTested)       \
    X(op##NameLiteral, OperatorGroup, op, Literal, AtOperator)           \
    X(op##NameLiteralAssigns, OperatorGroup, op, Literal, Assigns)       \
    X(op##NameLiteralTested, OperatorGroup, op, Literal, Tested)         \
    X(op##NameLiteralLoopTested, OperatorGroup, op, Literal, LoopTested) \
    X(op##Literal, OperandGroup, op, Literal, AtOperator)                \
    X(op##LiteralAssigns, OperandGroup, op, Literal, Assigns)            \
    X(op##Name, OperandGroup, op, Name, AtOperator)                      \
    X(op##NameAssigns, OperandGroup, op, Name, Assigns)

// Every op kind but the rules' own:
//   X(kind, shape, rule, operand, end)
// where `rule` is the rule of a group's operator, or else of its first op;
// an argument a shape has no use for is Slot or AtOperator.
#define FENNIMARCH_GROUP_OP_KINDS(X)                                 \
    FENNIMARCH_GROUP_OPERATORS(FENNIMARCH_OPERATOR_KINDS, X)         \
    X(ThenEndPair, IfEndPair, ThenEnd, Slot, AtOperator)             \
    X(IfStatementPair, IfEndPair, IfStatement, Slot, AtOperator)     \
    X(ThenEndElse, ThenEndElse, ThenEnd, Slot, AtOperator)           \
    X(LiteralLoopHead, LiteralLoopHead, LoopStart, Slot, AtOperator) \
    X(StatementCount, StatementCount, Reserved, Slot, AtOperator)

// The kinds: first one per rule, numbered as the rules are, then the
// groups.
enum class OpKind : std::uint8_t {
#define FENNIMARCH_RULE_KIND(name, ...) name,
#define FENNIMARCH_GROUP_KIND(kind, ...) kind,
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_KIND) FENNIMARCH_GROUP_OP_KINDS(FENNIMARCH_GROUP_KIND)
#undef FENNIMARCH_RULE_KIND
#undef FENNIMARCH_GROUP_KIND
        Count
};
static_assert(static_cast<int>(OpKind::Count) <= 0x100);

// What a kind is made of, as its row in the list says.
struct OpKindRow {
    OpShape shape;
    Rule rule;  // a RuleOp's rule, a group's operator's, or its first op's
    OperandSource operand;
    GroupEnd end;
};

// The rule that applies `op`, and no rule for None.
constexpr Rule OperatorRule(NumberOperator op) {
    for (int rule = 0; rule < static_cast<int>(std::size(kRules)); ++rule) {
        if (kRules[rule].op == op && op != NumberOperator::None) return static_cast<Rule>(rule);
    }
    return Rule::Reserved;
}

inline constexpr OpKindRow kOpKinds[] = {
#define FENNIMARCH_RULE_KIND_ROW(name, ...) {OpShape::RuleOp, Rule::name, OperandSource::Slot, GroupEnd::AtOperator},
#define FENNIMARCH_GROUP_KIND_ROW(kind, shape, rule, operand, end) \
    {OpShape::shape, Rule::rule, OperandSource::operand, GroupEnd::end},
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_KIND_ROW) FENNIMARCH_GROUP_OP_KINDS(FENNIMARCH_GROUP_KIND_ROW)
#undef FENNIMARCH_RULE_KIND_ROW
#undef FENNIMARCH_GROUP_KIND_ROW
};
static_assert(std::size(kOpKinds) == static_cast<std::size_t>(OpKind::Count));

// The kind of the given shape and arguments; Count when there is none.
constexpr OpKind FindOpKind(OpShape shape, Rule rule, OperandSource operand = OperandSource::Slot,
                            GroupEnd end = GroupEnd::AtOperator) {
    for (std::size_t kind = 0; kind < std::size(kOpKinds); ++kind) {
        const OpKindRow& row = kOpKinds[kind];
        if (row.shape == shape && row.rule == rule && row.operand == operand && row.end == end) {
            return static_cast<OpKind>(kind);
        }
    }
    return OpKind::Count;
}

// No two kinds share a row: each kind is the one FindOpKind finds.
constexpr bool KindsAreDistinct() {
    for (std::size_t kind = 0; kind < std::size(kOpKinds); ++kind) {
        const OpKindRow& row = kOpKinds[kind];
        if (FindOpKind(row.shape, row.rule, row.operand, row.end) != static_cast<OpKind>(kind)) return false;
    }
    return true;
}
static_assert(KindsAreDistinct());

// Every operator a rule applies has its groups.
constexpr bool EveryOperatorHasGroups() {
    for (const RuleRow& row : kRules) {
        if (row.op == NumberOperator::None) continue;
        const Rule rule = OperatorRule(row.op);
        for (OperandSource source : {OperandSource::Name, OperandSource::Literal}) {
            for (GroupEnd end : {GroupEnd::AtOperator, GroupEnd::Assigns, GroupEnd::Tested, GroupEnd::LoopTested}) {
                if (FindOpKind(OpShape::OperatorGroup, rule, source, end) == OpKind::Count) return false;
            }
            for (GroupEnd end : {GroupEnd::AtOperator, GroupEnd::Assigns}) {
                if (FindOpKind(OpShape::OperandGroup, rule, source, end) == OpKind::Count) return false;
            }
        }
    }
    return true;
}
static_assert(EveryOperatorHasGroups());

}  // namespace fennimarch
