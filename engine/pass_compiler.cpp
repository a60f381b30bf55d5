// Turns a recorded pass into the program of its rule actions.
#include <algorithm>
#include <utility>
#include <vector>

#include "loop_replay.h"
#include "memory_account.h"
#include "parser_tables.h"
#include "rule_actions.h"
#include "variable_store.h"

namespace fennimarch {

namespace {

// Which slot, relative to the top, holds the token value a rule's action
// reads; 1 when it reads none.
int TokenSlotOf(int rule) {
    switch (rule) {
        case 12: return 0;   // @1: the WHILE position
        case 20: return 0;   // NUMBER
        case 21: return -2;  // ID '=' expression
        case 22: return 0;   // STRING
        case 23: return 0;   // ID
        case 35: return 0;   // SELFMINUS ID
        case 36: return -1;  // ID SELFMINUS
        case 38: return -3;  // INFUNC '(' arglist ')'
        default: return 1;
    }
}

PassOp::Kind KindOf(int rule) {
    switch (rule) {
        case 9: return PassOp::Break;
        case 10: return PassOp::Continue;
        case 12: return PassOp::LoopStart;
        case 13: return PassOp::LoopCondition;
        case 14: return PassOp::LoopEnd;
        case 15: return PassOp::IfCondition;
        case 16: return PassOp::ThenEnd;
        case 17: return PassOp::IfEnd;
        case 20: return PassOp::Number;
        case 21: return PassOp::Assign;
        case 23: return PassOp::Read;
        case 24: return PassOp::Add;
        case 25: return PassOp::Multiply;
        case 26: return PassOp::Subtract;
        case 27: return PassOp::Divide;
        case 28: return PassOp::Greater;
        case 29: return PassOp::Less;
        case 32: return PassOp::Equal;
        case 33: return PassOp::NotEqual;
        default: return PassOp::Generic;
    }
}

}  // namespace

bool CompilePass(const PassRecording& recording, PassProgram& program) {
    if (!recording.complete) return false;
    // The simulated stacks above the base entry (index 0).
    std::vector<std::int16_t> states(1, recording.state);
    std::vector<SemanticValue> slots(1);
    Lexeme last;
    SemanticValue tokenValue{};
    std::int32_t lines = 0;
    int top = 0;
    for (const ParseEvent& event : recording.events) {
        switch (event.kind) {
            case ParseEvent::Read:
                if (event.lexeme.echoes != 0 || event.lexeme.code == END_OF_INPUT) return false;
                last = event.lexeme;
                lines += last.lines;
                if (last.hasValue) tokenValue = last.value;
                break;
            case ParseEvent::Shift:
                ++top;
                states.resize(top + 1);
                slots.resize(top + 1);
                states[top] = event.state;
                slots[top] = tokenValue;
                break;
            case ParseEvent::Reduce: {
                int length = tables::RuleLength[event.rule];
                if (tables::RuleHasAction[event.rule]) {
                    PassOp op{};
                    op.rule = event.rule;
                    op.action = RuleActions[event.rule];
                    op.top = static_cast<std::int16_t>(top);
                    op.result = static_cast<std::int16_t>(length > 0 ? top + 1 - length : top + 1);
                    int tokenSlot = TokenSlotOf(event.rule);
                    op.tokenSlot = static_cast<std::int8_t>(tokenSlot);
                    if (tokenSlot <= 0) op.tokenValue = slots[top + tokenSlot];
                    op.gotoState = event.state;
                    op.tokenStart = last.start;
                    op.tokenLength = last.end - last.start;
                    op.scanEnd = last.end;
                    op.lines = lines;
                    op.lastTokenValue = tokenValue;
                    if (event.rule == 14) {
                        op.snapshot = static_cast<std::uint32_t>(program.states.size());
                        op.snapshotLength = static_cast<std::uint32_t>(top - length);
                        for (int i = 1; i <= top - length; ++i) program.states.push_back(states[i]);
                    }
                    op.left = static_cast<std::int16_t>(top - 2);
                    op.right = static_cast<std::int16_t>(top);
                    op.kind = KindOf(event.rule);
                    // A name's entry never changes: look it up once.
                    if (op.kind == PassOp::Read || op.kind == PassOp::Assign) op.symbolRef = SymbolAt(op.tokenValue.symbol).ref;
                    program.ops.push_back(op);
                }
                top -= length;
                ++top;
                states.resize(top + 1);
                slots.resize(top + 1);
                states[top] = event.state;
                if (length == 0) slots[top] = SemanticValue{};
                break;
            }
        }
    }
    // Expression actions do nothing while the execution state is not Run,
    // and only control actions change it: a skip can jump to the next one.
    if (program.ops.size() > 0xFFFF) return false;
    std::uint16_t nextControl = static_cast<std::uint16_t>(program.ops.size());
    for (std::size_t i = program.ops.size(); i-- > 0;) {
        PassOp& op = program.ops[i];
        op.control = op.rule <= 17;
        op.nextControl = nextControl;
        if (op.control) nextControl = static_cast<std::uint16_t>(i);
    }
    // The skips: match each condition with the end of its branch or body
    // by the stack slot of its IF or WHILE token, which both address; a
    // break or continue belongs to the innermost loop open around it.
    {
        struct OpenLoop {
            int slot;
            std::vector<std::size_t> jumps;  // its breaks and continues
        };
        std::vector<std::pair<int, std::size_t>> openIfs, openThens;
        std::vector<OpenLoop> openLoops;
        auto match = [&](std::vector<std::pair<int, std::size_t>>& open, int slot, std::size_t at) {
            for (std::size_t k = open.size(); k-- > 0;) {
                if (open[k].first != slot) continue;
                program.ops[open[k].second].skipTo = static_cast<std::uint16_t>(at);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                return;
            }
        };
        for (std::size_t i = 0; i < program.ops.size(); ++i) {
            PassOp& op = program.ops[i];
            op.skipTo = op.nextControl;
            switch (op.kind) {
                case PassOp::IfCondition: openIfs.emplace_back(op.top - 3, i); break;
                case PassOp::ThenEnd:
                    match(openIfs, op.top - 5, i);
                    openThens.emplace_back(op.top - 5, i);
                    break;
                case PassOp::IfEnd: match(openThens, op.top - 7, i); break;
                case PassOp::LoopCondition: {
                    OpenLoop loop{op.top - 4, {i}};
                    openLoops.push_back(std::move(loop));
                    break;
                }
                case PassOp::Break:
                case PassOp::Continue:
                    if (!openLoops.empty()) openLoops.back().jumps.push_back(i);
                    break;
                case PassOp::LoopEnd:
                    // Loops nest: the innermost open one is this one.
                    if (!openLoops.empty() && openLoops.back().slot == op.top - 6) {
                        for (std::size_t at : openLoops.back().jumps) program.ops[at].skipTo = static_cast<std::uint16_t>(i);
                        openLoops.pop_back();
                    }
                    break;
                default: break;
            }
        }
        // Anything left unmatched keeps the plain skip.
        for (auto* open : {&openIfs, &openThens}) {
            for (auto& [slot, at] : *open) program.ops[at].skipTo = program.ops[at].nextControl;
        }
        for (OpenLoop& loop : openLoops) {
            for (std::size_t at : loop.jumps) program.ops[at].skipTo = program.ops[at].nextControl;
        }
    }
    // Groups: consecutive expression ops that evaluate `name op literal` or
    // `name op name` (and maybe assign it), their slots chained.
    for (std::size_t i = 0; i + 2 < program.ops.size(); ++i) {
        PassOp& first = program.ops[i];
        first.baseKind = first.kind;
        const PassOp& second = program.ops[i + 1];
        const PassOp& third = program.ops[i + 2];
        const bool binary = third.kind >= PassOp::Add && third.kind <= PassOp::NotEqual;
        if (first.kind != PassOp::Read || !binary || third.left != first.result || third.right != second.result) continue;
        if (second.kind == PassOp::Number) {
            first.kind = PassOp::ReadNumberBinary;
        } else if (second.kind == PassOp::Read) {
            first.kind = PassOp::ReadReadBinary;
        } else {
            continue;
        }
        first.groupAssigns = i + 3 < program.ops.size() && program.ops[i + 3].kind == PassOp::Assign &&
                             program.ops[i + 3].right == third.result;
    }
    for (std::size_t i = program.ops.size() >= 2 ? program.ops.size() - 2 : 0; i < program.ops.size(); ++i) {
        if (program.ops[i].kind < PassOp::ReadNumberBinary) program.ops[i].baseKind = program.ops[i].kind;
    }
    program.passLines = lines;
    ChargeMemory(program.ops.size() * sizeof(PassOp) + program.states.size() * sizeof(std::int16_t));
    return !program.ops.empty() && program.ops.back().rule == 14;
}

}  // namespace fennimarch
