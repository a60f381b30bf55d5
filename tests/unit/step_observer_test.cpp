// The step observer: every token read and every reduction of a run, with
// the execution state, the stack depth and the true script line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

const char* StateName(ExecutionState state) {
    switch (state) {
        case ExecutionState::Run: return "Run";
        case ExecutionState::Skip: return "Skip";
        case ExecutionState::Break: return "Break";
        case ExecutionState::Continue: return "Continue";
    }
    return "?";
}

struct Recorded {
    std::string script;
    std::vector<std::string> rows;
    std::string output;
};
Recorded recorded;

// One row per step: "read <symbol> '<text>' line <n>" or "reduce <rule>",
// then the state and the stack depth; a read where a statement may begin is
// marked with "*".
void RecordStep(void*, const Step& step) {
    std::string row;
    if (step.kind == Step::Kind::TokenRead) {
        row = std::string(step.symbol) + " " + std::to_string(step.line);
    } else {
        row = step.rule;
    }
    row += std::string(" ") + StateName(step.state);
    recorded.rows.push_back(row);
}

void Capture(void*, const char* text, std::size_t length) { recorded.output.append(text, length); }

class StepObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        SetOutputSink(Capture, nullptr);
        RegisterBuiltins();
    }
    void TearDown() override {
        SetOutputSink(nullptr, nullptr);
        SetStepObserver(nullptr, nullptr);
        SetLoopReplay(true);
        ResetEngine();
    }
    static void Observe(const std::string& script) {
        recorded = Recorded{script, {}, {}};
        SetStepObserver(RecordStep, nullptr);
        RegisterBuiltins();
        RunScript(script);
        SetStepObserver(nullptr, nullptr);
    }
};

TEST_F(StepObserverTest, SequenceOfAnIfElseInALoop) {
    // Two passes: the first takes the then-branch and reads the else-branch
    // without effect; in the second the condition is false and the whole
    // body is read in Skip. Every pass reads the loop at its own lines.
    Observe("i = 1;\nwhile (i)\n  if (i) i = 0;\n  else x = 1;\n");
    const std::vector<std::string> expected = {
        "EmptyStatementList Run",
        "ID 1 Run",
        "'=' 1 Run",
        "NUMBER 1 Run",
        "NumberLiteral Run",
        "';' 1 Run",
        "Assignment Run",
        "ExpressionStatement Run",
        "AppendStatement Run",
        // first pass
        "WHILE 2 Run",
        "LoopStart Run",
        "'(' 2 Run",
        "ID 2 Run",
        "')' 2 Run",
        "VariableRead Run",
        "LoopCondition Run",
        "IF 3 Run",
        "'(' 3 Run",
        "ID 3 Run",
        "')' 3 Run",
        "VariableRead Run",
        "IfCondition Run",
        "ID 3 Run",
        "'=' 3 Run",
        "NUMBER 3 Run",
        "NumberLiteral Run",
        "';' 3 Run",
        "Assignment Run",
        "ExpressionStatement Run",
        "ThenEnd Skip",
        "ELSE 4 Skip",
        "ID 4 Skip",
        "'=' 4 Skip",
        "NUMBER 4 Skip",
        "NumberLiteral Skip",
        "';' 4 Skip",
        "Assignment Skip",
        "ExpressionStatement Skip",
        "ElsePart Skip",
        "IfStatement Run",
        "IfAsStatement Run",
        "WhileStatement Run",
        // second pass: the condition is false
        "WHILE 2 Run",
        "LoopStart Run",
        "'(' 2 Run",
        "ID 2 Run",
        "')' 2 Run",
        "VariableRead Run",
        "LoopCondition Skip",
        "IF 3 Skip",
        "'(' 3 Skip",
        "ID 3 Skip",
        "')' 3 Skip",
        "VariableRead Skip",
        "IfCondition Skip",
        "ID 3 Skip",
        "'=' 3 Skip",
        "NUMBER 3 Skip",
        "NumberLiteral Skip",
        "';' 3 Skip",
        "Assignment Skip",
        "ExpressionStatement Skip",
        "ThenEnd Skip",
        "ELSE 4 Skip",
        "ID 4 Skip",
        "'=' 4 Skip",
        "NUMBER 4 Skip",
        "NumberLiteral Skip",
        "';' 4 Skip",
        "Assignment Skip",
        "ExpressionStatement Skip",
        "ElsePart Skip",
        "IfStatement Skip",
        "IfAsStatement Skip",
        "WhileStatement Run",
        "WhileAsStatement Run",
        "AppendStatement Run",
        "$ 5 Run",
        "Program Run",
    };
    EXPECT_EQ(recorded.rows, expected);
    EXPECT_EQ(recorded.output, "<Fennimarch>End\r\n");
}

struct Read {
    TokenKind kind;
    std::size_t start;
    std::size_t length;
    int line;
    int depth;
    bool statementStart;
};
std::vector<Read> reads;
void RecordRead(void*, const Step& step) {
    if (step.kind == Step::Kind::TokenRead)
        reads.push_back({step.token, step.start, step.length, step.line, step.stackDepth, step.statementStart});
}

TEST_F(StepObserverTest, ReadsAreTheTokenizersTokensAtTheirTrueLines) {
    // A text literal spanning lines, bytes 0x80-0xFF in a text, a comment,
    // CR LF line ends: the error lines' counter is shifted by some of these,
    // the true line is not.
    const std::string script = "s = \"a\r\nb\";\r\n// note\r\nt = \"\x80\xC3\xA9\xFF\";\r\nif (s) print(t);\r\n";
    reads.clear();
    SetStepObserver(RecordRead, nullptr);
    RunScript(script);
    std::vector<TokenSpan> tokens = Tokenize(script);
    std::erase_if(tokens, [](const TokenSpan& t) { return t.kind == TokenKind::Comment; });
    ASSERT_EQ(reads.size(), tokens.size() + 1);  // and the end of the input
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(reads[i].kind, tokens[i].kind) << i;
        EXPECT_EQ(reads[i].start, tokens[i].start) << i;
        EXPECT_EQ(reads[i].length, tokens[i].length) << i;
        const int line = 1 + static_cast<int>(std::count(script.begin(), script.begin() + tokens[i].start, '\n'));
        EXPECT_EQ(reads[i].line, line) << i;
    }
    EXPECT_EQ(reads.back().start, script.size());
    EXPECT_EQ(reads.back().length, 0u);
    EXPECT_EQ(reads.back().line, 6);
    EXPECT_EQ(reads[3].line, 2);  // the ';' after the two-line literal
    EXPECT_EQ(reads[4].line, 4);  // t
}

TEST_F(StepObserverTest, EveryPassReadsItsWhileAtTheSameDepthAndLine) {
    reads.clear();
    SetStepObserver(RecordRead, nullptr);
    const std::string script = "n = 0; x = 0;\n{ while (n < 5) {\n n = n + 1; if (n == 3) continue; x = x + n; } }";
    RunScript(script);
    std::vector<Read> whiles;
    for (const Read& read : reads) {
        if (script.compare(read.start, read.length, "while") == 0) whiles.push_back(read);
    }
    ASSERT_EQ(whiles.size(), 6u);  // five passes and the one that ends the loop
    for (const Read& read : whiles) {
        EXPECT_EQ(read.line, 2);
        EXPECT_EQ(read.depth, whiles.front().depth);
        EXPECT_TRUE(read.statementStart);
    }
    std::vector<NamedVariable> variables;
    ASSERT_TRUE(ListVariables(variables));
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1].value, "12");
}

TEST_F(StepObserverTest, OutputIsTheSameWithAndWithoutAnObserver) {
    const char* scripts[] = {
        "i = 0; while (i < 50) { i = i + 1; if (i == 7) continue; if (i > 40) break; print(i); }",
        "a = 3; while (a) { b = 2; while (b) { print(a * 10 + b); b = b - 1; } a = a - 1; }",
        "s = \"\"; k = 4; while (k) { s = s + k; k = --k; } print(s); print(q); print(sin(0));",
        "t = \"x\r\ny\"; j = 2; while (j) { print(t); j = j - 1; print(undefinedName); }",
        "x = 1; while (x) { x = 0; y = (1 + ; }",
    };
    for (const char* script : scripts) {
        std::string outputs[3];
        for (int mode = 0; mode < 3; ++mode) {
            ASSERT_TRUE(ResetEngine());
            RegisterBuiltins();
            SetLoopReplay(mode != 1);
            SetStepObserver(mode == 2 ? RecordRead : nullptr, nullptr);
            recorded.output.clear();
            RunScript(script);
            outputs[mode] = recorded.output;
        }
        EXPECT_EQ(outputs[0], outputs[1]) << script;
        EXPECT_EQ(outputs[0], outputs[2]) << script;
    }
}

// The observer waits at the fifth read until another thread has asked for
// a stop: the run then ends at its next read.
std::atomic<int> readsSeen{0};
std::atomic<bool> stopAsked{false};
bool resetInside = true;
bool setInside = true;
RunResult runInside = RunResult::Accepted;
void WaitForStop(void*, const Step& step) {
    if (step.kind != Step::Kind::TokenRead) return;
    if (++readsSeen == 5) {
        // Calls that change the engine are refused while the run is paused.
        resetInside = ResetEngine();
        setInside = SetStepObserver(nullptr, nullptr);
        runInside = RunScript("x = 1;");
        while (!stopAsked) std::this_thread::yield();
    }
}

TEST_F(StepObserverTest, AnObserverThatBlocksPausesTheRunUntilStopped) {
    readsSeen = 0;
    stopAsked = false;
    recorded = Recorded{};
    SetStepObserver(WaitForStop, nullptr);
    RunResult result = RunResult::Accepted;
    std::thread run([&result] { result = RunScript("a = 1; b = 2; while (1) { b = b + 1; }"); });
    while (readsSeen < 5) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readsSeen, 5);  // still paused
    RequestStop();
    stopAsked = true;
    run.join();
    EXPECT_EQ(result, RunResult::Stopped);
    EXPECT_FALSE(resetInside);
    EXPECT_FALSE(setInside);
    EXPECT_EQ(runInside, RunResult::Refused);
    EXPECT_EQ(recorded.output, "<Error Line1:\"b\">run stopped\r\n");
    EXPECT_EQ(readsSeen, 5);
}

}  // namespace
}  // namespace fennimarch
