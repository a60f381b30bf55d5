// Rule actions: the work each grammar rule does at the moment it is reduced.
//
// Each action is written once, here, and run both by the plain parse and by
// a recorded loop pass (replay/pass_sites.h). An action sees its slots through
// a site: the plain parse's site reads them off the stack; a pass program's
// site hands over the token values and names it recorded. Before the general
// case of an action, which may take long (on long texts, say) or write an
// error line (which quotes the token read last and the line), a pass
// program's site makes the scanner show what it would at that point and
// sees to a stop request. The fast paths need neither.
#pragma once

#include "engine_state.h"
#include "grammar.h"
#include "operators.h"
#include "token.h"
#include "variable_access.h"

namespace fennimarch {

// How an action ended.
enum class ActionEnd : std::uint8_t {
    Done,
    Repeats,  // a while loop moved the scanner back for its next pass
    EndsRun,  // its general case ended the run (a pass program's site only)
};

// The site of the plain parse: the scanner already shows the token read last.
struct PlainSite {
    SemanticValue* top;     // the top value slot ($n of an n-symbol rule)
    SemanticValue* result;  // $$, preset to $1
    SemanticValue* Top() const { return top; }
    static bool RoomForNumber() { return RoomForNumbers(1); }
    SemanticValue& Result() const { return *result; }
    // The stored type and number of the expression $k.
    template <Rule R>
    StoredNumber Operand(int k) const {
        return PeekStored(top[SlotOffset(R, k)].ref);
    }
    // $$ became a Number temporary made inline.
    static void MadeNumber(ValueRef, float) {}
    template <Rule R>
    SemanticValue Token() const {
        return top[SlotOffset(R, RowOf(R).tokenArg)];
    }
    // The entry the rule's name token stands for.
    template <Rule R>
    ValueRef Variable() const {
        return VariableRefOf(Token<R>().symbol);
    }
    // Whether an expression action is to do its work.
    template <Rule R>
    static bool Runs() {
        return Engine.execState == Run;
    }
    // Before the general case of an action: whether it may go on; after it,
    // how the action ends. The driver sees for itself whether the run ends.
    static constexpr bool EnterSlowPath() { return true; }
    static constexpr ActionEnd AfterSlowPath() { return ActionEnd::Done; }
};

// The general cases of the actions, out of line: any of them may write an
// error line.
ValueRef OperatorOnValues(NumberOperator op, ValueRef left, ValueRef right);
ValueRef AssignValue(std::uint32_t symbol, ValueRef source);
ValueRef StringTemporary(SemanticValue span);
ValueRef Decrement(std::uint32_t name, bool post);
ValueRef CallTemporary(std::uint32_t symbol, ArgNode* chain);
ArgNode* NewArgument(ValueRef value, ArgNode* previous);
ValueRef ParenthesisedCopy(ValueRef ref);
ValueRef NumberTemporary(float number);

namespace actions {

[[gnu::always_inline]] inline std::int32_t& State() { return Engine.execState; }
[[gnu::always_inline]] inline bool IsRun() { return Engine.execState == Run; }

// $k of rule R.
template <Rule R, class Site>
[[gnu::always_inline]] inline SemanticValue& Arg(const Site& site, int k) {
    return site.Top()[SlotOffset(R, k)];
}

// The stored type and number of the expression $k of rule R: a site may
// know it without reading the slot.
template <Rule R, class Site>
[[gnu::always_inline]] inline StoredNumber Operand(const Site& site, int k) {
    return site.template Operand<R>(k);
}

// The truth test of the expression $k of rule R, for a condition and the
// logical operators.
template <Rule R, class Site>
[[gnu::always_inline]] inline bool Holds(const Site& site, int k) {
    StoredNumber value = Operand<R>(site, k);
    return value.type == ValueType::Number ? IsTrueNumber(value.number) : IsTrue(LoadValue(Arg<R>(site, k).ref));
}

// $$ becomes a new Number temporary, made inline when there is room.
template <class Site>
[[gnu::always_inline]] inline ActionEnd SetNumberResult(Site& site, float number) {
    if (site.RoomForNumber()) [[likely]] {
        const ValueRef made = PutNumber(number);
        site.Result() = RefSlot(made);
        site.MadeNumber(made, number);
        return ActionEnd::Done;
    }
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(NumberTemporary(number));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd NoAction(Site&) {
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd BreakAction(Site&) {  // BREAK ';'
    if (IsRun()) State() = Break;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd ContinueAction(Site&) {  // CONTINUE ';'
    if (IsRun()) State() = Continue;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd LoopStartAction(Site& site) {  // @1: keep the loop position
    site.Result() = site.template Token<R>();
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd LoopConditionAction(Site& site) {  // @2: flag into the WHILE slot
    if (!IsRun()) {
        Arg<R>(site, 1) = FlagSlot(-1);
        return ActionEnd::Done;
    }
    bool holds = Holds<R>(site, 4);
    Arg<R>(site, 1) = FlagSlot(holds ? 1 : 0);
    if (!holds) State() = Skip;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd LoopEndAction(Site& site) {
    if (Arg<R>(site, 1).flag == -1) return ActionEnd::Done;
    bool repeat = State() == Run || State() == Continue;
    if (repeat) SetScanPosition(Arg<R>(site, 2).position);
    State() = Run;
    return repeat ? ActionEnd::Repeats : ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd IfConditionAction(Site& site) {  // @3: flag into the IF slot
    const std::int32_t state = State();
    if (state >= Break) return ActionEnd::Done;
    if (state == Skip) {
        Arg<R>(site, 1) = FlagSlot(-1);
        return ActionEnd::Done;
    }
    bool holds = Holds<R>(site, 3);
    Arg<R>(site, 1) = FlagSlot(holds ? 1 : 0);
    if (!holds) State() = Skip;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd ThenEndAction(Site& site) {  // @4: between then-branch and else part
    const std::int32_t flag = Arg<R>(site, 1).flag;
    const std::int32_t state = State();
    if (state >= Break || flag == -1) return ActionEnd::Done;
    State() = flag != 0 && state == Run ? Skip : Run;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd IfEndAction(Site& site) {
    if (State() < Break && Arg<R>(site, 1).flag != -1) State() = Run;
    return ActionEnd::Done;
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd NumberAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    return SetNumberResult(site, site.template Token<R>().number);
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd AssignAction(Site& site) {  // ID '=' expression
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const ValueRef variable = site.template Variable<R>();
    StoredNumber value = Operand<R>(site, 3);
    if (value.type == ValueType::Number && AssignNumberQuickly(variable, value.number)) [[likely]] {
        site.Result() = RefSlot(variable);
        return ActionEnd::Done;
    }
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(AssignValue(site.template Token<R>().symbol, Arg<R>(site, 3).ref));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd StringAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(StringTemporary(site.template Token<R>()));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd ReadAction(Site& site) {  // ID
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const ValueRef variable = site.template Variable<R>();
    if (IsDefinedVariable(variable)) [[likely]] {
        site.Result() = RefSlot(variable);
        return ActionEnd::Done;
    }
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(GetVariable(site.template Token<R>().symbol));
    return site.AfterSlowPath();
}

// An arithmetic operator or comparison; both operands numbers is by far the
// common case, and needs no Value copies.
template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd OperatorAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    StoredNumber l = Operand<R>(site, 1);
    StoredNumber r = Operand<R>(site, 3);
    if (l.type == ValueType::Number && r.type == ValueType::Number) [[likely]] {
        return SetNumberResult(site, NumberOperation(RowOf(R).op, l.number, r.number));
    }
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(OperatorOnValues(RowOf(R).op, Arg<R>(site, 1).ref, Arg<R>(site, 3).ref));
    return site.AfterSlowPath();
}

// Both operands of && and || have been executed already: no short circuit.
template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd AndAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const bool holds = Holds<R>(site, 1) && Holds<R>(site, 3);
    return SetNumberResult(site, holds ? 1.0f : 0.0f);
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd OrAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const bool holds = Holds<R>(site, 1) || Holds<R>(site, 3);
    return SetNumberResult(site, holds ? 1.0f : 0.0f);
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd NotAction(Site& site) {
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const bool holds = Holds<R>(site, 2);
    return SetNumberResult(site, holds ? 0.0f : 1.0f);
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd PreDecrementAction(Site& site) {  // SELFMINUS ID
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(Decrement(site.template Token<R>().symbol, false));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd PostDecrementAction(Site& site) {  // ID SELFMINUS
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(Decrement(site.template Token<R>().symbol, true));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd ParenthesisedAction(Site& site) {  // a copy, taken now
    if (!site.template Runs<R>()) return ActionEnd::Done;
    const StoredNumber value = Operand<R>(site, 2);
    if (value.type == ValueType::Number) return SetNumberResult(site, value.number);
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(ParenthesisedCopy(Arg<R>(site, 2).ref));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd CallAction(Site& site) {  // INFUNC '(' arglist ')'
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = RefSlot(CallTemporary(site.template Token<R>().symbol, Arg<R>(site, 3).args));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd FurtherArgumentAction(Site& site) {  // arglist ',' expression
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = ArgsSlot(NewArgument(Arg<R>(site, 3).ref, Arg<R>(site, 1).args));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd FirstArgumentAction(Site& site) {  // expression
    if (!site.template Runs<R>()) return ActionEnd::Done;
    if (!site.EnterSlowPath()) return ActionEnd::EndsRun;
    site.Result() = ArgsSlot(NewArgument(Arg<R>(site, 1).ref, nullptr));
    return site.AfterSlowPath();
}

template <Rule R, class Site>
[[gnu::always_inline]] inline ActionEnd NoArgumentsAction(Site& site) {
    if (site.template Runs<R>()) site.Result() = ArgsSlot(nullptr);
    return ActionEnd::Done;
}

}  // namespace actions

// Runs the action of `rule` at `site`, through a switch the compiler turns
// into one jump table. Returns true when a while loop moved the scanner back
// for its next pass.
template <class Site>
[[gnu::always_inline]] inline ActionEnd RunRuleAction(Rule rule, Site& site) {
    switch (rule) {
#define FENNIMARCH_RULE_CASE(name, length, first, action, ...) \
    case Rule::name: return actions::action<Rule::name>(site);
        FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_RULE_CASE)
#undef FENNIMARCH_RULE_CASE
    }
    return ActionEnd::Done;
}

}  // namespace fennimarch
