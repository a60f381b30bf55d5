#include "rule_actions.h"

#include "builtins.h"
#include "engine_state.h"
#include "operators.h"
#include "scanner.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

std::int32_t& State() { return Engine.execState; }
bool IsRun() { return Engine.execState == Run; }

bool IsTrueStored(ValueRef ref) {
    if (LoadType(ref) != ValueType::Number) return false;
    float number = LoadNumber(ref);
    return number != 0.0f && number == number;
}

// Slots are written whole: a narrower store followed by a whole-slot load
// stalls the processor's store forwarding.
SemanticValue RefSlot(ValueRef ref) {
    SemanticValue slot;
    slot.raw = ref;
    return slot;
}
SemanticValue ArgsSlot(ArgNode* args) {
    SemanticValue slot;
    slot.raw = reinterpret_cast<std::uintptr_t>(args);
    return slot;
}
SemanticValue FlagSlot(std::int32_t flag) {
    SemanticValue slot;
    slot.raw = static_cast<std::uint32_t>(flag);
    return slot;
}

ValueRef Truth(bool flag) { return MakeTemporaryNumber(flag ? 1.0f : 0.0f); }

using Arithmetic = Value (*)(ValueRef, const Value&);

// Both operands numbers is by far the common case: no Value copies then.
ValueRef Arithmetic2(int rule, ValueRef left, ValueRef right) {
    if (LoadType(left) == ValueType::Number && LoadType(right) == ValueType::Number) {
        float l = LoadNumber(left);
        float r = LoadNumber(right);
        switch (rule) {
            case 24: return MakeTemporaryNumber(l + r);
            case 25: return MakeTemporaryNumber(l * r);
            case 26: return MakeTemporaryNumber(l - r);
            default: return MakeTemporaryNumber(l / r);
        }
    }
    Arithmetic operation = rule == 24 ? Add : rule == 25 ? Multiply : rule == 26 ? Subtract : Divide;
    return MakeTemporary(operation(left, LoadValue(right)));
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

}  // namespace

bool RuleAction(int rule, SemanticValue* top, SemanticValue& result) {
    // For a rule of n symbols, $k is top[k - n]; for an empty rule $0 is
    // top[0] and $-j is top[-j].
    switch (rule) {
        case 9:  // statement: BREAK ';'
            if (IsRun()) State() = Break;
            return false;
        case 10:  // statement: CONTINUE ';'
            if (IsRun()) State() = Continue;
            return false;
        case 12:  // @1: keep the loop position of the WHILE token
            result = top[0];
            return false;
        case 13: {  // @2: after the loop condition; flag into the WHILE slot
            if (!IsRun()) {
                top[-4] = FlagSlot(-1);
                return false;
            }
            bool holds = IsTrueStored(top[-1].ref);
            top[-4] = FlagSlot(holds ? 1 : 0);
            if (!holds) State() = Skip;
            return false;
        }
        case 14: {  // while_statement complete: repeat, or end the loop
            if (top[-6].flag == -1) return false;
            bool repeat = State() == Run || State() == Continue;
            if (repeat) SetScanPosition(top[-5].position);
            State() = Run;
            return repeat;
        }
        case 15: {  // @3: after the if condition; flag into the IF slot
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
        case 16: {  // @4: between the then-branch and the else part
            if (State() >= Break || top[-5].flag == -1) return false;
            State() = top[-5].flag != 0 && IsRun() ? Skip : Run;
            return false;
        }
        case 17:  // if_statement complete
            if (State() < Break && top[-7].flag != -1) State() = Run;
            return false;
        default:
            break;
    }

    if (!IsRun()) return false;
    switch (rule) {
        case 20: result = RefSlot(MakeTemporaryNumber(top[0].number)); break;
        case 21: result = RefSlot(SetVariable(top[-2].symbol, LoadValue(top[0].ref))); break;
        case 22: result = RefSlot(MakeTemporary(Value::FromText(ScanSpan(top[0].span.offset, top[0].span.length)))); break;
        case 23: result = RefSlot(GetVariable(top[0].symbol)); break;
        case 24:
        case 25:
        case 26:
        case 27: result = RefSlot(Arithmetic2(rule, top[-2].ref, top[0].ref)); break;
        case 28: result = RefSlot(Truth(Greater(top[-2].ref, LoadValue(top[0].ref)))); break;
        case 29: result = RefSlot(Truth(Less(top[-2].ref, LoadValue(top[0].ref)))); break;
        case 30: result = RefSlot(Truth(IsTrueStored(top[-2].ref) && IsTrueStored(top[0].ref))); break;
        case 31: result = RefSlot(Truth(IsTrueStored(top[-2].ref) || IsTrueStored(top[0].ref))); break;
        case 32: result = RefSlot(Truth(Equals(top[-2].ref, LoadValue(top[0].ref)))); break;
        case 33: result = RefSlot(Truth(!Equals(top[-2].ref, LoadValue(top[0].ref)))); break;
        case 34: result = RefSlot(Truth(!IsTrueStored(top[0].ref))); break;
        case 35: result = RefSlot(Decrement(top[0].symbol, false)); break;
        case 36: result = RefSlot(Decrement(top[-1].symbol, true)); break;
        case 37: result = RefSlot(MakeTemporary(LoadValue(top[-1].ref))); break;
        case 38: result = RefSlot(MakeTemporary(CallBuiltin(top[-3].symbol, top[-1].args))); break;
        case 39: result = ArgsSlot(NewArgument(top[0].ref, top[-2].args)); break;
        case 40: result = ArgsSlot(NewArgument(top[0].ref, nullptr)); break;
        case 41: result = ArgsSlot(nullptr); break;
        default: break;  // rules 1 to 8, 11, 18 and 19 have no action
    }
    return false;
}

}  // namespace fennimarch
