// The general cases of the rule actions: every path that may copy a Value,
// allocate, or write an error line.
#include "rule_actions.h"

#include "builtins.h"
#include "operators.h"
#include "scanner.h"
#include "variable_store.h"

namespace fennimarch {

ValueRef NumberTemporary(float number) { return MakeTemporaryNumber(number); }

ValueRef OperatorOnValues(NumberOperator op, ValueRef left, ValueRef right) {
    StoredNumber l = PeekStored(left);
    StoredNumber r = PeekStored(right);
    if (l.type == ValueType::Number && r.type == ValueType::Number) {
        return MakeTemporaryNumber(NumberOperation(op, l.number, r.number));
    }
    auto truth = [](bool flag) { return MakeTemporaryNumber(flag ? 1.0f : 0.0f); };
    // Texts are joined and compared where they are stored.
    if (op == NumberOperator::Add) return MakeTemporary(AddStored(left, right));
    if (op == NumberOperator::Equal) return truth(EqualsStored(left, right));
    if (op == NumberOperator::NotEqual) return truth(!EqualsStored(left, right));
    Value copy = LoadValue(right);
    switch (op) {
        case NumberOperator::Multiply: return MakeTemporary(Multiply(left, copy));
        case NumberOperator::Subtract: return MakeTemporary(Subtract(left, copy));
        case NumberOperator::Divide: return MakeTemporary(Divide(left, copy));
        case NumberOperator::Greater: return truth(Greater(left, copy));
        default: return truth(Less(left, copy));
    }
}

ValueRef AssignValue(std::uint32_t symbol, ValueRef source) {
    StoredNumber value = PeekStored(source);
    if (value.type == ValueType::Number) return SetVariable(symbol, Value::FromNumber(value.number));
    if (value.type == ValueType::String) return SetVariableText(symbol, *PeekText(source));
    return SetVariable(symbol, LoadValue(source));
}

ValueRef StringTemporary(SemanticValue span) {
    return MakeTemporary(Value::FromText(LiteralText(span.span.offset, span.span.length)));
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

ValueRef CallTemporary(std::uint32_t symbol, ArgNode* chain) { return MakeTemporary(CallBuiltin(symbol, chain)); }

ArgNode* NewArgument(ValueRef value, ArgNode* previous) {
    ArgNode* node = NewArgNode();
    Assign(node->value, LoadValue(value));
    node->next = previous;
    return node;
}

ValueRef ParenthesisedCopy(ValueRef ref) { return MakeTemporary(LoadValue(ref)); }

}  // namespace fennimarch
