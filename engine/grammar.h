// The grammar's rules by name, one row each: how many symbols a reduction
// pops, where the rule's $1 sits on the stack, the action it runs, what a
// recorded pass must know of it, and which operator an operator rule applies.
// Everything else that names a rule or a value slot takes it from here.
#pragma once

#include <cstdint>

namespace fennimarch {

// What a rule's action means to a recorded pass that skips work.
enum class ReplayRole : std::uint8_t {
    None,           // no action
    Expression,     // acts only in Run and never changes the execution state
    LoopStart,      // acts in every state: keeps the loop position
    LoopCondition,  // a false condition skips to the end of the loop
    LoopEnd,        // the loop repeats or ends
    IfCondition,    // a false condition skips to the end of the then-branch
    ThenEnd,        // after a then-branch that ran, skips to the end of the if
    IfEnd,
    LeaveLoop,  // break and continue skip to the end of the innermost loop
};

// The operator an arithmetic or comparison rule applies to two numbers.
enum class NumberOperator : std::uint8_t { None, Add, Multiply, Subtract, Divide, Greater, Less, Equal, NotEqual };

// One row per rule, in rule-number order (number 0 is reserved):
//   name, symbols popped, offset of $1 from the top slot at the reduction,
//   action, replay role, which $k is the token value the action reads (0:
//   none), operator.
// A mid-rule action (@1 to @4) pops nothing; its $k are the slots of the
// rule it sits in, below the top, so its $1 offset is 1 minus its position.
#define FENNIMARCH_GRAMMAR_RULES(X)                                                                   \
    X(Reserved, 0, 0, NoAction, None, 0, None)                                                        \
    X(Program, 1, 0, NoAction, None, 0, None)          /* statement_list */                           \
    X(AppendStatement, 2, -1, NoAction, None, 0, None) /* statement_list statement */                 \
    X(EmptyStatementList, 0, 1, NoAction, None, 0, None)                                              \
    X(EmptyStatement, 1, 0, NoAction, None, 0, None)       /* ';' */                                  \
    X(BlockStatement, 1, 0, NoAction, None, 0, None)       /* compound_statement */                   \
    X(ExpressionStatement, 2, -1, NoAction, None, 0, None) /* expression ';' */                       \
    X(IfAsStatement, 1, 0, NoAction, None, 0, None)                                                   \
    X(WhileAsStatement, 1, 0, NoAction, None, 0, None)                                                \
    X(BreakStatement, 2, -1, BreakAction, LeaveLoop, 0, None)                                         \
    X(ContinueStatement, 2, -1, ContinueAction, LeaveLoop, 0, None)                                   \
    X(CompoundStatement, 3, -2, NoAction, None, 0, None)                 /* '{' statement_list '}' */ \
    X(LoopStart, 0, 0, LoopStartAction, LoopStart, 1, None)              /* @1 after WHILE */         \
    X(LoopCondition, 0, -4, LoopConditionAction, LoopCondition, 0, None) /* @2 after ')' */           \
    X(WhileStatement, 7, -6, LoopEndAction, LoopEnd, 0, None)                                         \
    X(IfCondition, 0, -3, IfConditionAction, IfCondition, 0, None) /* @3 after ')' */                 \
    X(ThenEnd, 0, -5, ThenEndAction, ThenEnd, 0, None)             /* @4 after the then-branch */     \
    X(IfStatement, 8, -7, IfEndAction, IfEnd, 0, None)                                                \
    X(ElsePart, 2, -1, NoAction, None, 0, None) /* ELSE statement */                                  \
    X(NoElse, 0, 1, NoAction, None, 0, None)                                                          \
    X(NumberLiteral, 1, 0, NumberAction, Expression, 1, None)                                         \
    X(Assignment, 3, -2, AssignAction, Expression, 1, None) /* ID '=' expression */                   \
    X(StringLiteral, 1, 0, StringAction, Expression, 1, None)                                         \
    X(VariableRead, 1, 0, ReadAction, Expression, 1, None)                                            \
    X(Add, 3, -2, OperatorAction, Expression, 0, Add)                                                 \
    X(Multiply, 3, -2, OperatorAction, Expression, 0, Multiply)                                       \
    X(Subtract, 3, -2, OperatorAction, Expression, 0, Subtract)                                       \
    X(Divide, 3, -2, OperatorAction, Expression, 0, Divide)                                           \
    X(Greater, 3, -2, OperatorAction, Expression, 0, Greater)                                         \
    X(Less, 3, -2, OperatorAction, Expression, 0, Less)                                               \
    X(LogicalAnd, 3, -2, AndAction, Expression, 0, None)                                              \
    X(LogicalOr, 3, -2, OrAction, Expression, 0, None)                                                \
    X(Equal, 3, -2, OperatorAction, Expression, 0, Equal)                                             \
    X(NotEqual, 3, -2, OperatorAction, Expression, 0, NotEqual)                                       \
    X(LogicalNot, 2, -1, NotAction, Expression, 0, None)                                              \
    X(PreDecrement, 2, -1, PreDecrementAction, Expression, 2, None)   /* SELFMINUS ID */              \
    X(PostDecrement, 2, -1, PostDecrementAction, Expression, 1, None) /* ID SELFMINUS */              \
    X(Parenthesised, 3, -2, ParenthesisedAction, Expression, 0, None)                                 \
    X(Call, 4, -3, CallAction, Expression, 1, None) /* INFUNC '(' arglist ')' */                      \
    X(FurtherArgument, 3, -2, FurtherArgumentAction, Expression, 0, None)                             \
    X(FirstArgument, 1, 0, FirstArgumentAction, Expression, 0, None)                                  \
    X(NoArguments, 0, 1, NoArgumentsAction, Expression, 0, None)

enum class Rule : std::uint8_t {
#define FENNIMARCH_RULE_NAME(name, ...) name,
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_NAME)
#undef FENNIMARCH_RULE_NAME
};

struct RuleRow {
    std::uint8_t length;
    std::int8_t firstSlot;  // offset of $1 from the top slot
    ReplayRole role;
    std::uint8_t tokenArg;  // the $k whose token value the action reads; 0: none
    NumberOperator op;
    bool hasAction;
};

inline constexpr RuleRow kRules[] = {
#define FENNIMARCH_RULE_ROW(name, length, first, action, role, token, op) \
    {length, first, ReplayRole::role, token, NumberOperator::op, ReplayRole::role != ReplayRole::None},
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_ROW)
#undef FENNIMARCH_RULE_ROW
};

constexpr const RuleRow& RowOf(Rule rule) { return kRules[static_cast<int>(rule)]; }
constexpr const RuleRow& RowOf(int rule) { return kRules[rule]; }

// The offset from the top slot of $k of `rule`.
constexpr int SlotOffset(Rule rule, int k) { return RowOf(rule).firstSlot + k - 1; }

}  // namespace fennimarch
