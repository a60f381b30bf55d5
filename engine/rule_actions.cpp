#include "rule_actions.h"

#include "builtins.h"
#include "engine_state.h"
#include "operators.h"
#include "scanner.h"
#include "variable_access.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

std::int32_t& State() { return Engine.execState; }
bool IsRun() { return Engine.execState == Run; }

[[gnu::always_inline]] inline bool IsTrueStored(ValueRef ref) { return IsTrueNumber(PeekStored(ref)); }

[[gnu::always_inline]] inline ValueRef Truth(bool flag) { return MakeNumberQuickly(flag ? 1.0f : 0.0f); }

// An arithmetic operator or comparison; both operands numbers is by far
// the common case, and needs no Value copies.
ValueRef BinaryOperator(int rule, ValueRef left, ValueRef right) {
    StoredNumber l = PeekStored(left);
    StoredNumber r = PeekStored(right);
    if (l.type == ValueType::Number && r.type == ValueType::Number) {
        return MakeNumberQuickly(NumberOperation(rule, l.number, r.number));
    }
    Value copy = LoadValue(right);
    switch (rule) {
        case 24: return MakeTemporary(Add(left, copy));
        case 25: return MakeTemporary(Multiply(left, copy));
        case 26: return MakeTemporary(Subtract(left, copy));
        case 27: return MakeTemporary(Divide(left, copy));
        case 28: return Truth(Greater(left, copy));
        case 29: return Truth(Less(left, copy));
        case 32: return Truth(Equals(left, copy));
        default: return Truth(!Equals(left, copy));
    }
}

ValueRef AssignVariable(std::uint32_t symbol, ValueRef source) {
    StoredNumber value = PeekStored(source);
    if (value.type == ValueType::Number) return SetVariableNumberQuickly(symbol, value.number);
    return SetVariable(symbol, LoadValue(source));
}

// --name and name--: the variable ends with its old value minus 1; the
// expression's own temporary t holds that too, and for the post form then
// t + 1 (both steps rounded to single precision).
ValueRef Decrement(std::uint32_t name, bool post) {
    ValueRef variable = GetVariable(name);
    ValueRef t = MakeTemporary(LoadValue(variable));
    AssignStored(t, Subtract(t, Value::FromNumber(1.0f)));
    SetVariable(name, LoadValue(t));
    if (post) AssignStored(t, Add(t, Value::FromNumber(1.0f)));
    return t;
}

ArgNode* NewArgument(ValueRef value, ArgNode* previous) {
    ArgNode* node = NewArgNode();
    Assign(node->value, LoadValue(value));
    node->next = previous;
    return node;
}

// One function per rule with an action. For a rule of n symbols, $k is
// top[k - n]; for an empty rule $0 is top[0] and $-j is top[-j]. `result`
// is $$, preset to $1. Expression actions do their work only in Run.

bool BreakStatement(SemanticValue*, SemanticValue&) {  // statement: BREAK ';'
    if (IsRun()) State() = Break;
    return false;
}

bool ContinueStatement(SemanticValue*, SemanticValue&) {  // statement: CONTINUE ';'
    if (IsRun()) State() = Continue;
    return false;
}

bool LoopStart(SemanticValue* top, SemanticValue& result) {  // @1: keep the loop position
    result = top[0];
    return false;
}

bool LoopCondition(SemanticValue* top, SemanticValue&) {  // @2: flag into the WHILE slot
    if (!IsRun()) {
        top[-4] = FlagSlot(-1);
        return false;
    }
    bool holds = IsTrueStored(top[-1].ref);
    top[-4] = FlagSlot(holds ? 1 : 0);
    if (!holds) State() = Skip;
    return false;
}

bool LoopEnd(SemanticValue* top, SemanticValue&) {  // while_statement: repeat, or end
    if (top[-6].flag == -1) return false;
    bool repeat = State() == Run || State() == Continue;
    if (repeat) SetScanPosition(top[-5].position);
    State() = Run;
    return repeat;
}

bool IfCondition(SemanticValue* top, SemanticValue&) {  // @3: flag into the IF slot
    if (State() >= Break) return false;
    if (State() == Skip) {
        top[-3] = FlagSlot(-1);
        return false;
    }
    bool holds = IsTrueStored(top[-1].ref);
    top[-3] = FlagSlot(holds ? 1 : 0);
    if (!holds) State() = Skip;
    return false;
}

bool ThenEnd(SemanticValue* top, SemanticValue&) {  // @4: between then-branch and else part
    if (State() >= Break || top[-5].flag == -1) return false;
    State() = top[-5].flag != 0 && IsRun() ? Skip : Run;
    return false;
}

bool IfEnd(SemanticValue* top, SemanticValue&) {  // if_statement complete
    if (State() < Break && top[-7].flag != -1) State() = Run;
    return false;
}

bool NumberLiteral(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(MakeNumberQuickly(top[0].number));
    return false;
}

bool Assignment(SemanticValue* top, SemanticValue& result) {  // ID '=' expression
    if (IsRun()) result = RefSlot(AssignVariable(top[-2].symbol, top[0].ref));
    return false;
}

bool StringLiteral(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(MakeTemporary(Value::FromText(LiteralText(top[0].span.offset, top[0].span.length))));
    return false;
}

bool VariableRead(SemanticValue* top, SemanticValue& result) {  // ID
    if (IsRun()) result = RefSlot(GetVariableQuickly(top[0].symbol));
    return false;
}

template <int Rule>
bool BinaryAction(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(BinaryOperator(Rule, top[-2].ref, top[0].ref));
    return false;
}

// Both operands of && and || have been executed already: no short circuit.
bool LogicalAnd(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(Truth(IsTrueStored(top[-2].ref) && IsTrueStored(top[0].ref)));
    return false;
}

bool LogicalOr(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(Truth(IsTrueStored(top[-2].ref) || IsTrueStored(top[0].ref)));
    return false;
}

bool LogicalNot(SemanticValue* top, SemanticValue& result) {
    if (IsRun()) result = RefSlot(Truth(!IsTrueStored(top[0].ref)));
    return false;
}

bool PreDecrement(SemanticValue* top, SemanticValue& result) {  // SELFMINUS ID
    if (IsRun()) result = RefSlot(Decrement(top[0].symbol, false));
    return false;
}

bool PostDecrement(SemanticValue* top, SemanticValue& result) {  // ID SELFMINUS
    if (IsRun()) result = RefSlot(Decrement(top[-1].symbol, true));
    return false;
}

bool Parenthesised(SemanticValue* top, SemanticValue& result) {  // a copy, taken now
    if (IsRun()) result = RefSlot(MakeTemporary(LoadValue(top[-1].ref)));
    return false;
}

bool Call(SemanticValue* top, SemanticValue& result) {  // INFUNC '(' arglist ')'
    if (IsRun()) result = RefSlot(MakeTemporary(CallBuiltin(top[-3].symbol, top[-1].args)));
    return false;
}

bool FurtherArgument(SemanticValue* top, SemanticValue& result) {  // arglist ',' expression
    if (IsRun()) result = ArgsSlot(NewArgument(top[0].ref, top[-2].args));
    return false;
}

bool FirstArgument(SemanticValue* top, SemanticValue& result) {  // expression
    if (IsRun()) result = ArgsSlot(NewArgument(top[0].ref, nullptr));
    return false;
}

bool NoArguments(SemanticValue*, SemanticValue& result) {
    if (IsRun()) result = ArgsSlot(nullptr);
    return false;
}

bool NoAction(SemanticValue*, SemanticValue&) { return false; }

}  // namespace

// Indexed by rule number; rules 1 to 8, 11, 18 and 19 have no action.
const RuleActionFn RuleActions[42] = {
    NoAction,           NoAction,            NoAction,          NoAction,          NoAction,
    NoAction,           NoAction,            NoAction,          NoAction,          BreakStatement,
    ContinueStatement,  NoAction,            LoopStart,         LoopCondition,     LoopEnd,
    IfCondition,        ThenEnd,             IfEnd,             NoAction,          NoAction,
    NumberLiteral,      Assignment,          StringLiteral,     VariableRead,      BinaryAction<24>,
    BinaryAction<25>, BinaryAction<26>, BinaryAction<27>, BinaryAction<28>, BinaryAction<29>,
    LogicalAnd,         LogicalOr,           BinaryAction<32>, BinaryAction<33>, LogicalNot,
    PreDecrement,       PostDecrement,       Parenthesised,     Call,              FurtherArgument,
    FirstArgument,      NoArguments,
};

bool RuleAction(int rule, SemanticValue* top, SemanticValue& result) { return RuleActions[rule](top, result); }

}  // namespace fennimarch
