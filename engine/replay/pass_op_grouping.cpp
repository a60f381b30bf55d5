// Sets how each op of a pass program runs: by its rule, or as the first op
// of a group (pass_op_kinds.h), which runs a few ops back to back with one
// dispatch. A group is formed only where its ops address one another's
// slots as the group's body assumes.
#include <vector>

#include "grammar.h"
#include "replay/pass_op_kinds.h"
#include "replay/pass_program.h"
#include "variable_access.h"

namespace fennimarch {
namespace {

Rule RuleOf(const PassOp& op) { return static_cast<Rule>(op.rule); }

int SlotOf(const PassOp& op, int k) { return op.top + SlotOffset(RuleOf(op), k); }

bool AppliesOperator(const PassOp& op) { return kRules[op.rule].op != NumberOperator::None; }

// A group's names are variables' names, not temporaries': its fast test
// then only looks whether they are defined (IsDefinedNamedVariable).
bool ReadsNamedVariable(const PassOp& op) {
    return RuleOf(op) == Rule::VariableRead && (op.symbolRef & kVariableRefBit) != 0;
}

// A name, then a literal or a name, then the operator joining them.
bool StartsOperatorGroup(const std::vector<PassOp>& ops, std::size_t i) {
    if (i + 2 >= ops.size()) return false;
    const PassOp& name = ops[i];
    const PassOp& operand = ops[i + 1];
    const PassOp& joined = ops[i + 2];
    return ReadsNamedVariable(name) && (RuleOf(operand) == Rule::NumberLiteral || ReadsNamedVariable(operand)) &&
           AppliesOperator(joined) && SlotOf(joined, 1) == name.result && SlotOf(joined, 3) == operand.result &&
           joined.result == name.result;
}

// Whether the op after `joined` assigns its result.
bool AssignsResultOf(const std::vector<PassOp>& ops, std::size_t joined) {
    return joined + 1 < ops.size() && RuleOf(ops[joined + 1]) == Rule::Assignment &&
           SlotOf(ops[joined + 1], 3) == ops[joined].result;
}

// Whether the op after `joined` is the condition `rule` that tests its
// result, its $`k`.
bool TestsResultOf(const std::vector<PassOp>& ops, std::size_t joined, Rule rule, int k) {
    return joined + 1 < ops.size() && RuleOf(ops[joined + 1]) == rule &&
           SlotOf(ops[joined + 1], k) == ops[joined].result;
}

// A literal or a name (`rule`), then the operator it is the right operand of.
bool StartsRightOperandGroup(const std::vector<PassOp>& ops, std::size_t i, Rule rule) {
    return i + 1 < ops.size() && RuleOf(ops[i]) == rule && (rule != Rule::VariableRead || ReadsNamedVariable(ops[i])) &&
           AppliesOperator(ops[i + 1]) && SlotOf(ops[i + 1], 3) == ops[i].result;
}

// The start of a loop, a literal, and the loop condition testing it.
bool StartsLiteralLoopHead(const std::vector<PassOp>& ops, std::size_t i) {
    return RuleOf(ops[i]) == Rule::LoopStart && i + 2 < ops.size() && RuleOf(ops[i + 1]) == Rule::NumberLiteral &&
           RuleOf(ops[i + 2]) == Rule::LoopCondition && SlotOf(ops[i + 2], 4) == ops[i + 1].result;
}

OperandSource SourceOf(const PassOp& operand) {
    return RuleOf(operand) == Rule::NumberLiteral ? OperandSource::Literal : OperandSource::Name;
}

// How many ops a group of `end` holds beyond its operator.
std::size_t OpsAfterOperator(GroupEnd end) { return end == GroupEnd::AtOperator ? 0 : 1; }

}  // namespace

void SetOpKinds(PassProgram& program) {
    std::vector<PassOp>& ops = program.ops;
    for (PassOp& op : ops) {
        if (op.kind != OpKind::StatementCount) op.kind = static_cast<OpKind>(op.rule);
    }
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (StartsOperatorGroup(ops, i)) {
            const GroupEnd end = AssignsResultOf(ops, i + 2)                         ? GroupEnd::Assigns
                                 : TestsResultOf(ops, i + 2, Rule::IfCondition, 3)   ? GroupEnd::Tested
                                 : TestsResultOf(ops, i + 2, Rule::LoopCondition, 4) ? GroupEnd::LoopTested
                                                                                     : GroupEnd::AtOperator;
            ops[i].kind = FindOpKind(OpShape::OperatorGroup, RuleOf(ops[i + 2]), SourceOf(ops[i + 1]), end);
            i += 2 + OpsAfterOperator(end);
        } else if (StartsRightOperandGroup(ops, i, Rule::NumberLiteral) ||
                   StartsRightOperandGroup(ops, i, Rule::VariableRead)) {
            const GroupEnd end = AssignsResultOf(ops, i + 1) ? GroupEnd::Assigns : GroupEnd::AtOperator;
            ops[i].kind = FindOpKind(OpShape::OperandGroup, RuleOf(ops[i + 1]), SourceOf(ops[i]), end);
            i += 1 + OpsAfterOperator(end);
        } else if (StartsLiteralLoopHead(ops, i)) {
            ops[i].kind = OpKind::LiteralLoopHead;
            i += 2;
        } else if (i + 1 < ops.size() && RuleOf(ops[i + 1]) == Rule::IfStatement && ops[i].skipTo == i + 1 &&
                   (RuleOf(ops[i]) == Rule::ThenEnd || RuleOf(ops[i]) == Rule::IfStatement)) {
            ops[i].kind = FindOpKind(OpShape::IfEndPair, RuleOf(ops[i]));
            ++i;
        } else if (RuleOf(ops[i]) == Rule::ThenEnd && ops[i].skipTo < ops.size() &&
                   RuleOf(ops[ops[i].skipTo]) == Rule::IfStatement) {
            ops[i].kind = OpKind::ThenEndElse;
        }
    }
}

}  // namespace fennimarch
