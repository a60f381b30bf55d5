// Runs the program of a recorded loop pass, pass after pass: each op runs its
// rule's own action (rule_actions.h), dispatched by computed goto where the
// compiler has it and by a switch elsewhere; both run the same bodies
// (pass_op_bodies.h). What the program adds is only where each action's
// operands are and where a skip can jump.
#include <algorithm>

#include "automaton.h"
#include "engine_state.h"
#include "replay/loop_replay.h"
#include "replay/pass_op_bodies.h"
#include "replay/pass_op_kinds.h"
#include "rule_actions.h"

#if defined(__GNUC__) && !defined(FENNIMARCH_SWITCH_DISPATCH)
#define FENNIMARCH_COMPUTED_GOTO 1
#else
#define FENNIMARCH_COMPUTED_GOTO 0
#endif

// With computed goto each op ends with its own jump to the next op's code
// ("threaded" dispatch): the processor then predicts each jump from the op
// before it, where one shared jump for every op would be mispredicted again
// and again.
#if FENNIMARCH_COMPUTED_GOTO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wgnu-label-as-value"
#endif
#define FENNIMARCH_DISPATCH() goto* kCode[static_cast<int>(frame.op->kind)]
#define FENNIMARCH_OP_LABEL(kind) op_##kind:
#else
#define FENNIMARCH_DISPATCH() goto dispatch
#define FENNIMARCH_OP_LABEL(kind) case OpKind::kind:
#endif

// Goes on as a body's end says. Expression ops do nothing unless the state
// is Run: a skip goes on at the next control op, which always exists (a
// pass ends with one).
#define FENNIMARCH_GO_ON(next)                                                                   \
    switch (next) {                                                                              \
        case OpNext::InRun: ++frame.op; FENNIMARCH_DISPATCH();                                   \
        case OpNext::Checked:                                                                    \
            ++frame.op;                                                                          \
            if (!frame.op->control && !actions::IsRun()) frame.op = &ops[frame.op->nextControl]; \
            FENNIMARCH_DISPATCH();                                                               \
        case OpNext::Here: FENNIMARCH_DISPATCH();                                                \
        case OpNext::NewPass: goto pass;                                                         \
        case OpNext::Leave: goto leave;                                                          \
        case OpNext::EndsRun: return false;                                                      \
    }                                                                                            \
    __builtin_unreachable()

// Builds that check the code (sanitizers, the fuzzer) run each body as a
// function of its own: one function holding every op's code takes their
// instrumentation many minutes to compile. Otherwise each body is inlined
// where its kind's label is.
#if defined(FENNIMARCH_SEPARATE_OP_BODIES)
#define FENNIMARCH_BODY(...) OutOfLine<&__VA_ARGS__>
#else
#define FENNIMARCH_BODY(...) __VA_ARGS__
#endif

// The code of each kind: its label, its body, and the dispatch after it.
#define FENNIMARCH_OP_CODE(kind, ...) \
    FENNIMARCH_OP_LABEL(kind) FENNIMARCH_GO_ON(FENNIMARCH_BODY(RunOpKind<OpKind::kind>)(frame));
#define FENNIMARCH_OP_ADDRESS(kind, ...) &&op_##kind,

namespace fennimarch {
namespace {

template <auto body>
[[gnu::noinline]] OpNext OutOfLine(PassFrame& frame) {
    return body(frame);
}

enum class InnerLoop : std::uint8_t { NotRun, Ended, Left, RunEnded };

// Programs running inside one another, each for a loop inside the one
// before: a bound keeps the machine's stack small.
int innerLoopsRunning = 0;
constexpr int kMaxInnerLoopsRunning = 32;

// Where the program left last: the end of an inner loop that repeats, or
// null (its own loop's end, or the run ends).
const PassOp* passInnerRepeat = nullptr;

// Where an inner loop of a pass repeats, the stacks' top entry reads its
// WHILE, at the scan position, in `state`: runs the loop's own program until
// the loop ends, when it has one and the stacks have room for it, as the
// driver would. The loop ended when the state its statement leads to,
// `afterLoop`, is entered above that entry.
InnerLoop RunInnerLoop(PassRecordings& records, ParseStacks& stacks, int& state, int afterLoop) {
    PassRecording* inner = records.Find(ScanPosition(), state);
    if (inner == nullptr || inner->compiled != PassRecording::Compiled::Yes || stacks.Room() - 1 <= inner->maxDepth ||
        innerLoopsRunning == kMaxInnerLoopsRunning) {
        return InnerLoop::NotRun;
    }
    const int base = stacks.top;
    struct Running {
        Running() { ++innerLoopsRunning; }
        ~Running() { --innerLoopsRunning; }
    } running;
    if (!RunPassProgram(*inner, records, stacks, state)) return InnerLoop::RunEnded;
    return stacks.top == base + 1 && state == afterLoop ? InnerLoop::Ended : InnerLoop::Left;
}

// Runs the program of `recording` from `start`, its pass's base entry at
// `base`, with the line ends before the pass in passLineBase, pass after pass
// while the loop repeats, until it exits: as RunPassProgram, but where an
// inner loop repeats it exits, and tells where in passInnerRepeat.
// Runs the program of `recording` from `start`, its pass's base entry at
// `base`, with the line ends before the pass in passLineBase, pass after pass
// while the loop repeats, until it exits: as RunPassProgram, but where an
// inner loop repeats it exits, and tells where in passInnerRepeat.
[[gnu::noinline]] bool RunPassOps(const PassRecording& recording, ParseStacks& stacks, int& state, const PassOp* start,
                                  int base) {
    const PassProgram& program = recording.program;
    const PassOp* const ops = program.ops.data();
    PassFrame frame{stacks.values + base, ops, ops + program.ops.size() - 1, program, start, false};
    passLastMade = LastMadeNumber{};

#if FENNIMARCH_COMPUTED_GOTO
    // The kinds' code addresses, in the order of OpKind.
    static void* const kCode[] = {FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_OP_ADDRESS)
                                      FENNIMARCH_GROUP_OP_KINDS(FENNIMARCH_OP_ADDRESS)};
    static_assert(std::size(kCode) == static_cast<std::size_t>(OpKind::Count));
#endif

pass:
    // Once a pass, and in every action's general case: where a stop request
    // is seen. The pass goes on at the frame's op.
    if (Engine.stopRequested.load(std::memory_order_relaxed)) {
        ShowToken(ops[0].tokenStart, ops[0].tokenLength, passLineBase + ops[0].lines);
        RaiseRunEnd(RunEnd::Stopped);
        return false;
    }
    if (!frame.op->control && !actions::IsRun()) frame.op = &ops[frame.op->nextControl];
    FENNIMARCH_DISPATCH();

#if !FENNIMARCH_COMPUTED_GOTO
dispatch:
    switch (frame.op->kind) {
#endif
        FENNIMARCH_GRAMMAR_RULES(FENNIMARCH_OP_CODE)
        FENNIMARCH_GROUP_OP_KINDS(FENNIMARCH_OP_CODE)
#if !FENNIMARCH_COMPUTED_GOTO
        case OpKind::Count: break;
    }
#endif

leave : {
    const PassOp* const op = frame.op;
    const PassExit& leaving = program.exits[op->exit];
    const int depth = static_cast<int>(leaving.snapshotLength);
    const int exposed = depth == 0 ? recording.state : program.states[leaving.snapshot + depth - 1];
    const bool resumes = frame.repeated && RepeatResumesIn(exposed);
    // The program runs itself again only where the driver would find this
    // very record again: its own loop's end repeated, the parse resumes in
    // the state that read its WHILE (the base entry, unchanged), and the
    // scanner is back at the record's position, with no token pending. The
    // stacks are as they were at the pass's start, so the room the driver
    // checked still holds.
    if (op == frame.last && resumes && ScanPosition() == recording.position) {
        passLineBase += program.passLines;
        frame.op = ops;
        goto pass;
    }
    // Leave: the stacks and the scanner as they would be. A pass pushes no
    // more than the record's depth, for which the driver checked room.
    ShowToken(op->tokenStart, op->tokenLength, passLineBase + op->lines);
    std::copy(program.states.begin() + leaving.snapshot, program.states.begin() + leaving.snapshot + depth,
              stacks.states + base + 1);
    stacks.top = base + depth;
    SetTokenValue(leaving.lastTokenValue);
    if (!frame.repeated) SetScanPosition(leaving.scanEnd);
    if (resumes) {
        state = exposed;
    } else {
        state = leaving.gotoState;
        stacks.states[++stacks.top] = static_cast<std::int16_t>(state);
    }
    passInnerRepeat = resumes && op != frame.last ? op : nullptr;
    return true;
}
}

#if FENNIMARCH_COMPUTED_GOTO
#pragma GCC diagnostic pop
#endif

}  // namespace

// Where an inner loop repeats and the pass goes on after it (the own loop's
// end is the last op), the program exits with the stacks as the driver's
// would be; the inner loop's own program runs it to its end, and the program
// goes on with the rest of the pass, whose line ends count on from the
// loop's last.
bool RunPassProgram(const PassRecording& recording, PassRecordings& records, ParseStacks& stacks, int& state) {
    const int base = stacks.top;
    const PassOp* start = recording.program.ops.data();
    passLineBase = LineCounter();
    for (;;) {
        if (!RunPassOps(recording, stacks, state, start, base)) return false;
        const PassOp* const innerEnd = passInnerRepeat;
        if (innerEnd == nullptr) return true;
        switch (RunInnerLoop(records, stacks, state, recording.program.exits[innerEnd->exit].gotoState)) {
            case InnerLoop::NotRun:
            case InnerLoop::Left: return true;
            case InnerLoop::RunEnded: return false;
            case InnerLoop::Ended: break;
        }
        passLineBase = LineCounter() - innerEnd->lines;
        start = innerEnd + 1;
    }
}

}  // namespace fennimarch
