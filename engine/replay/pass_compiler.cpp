// Turns a recorded pass into the program of its rule actions, in three
// steps: follow the record on simulated stacks to place every action's
// slots; link each op to where a skip resumes; and set the kind each op runs
// as.
#include <algorithm>
#include <utility>
#include <vector>

#include "grammar.h"
#include "replay/loop_replay.h"
#include "parser_tables.h"
#include "profile/statement_counts.h"
#include "variable_access.h"

namespace fennimarch {
namespace {

constexpr std::size_t kMaxOps = 0xFFFF;  // op indices are 16 bits

// A profiled parse's op that marks the run as on `line` and, when `counts`,
// counts a statement starting there.
PassOp StatementCountOp(int line, bool counts) {
    PassOp op{};
    op.kind = OpKind::StatementCount;
    op.tokenValue.raw = static_cast<std::uint32_t>(line) | (std::uint64_t{counts} << 32);
    return op;
}

// Follows the record's shifts and reductions on stacks of its own, from the
// base entry (index 0) up, and makes one op of every reduction with an
// action: where its slots are, and what the scanner showed at that moment.
// False when the pass cannot run as a program.
bool PlaceActions(const PassRecording& recording, PassProgram& program) {
    std::vector<std::int16_t> states(1, recording.state);
    std::vector<SemanticValue> slots(1);
    const Lexeme* last = nullptr;
    SemanticValue tokenValue{};
    std::int32_t lines = 0;
    int top = 0;
    std::size_t read = 0;
    // A profiled parse's program counts its statements as the driver does:
    // where a statement starts, and where a loop's condition lets its body run.
    const bool counting = CountingStatements();
    auto enter = [&](int state, SemanticValue value) {
        ++top;
        states.resize(top + 1);
        slots.resize(top + 1);
        states[top] = static_cast<std::int16_t>(state);
        slots[top] = value;
    };
    // The program is held for the rest of the parse: no room to spare.
    program.ops.reserve(static_cast<std::size_t>(std::count_if(
        recording.events.begin(), recording.events.end(),
        [](const ParseEvent& event) { return event.kind == ParseEvent::Reduce && kRules[event.rule].hasAction; })));
    for (const ParseEvent& event : recording.events) {
        switch (event.kind) {
            case ParseEvent::Read:
                last = &recording.lexemes[read++];
                // A stray line feed is echoed as it is scanned; the end of
                // the text ends the run.
                if (last->echoes != 0 || last->code == END_OF_INPUT) return false;
                lines += last->lines;
                if (last->hasValue) tokenValue = last->value;
                if (counting && last->code != WHILE && StartsStatement(*last, states[top])) {
                    if (program.ops.size() >= kMaxOps) return false;
                    program.ops.push_back(StatementCountOp(LineOf(Engine.lines, last->start), true));
                }
                break;
            case ParseEvent::Shift: enter(event.state, tokenValue); break;
            case ParseEvent::Reduce: {
                const RuleRow& row = kRules[event.rule];
                if (row.hasAction) {
                    if (program.ops.size() >= kMaxOps || last == nullptr) return false;
                    PassOp op{};
                    op.rule = event.rule;
                    op.top = static_cast<std::int16_t>(top);
                    op.result = static_cast<std::int16_t>(top + 1 - row.length);
                    if (row.tokenArg != 0)
                        op.tokenValue = slots[top + SlotOffset(static_cast<Rule>(event.rule), row.tokenArg)];
                    // A name's entry never changes: look it up once.
                    const Rule rule = static_cast<Rule>(event.rule);
                    if (rule == Rule::Assignment || rule == Rule::VariableRead)
                        op.symbolRef = VariableRefOf(op.tokenValue.symbol);
                    op.tokenStart = last->start;
                    op.tokenLength = last->end - last->start;
                    op.lines = lines;
                    if (row.role == ReplayRole::LoopEnd) {
                        const int depth = top - row.length;
                        op.exit = static_cast<std::uint16_t>(program.exits.size());
                        program.exits.push_back({static_cast<std::uint32_t>(program.states.size()),
                                                 static_cast<std::uint32_t>(depth), last->end, event.state,
                                                 tokenValue});
                        program.states.insert(program.states.end(), states.begin() + 1, states.begin() + 1 + depth);
                    }
                    program.ops.push_back(op);
                    // A loop's condition runs on its WHILE's line; the body
                    // runs once more when the condition lets it.
                    if (counting && (rule == Rule::LoopStart || rule == Rule::LoopCondition)) {
                        if (program.ops.size() >= kMaxOps) return false;
                        const SemanticValue keyword = slots[top + SlotOffset(rule, 1)];
                        program.ops.push_back(
                            StatementCountOp(LineOf(Engine.lines, keyword.position), rule == Rule::LoopCondition));
                    }
                }
                top -= row.length;
                enter(event.state, row.length == 0 ? SemanticValue{} : slots[top + 1]);
                break;
            }
        }
    }
    program.passLines = lines;
    return !program.ops.empty() && static_cast<Rule>(program.ops.back().rule) == Rule::WhileStatement;
}

// Expression actions do nothing while the execution state is not Run, and
// only control actions change it: a skip can resume at the next one. A
// condition, the end of a then-branch, break and continue can do better and
// resume at the end of what they skip. Conditions and ends are matched by
// the stack slot of their IF or WHILE token, which both address; a break or
// continue belongs to the innermost loop open around it.
void LinkSkips(PassProgram& program) {
    std::vector<PassOp>& ops = program.ops;
    std::uint16_t nextControl = static_cast<std::uint16_t>(ops.size());
    for (std::size_t i = ops.size(); i-- > 0;) {
        PassOp& op = ops[i];
        op.control = op.kind != OpKind::StatementCount && kRules[op.rule].role != ReplayRole::Expression;
        op.nextControl = nextControl;
        op.skipTo = nextControl;
        if (op.control) nextControl = static_cast<std::uint16_t>(i);
    }
    auto flagSlot = [](const PassOp& op) { return op.top + SlotOffset(static_cast<Rule>(op.rule), 1); };
    struct OpenLoop {
        int slot;
        std::vector<std::size_t> jumps;  // its breaks and continues
    };
    std::vector<std::pair<int, std::size_t>> openIfs, openThens;
    std::vector<OpenLoop> openLoops;
    auto match = [&](std::vector<std::pair<int, std::size_t>>& open, int slot, std::size_t at) {
        for (std::size_t k = open.size(); k-- > 0;) {
            if (open[k].first != slot) continue;
            ops[open[k].second].skipTo = static_cast<std::uint16_t>(at);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    };
    // Anything left unmatched keeps the plain skip to the next control op.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const PassOp& op = ops[i];
        switch (kRules[op.rule].role) {
            case ReplayRole::IfCondition: openIfs.emplace_back(flagSlot(op), i); break;
            case ReplayRole::ThenEnd:
                match(openIfs, flagSlot(op), i);
                openThens.emplace_back(flagSlot(op), i);
                break;
            case ReplayRole::IfEnd: match(openThens, flagSlot(op), i); break;
            case ReplayRole::LoopCondition: openLoops.push_back({flagSlot(op), {i}}); break;
            case ReplayRole::LeaveLoop:
                if (!openLoops.empty()) openLoops.back().jumps.push_back(i);
                break;
            case ReplayRole::LoopEnd:
                // Loops nest: the innermost open one is this one.
                if (!openLoops.empty() && openLoops.back().slot == flagSlot(op)) {
                    for (std::size_t at : openLoops.back().jumps) ops[at].skipTo = static_cast<std::uint16_t>(i);
                    openLoops.pop_back();
                }
                break;
            default: break;
        }
    }
}

}  // namespace

bool CompilePass(const PassRecording& recording, PassProgram& program) {
    if (!recording.complete) return false;
    if (!PlaceActions(recording, program)) return false;
    LinkSkips(program);
    SetOpKinds(program);
    // The loop's end moves the scanner to the position its LoopStart slot
    // holds, which the first op sets from the recorded WHILE every pass.
    const PassOp& start = program.ops.front();
    const PassOp& end = program.ops.back();
    program.restartsInPlace = RepeatResumesIn(recording.state) && static_cast<Rule>(start.rule) == Rule::LoopStart &&
                              start.result == end.top + SlotOffset(Rule::WhileStatement, 2) &&
                              start.tokenValue.position == recording.position;
    return true;
}

}  // namespace fennimarch
