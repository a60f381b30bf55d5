// The bodies of the pass program's ops, one per rule and one per group
// kind, written once as macros that RunPassProgram expands as the labels
// of its computed-goto table or the cases of its switch. They run inside
// RunPassProgram and use its locals: frame, exec, ops, op, last, program,
// lineBase and repeated, and its labels pass and leave. `op` is the op that
// runs; a body moves it to the last op it ran before it goes on. Included by
// pass_program.cpp alone.
#pragma once

#if FENNIMARCH_COMPUTED_GOTO
#define FENNIMARCH_OP_LABEL(name, ...) &&op_##name,
#define FENNIMARCH_GROUP_LABELS(name)                                                                           \
    &&group_##name##_0_0, &&group_##name##_0_1, &&group_##name##_0_2, &&group_##name##_0_3, &&group_##name##_1_0, \
        &&group_##name##_1_1, &&group_##name##_1_2, &&group_##name##_1_3,
#define FENNIMARCH_LITERAL_GROUP_LABELS(name) &&literal_##name##_0, &&literal_##name##_1,
#define FENNIMARCH_NAME_GROUP_LABELS(name) &&name_##name##_0, &&name_##name##_1,
// The op kinds' code addresses, in the order of PassOp::kind.
#define FENNIMARCH_PASS_OP_LABELS                                                             \
    FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_OP_LABEL) FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_GROUP_LABELS) \
    FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_LITERAL_GROUP_LABELS) &&pair_ThenEnd, &&pair_IfStatement, &&then_end_else, &&loop_head,   \
    FENNIMARCH_NUMBER_OPERATORS(FENNIMARCH_NAME_GROUP_LABELS)
#define DISPATCH() goto* kCode[op->kind]
#define OP_CASE(name) op_##name:
#define GROUP_CASE(name, literal, end) group_##name##_##literal##_##end:
#define LITERAL_GROUP_CASE(name, assigns) literal_##name##_##assigns:
#define IF_END_PAIR_CASE(first) pair_##first:
#define THEN_END_ELSE_CASE then_end_else:
#define LITERAL_LOOP_HEAD_CASE loop_head:
#define NAME_GROUP_CASE(name, assigns) name_##name##_##assigns:
#else
#define DISPATCH() goto dispatch
#define OP_CASE(name) case static_cast<int>(Rule::name):
#define GROUP_CASE(name, literal, end) case GroupKind(NumberOperator::name, literal, static_cast<GroupEnd>(end)):
#define LITERAL_GROUP_CASE(name, assigns) case LiteralGroupKind(NumberOperator::name, assigns):
#define IF_END_PAIR_CASE(first) case k##first##Pair:
#define THEN_END_ELSE_CASE case kThenEndElse:
#define LITERAL_LOOP_HEAD_CASE case kLiteralLoopHead:
#define NAME_GROUP_CASE(name, assigns) case NameGroupKind(NumberOperator::name, assigns):
#endif

// Expression actions do nothing unless the state is Run: a skip goes on
// at the next control op, which always exists (a pass ends with one).
#define NEXT_OP()                                                    \
    do {                                                             \
        ++op;                                                        \
        if (!op->control && exec != Run) op = &ops[op->nextControl]; \
        DISPATCH();                                                  \
    } while (0)
// The next op to run is the one at `index` (past the current op).
#define GO_ON_AT(index) op = &ops[(index) - 1]
// Only control actions change the execution state: after an expression
// op, which ran in Run, the state is Run still, and the next op runs.
#define NEXT_OP_IN_RUN() \
    do {                 \
        ++op;            \
        DISPATCH();      \
    } while (0)

// A control action that left Run goes on at the end of what it skips.
#define SKIP_IF_LEFT_RUN(wasRun) \
    if ((wasRun) && exec != Run) GO_ON_AT(op->skipTo)

// One op: its rule's action at its slots. An action's general case may
// end the run; a control action that leaves Run jumps to the end of what
// it skips; the end of a loop may leave the program.
#define FENNIMARCH_OP_BODY(name, length, first, action, role, ...)                           \
    OP_CASE(name) {                                                                         \
        const PassSite<false> site{frame, op};             \
        const bool wasRun = exec == Run;                                                    \
        const ActionEnd end = actions::action<Rule::name>(site);                            \
        const bool repeats = end == ActionEnd::Repeats;                                     \
        if constexpr (ReplayRole::role == ReplayRole::Expression) {                         \
            if (end == ActionEnd::EndsRun) [[unlikely]] return false;                                    \
        } else if constexpr (ReplayRole::role == ReplayRole::LoopEnd) {                     \
            /* The recorded loop ends or repeats, or an inner loop repeats. */              \
            if (repeats && op == last && program.restartsInPlace) {                         \
                /* The LoopStart slot, which no other op writes, still */                   \
                /* holds the loop's position: the pass starts after it. */                  \
                lineBase += program.passLines;                                              \
                op = ops + 1;                                                               \
                goto pass;                                                                  \
            }                                                                               \
            if (repeats || op == last) {                                                    \
                repeated = repeats;                                                         \
                goto leave;                                                                 \
            }                                                                               \
        } else if constexpr (ReplayRole::role != ReplayRole::Expression) {                  \
            SKIP_IF_LEFT_RUN(wasRun);                                                       \
        }                                                                                   \
        (void)repeats;                                                                      \
        (void)wasRun;                                                                       \
        if constexpr (ReplayRole::role == ReplayRole::Expression) NEXT_OP_IN_RUN();         \
        NEXT_OP();                                                                          \
    }


// One expression op of a group, by its rule.
#define RUN_EXPRESSION_AT(room, rule, action, at)                                    \
    do {                                                                            \
        const PassSite<room> site{frame, at};                             \
        if (actions::action<Rule::rule>(site) == ActionEnd::EndsRun) [[unlikely]] return false;  \
    } while (0)
#define RUN_EXPRESSION(rule, action, at) RUN_EXPRESSION_AT(false, rule, action, at)
// An op whose operand the operator after it knows (GroupSite).
#define RUN_KNOWN_OPERAND(room, rule, action, at)                                     \
    do {                                                                             \
        const PassSite<room, true> site{frame, at};                                  \
        if (actions::action<Rule::rule>(site) == ActionEnd::EndsRun) [[unlikely]] return false;   \
    } while (0)
// Its site is not const: the compiler keeps a const object made by a call
// in memory, and stores it whole on every pass.
#define RUN_OPERATOR(room, name, left, right, at)                                           \
    do {                                                                                   \
        auto site = GroupSite<room, Known::left, Known::right>::Make(frame, at);            \
        if (actions::OperatorAction<Rule::name>(site) == ActionEnd::EndsRun) [[unlikely]] return false;    \
    } while (0)
// The operator of a group whose operands it knows: its site, made first,
// reads them before their ops run (GroupSite); then the operand ops, then
// the operator.
// `takes`: the assignment after it takes the number it makes inline from
// the group body's `taken`.
#define KNOW_OPERANDS(room, left, right, at, takes) \
    auto operatorSite = GroupSite<room, Known::left, Known::right, takes>::Make(frame, at)
#define RUN_KNOWN_OPERATOR(name)                                                                          \
    do {                                                                                                  \
        if (actions::OperatorAction<Rule::name>(operatorSite) == ActionEnd::EndsRun) [[unlikely]] return false; \
        taken = operatorSite.made;                                                                        \
    } while (0)
// The assignment that closes a group (AssignSite).
#define RUN_ASSIGNMENT(taken, at)                                                                \
    do {                                                                                         \
        AssignSite site{{frame, at}, taken};                                                     \
        if (actions::AssignAction<Rule::Assignment>(site) == ActionEnd::EndsRun) [[unlikely]] return false; \
    } while (0)
// A name and a second operand, then their operator. The fast path needs
// both operands known: a name is when defined; a literal always is, given
// room for its temporary and the result's.
#define RUN_BINARY_OPERANDS(fast, room, secondRule, secondAction, secondKnown, name, takes) \
    do {                                                                            \
        if (fast) [[likely]] {                                                      \
            KNOW_OPERANDS(room, Name, secondKnown, op + 2, takes);                  \
            RUN_KNOWN_OPERAND(false, VariableRead, ReadAction, op);                 \
            RUN_KNOWN_OPERAND(room, secondRule, secondAction, op + 1);              \
            RUN_KNOWN_OPERATOR(name);                                               \
        } else {                                                                    \
            RUN_EXPRESSION(VariableRead, ReadAction, op);                           \
            RUN_EXPRESSION(secondRule, secondAction, op + 1);                       \
            RUN_OPERATOR(false, name, Slot, Slot, op + 2);                          \
        }                                                                           \
    } while (0)
#define FENNIMARCH_GROUP_BODY(name, literal, end)                                                          \
    GROUP_CASE(name, literal, end) {                                                                        \
        StoredNumber taken{ValueType::None, 0.0f};                                                          \
        if constexpr (literal)                                                                              \
            RUN_BINARY_OPERANDS(IsDefinedNamedVariable(op->symbolRef) && RoomForNumbers(2), true, NumberLiteral, \
                                NumberAction, Literal, name, end == kAssigns);                           \
        else                                                                                                \
            RUN_BINARY_OPERANDS(IsDefinedNamedVariable(op->symbolRef) && IsDefinedNamedVariable(op[1].symbolRef), false, \
                                VariableRead, ReadAction, Name, name, end == kAssigns);                  \
        if constexpr (end == kAssigns) RUN_ASSIGNMENT(taken, op + 3);                                       \
        if constexpr (end == kTested || end == kLoopTested) {                                               \
            /* The group ran in Run: a false condition skips its then-branch or loop body. */               \
            const TestSite site{{frame, op + 3}};                                                           \
            if constexpr (end == kTested) actions::IfConditionAction<Rule::IfCondition>(site);              \
            if constexpr (end == kLoopTested) actions::LoopConditionAction<Rule::LoopCondition>(site);      \
            if (exec != Run) {                                                                              \
                /* It resumes at the end of the then-branch, a control op. */                               \
                op = &ops[op[3].skipTo];                                                                    \
                if (op->kind == kThenEndPair) {                                                             \
                    RUN_IF_END_PAIR(ThenEnd, ThenEndAction);                                                \
                    NEXT_OP();                                                                              \
                }                                                                                           \
                if (op->kind == kThenEndElse) {                                                             \
                    RUN_THEN_END_ELSE();                                                                    \
                    NEXT_OP();                                                                              \
                }                                                                                           \
                DISPATCH();                                                                                 \
            }                                                                                               \
        }                                                                                                   \
        op += end == kEndsAtOperator ? 2 : 3;                                                               \
        NEXT_OP_IN_RUN();                                                                                   \
    }
#define FENNIMARCH_GROUP_BODIES(name)        \
    FENNIMARCH_GROUP_BODY(name, 0, 0)        \
    FENNIMARCH_GROUP_BODY(name, 0, 1)        \
    FENNIMARCH_GROUP_BODY(name, 0, 2)        \
    FENNIMARCH_GROUP_BODY(name, 0, 3)        \
    FENNIMARCH_GROUP_BODY(name, 1, 0)        \
    FENNIMARCH_GROUP_BODY(name, 1, 1)        \
    FENNIMARCH_GROUP_BODY(name, 1, 2)        \
    FENNIMARCH_GROUP_BODY(name, 1, 3)
// One operand, a literal or a name, then the operator it is the right
// operand of, and perhaps the assignment of the result. The fast path needs
// the operand known: a literal always is, given room for its temporary and
// the result's; a name is when defined.
#define FENNIMARCH_OPERAND_GROUP_BODY(CASE, name, assigns, fast, room, operandRule, operandAction, operandKnown) \
    CASE(name, assigns) {                                                                                    \
        StoredNumber taken{ValueType::None, 0.0f};                                                           \
        if (fast) [[likely]] {                                                                               \
            KNOW_OPERANDS(room, Slot, operandKnown, op + 1, assigns);                                    \
            RUN_KNOWN_OPERAND(room, operandRule, operandAction, op);                                         \
            RUN_KNOWN_OPERATOR(name);                                                                        \
        } else {                                                                                             \
            RUN_EXPRESSION(operandRule, operandAction, op);                                                  \
            RUN_EXPRESSION(name, OperatorAction, op + 1);                                                    \
        }                                                                                                    \
        if constexpr (assigns) RUN_ASSIGNMENT(taken, op + 2);                                                \
        op += assigns ? 2 : 1;                                                                               \
        NEXT_OP_IN_RUN();                                                                                    \
    }
#define FENNIMARCH_LITERAL_GROUP_BODY(name, assigns)                                                         \
    FENNIMARCH_OPERAND_GROUP_BODY(LITERAL_GROUP_CASE, name, assigns, RoomForNumbers(2), true, NumberLiteral, \
                                  NumberAction, Literal)
#define FENNIMARCH_NAME_GROUP_BODY(name, assigns)                                                     \
    FENNIMARCH_OPERAND_GROUP_BODY(NAME_GROUP_CASE, name, assigns, IsDefinedNamedVariable(op->symbolRef), false, \
                                  VariableRead, ReadAction, Name)
#define FENNIMARCH_LITERAL_GROUP_BODIES(name) \
    FENNIMARCH_LITERAL_GROUP_BODY(name, 0)    \
    FENNIMARCH_LITERAL_GROUP_BODY(name, 1)
#define FENNIMARCH_NAME_GROUP_BODIES(name) \
    FENNIMARCH_NAME_GROUP_BODY(name, 0)    \
    FENNIMARCH_NAME_GROUP_BODY(name, 1)

// The first op's skip would resume at the second: the second runs next
// either way. The second, the end of an if, leaves Run never.
#define RUN_IF_END_PAIR(first, action)                                 \
    do {                                                               \
        {                                                              \
            const PassSite<false> site{frame, op};                     \
            actions::action<Rule::first>(site);                        \
        }                                                              \
        ++op;                                                          \
        const PassSite<false> site{frame, op};                         \
        actions::IfEndAction<Rule::IfStatement>(site);                 \
    } while (0)
#define FENNIMARCH_IF_END_PAIR_BODY(first, action) \
    IF_END_PAIR_CASE(first) {                      \
        RUN_IF_END_PAIR(first, action);            \
        NEXT_OP();                                 \
    }
// A then-branch's end that skips the else part resumes at the end of its
// if statement: that end runs next, a control op.
#define RUN_THEN_END_ELSE()                                                          \
    do {                                                                             \
        const PassSite<false> site{frame, op};                                       \
        const bool wasRun = exec == Run;                                             \
        actions::ThenEndAction<Rule::ThenEnd>(site);                                 \
        if (wasRun && exec != Run) {                                                 \
            op = &ops[op->skipTo];                                                   \
            if (op->kind == kIfStatementPair) {                                      \
                RUN_IF_END_PAIR(IfStatement, IfEndAction);                           \
            } else {                                                                 \
                const PassSite<false> end{frame, op};                                \
                actions::IfEndAction<Rule::IfStatement>(end);                        \
            }                                                                        \
        }                                                                            \
    } while (0)
#define FENNIMARCH_THEN_END_ELSE_BODY \
    THEN_END_ELSE_CASE {              \
        RUN_THEN_END_ELSE();          \
        NEXT_OP();                    \
    }
// The literal is an expression op, run only in Run; the loop start and
// its condition are control ops, run in every state.
#define FENNIMARCH_LITERAL_LOOP_HEAD_BODY                                           \
    LITERAL_LOOP_HEAD_CASE {                                                        \
        {                                                                           \
            const PassSite<false> site{frame, op};                                  \
            actions::LoopStartAction<Rule::LoopStart>(site);                        \
        }                                                                           \
        ++op;                                                                       \
        if (exec == Run) RUN_EXPRESSION(NumberLiteral, NumberAction, op);           \
        ++op;                                                                       \
        const PassSite<false> site{frame, op};                                      \
        const bool wasRun = exec == Run;                                            \
        actions::LoopConditionAction<Rule::LoopCondition>(site);                    \
        SKIP_IF_LEFT_RUN(wasRun);                                                   \
        NEXT_OP();                                                                  \
    }
