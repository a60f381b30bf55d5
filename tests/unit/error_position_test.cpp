// The error-position observer: for every error line, where its quoted token
// really is in the script, with loop replay on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

struct Observed {
    std::string output;
    std::vector<ErrorPosition> positions;
    std::vector<std::size_t> outputAtError;  // output size when each position arrived
};

Observed observed;

void Capture(void*, const char* text, std::size_t length) { observed.output.append(text, length); }
void Observe(void*, const ErrorPosition& position) {
    observed.positions.push_back(position);
    observed.outputAtError.push_back(observed.output.size());
}

// The 1-based line of the script that holds byte `offset`.
int TrueLine(const std::string& script, std::size_t offset) {
    return 1 + static_cast<int>(std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

struct ErrorLine {
    int line;
    std::string quoted;
};

// The error lines of the output, in order (the scripts here print no text
// that looks like one).
std::vector<ErrorLine> ErrorLines(const std::string& output) {
    const std::string kStart = "<Error Line";
    std::vector<ErrorLine> lines;
    for (std::size_t at = output.find(kStart); at != std::string::npos; at = output.find(kStart, at + 1)) {
        const std::size_t colon = output.find(":\"", at);
        const std::size_t close = output.find("\">", colon + 2);
        lines.push_back({std::stoi(output.substr(at + kStart.size(), colon - at - kStart.size())),
                         output.substr(colon + 2, close - colon - 2)});
    }
    return lines;
}

class ErrorPositionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        SetLoopReplay(GetParam());
        SetOutputSink(Capture, nullptr);
        SetErrorObserver(Observe, nullptr);
    }
    void TearDown() override {
        SetErrorObserver(nullptr, nullptr);
        SetOutputSink(nullptr, nullptr);
        SetLoopReplay(true);
    }

    // Runs `script`; checks that every error line got one position, given
    // just before the line itself, quoting exactly the bytes at that position
    // with the line counter the line shows. Returns the true lines.
    static std::vector<int> RunAndLocate(const std::string& script) {
        observed = {};
        RegisterBuiltins();
        RunScript(script);
        const std::vector<ErrorLine> lines = ErrorLines(observed.output);
        EXPECT_EQ(lines.size(), observed.positions.size()) << observed.output;
        std::vector<int> trueLines;
        for (std::size_t i = 0; i < std::min(lines.size(), observed.positions.size()); ++i) {
            const ErrorPosition& at = observed.positions[i];
            EXPECT_LE(at.offset + at.length, script.size());
            EXPECT_EQ(script.substr(at.offset, at.length), lines[i].quoted);
            EXPECT_EQ(at.line, lines[i].line);
            EXPECT_EQ(observed.output.compare(observed.outputAtError[i], 11, "<Error Line"), 0);
            trueLines.push_back(TrueLine(script, at.offset));
        }
        return trueLines;
    }
};

TEST_P(ErrorPositionTest, LoopPassesMapToTheLoopsOwnLines) {
    // An error on every pass, and one only on the third: the line counter
    // grows with each pass, the position does not.
    const std::string script =
        "x = 0;\r\n"
        "while (x < 3) {\r\n"
        "  x = x + 1;\r\n"
        "  t = \"a\" - 1;\r\n"
        "  if (x == 3) { print(undefined_name); }\r\n"
        "}\r\n"
        "print(\"after\");\r\n";
    EXPECT_EQ(RunAndLocate(script), (std::vector<int>{4, 4, 4, 5}));
    EXPECT_EQ(observed.positions[0].offset, observed.positions[2].offset);
    EXPECT_GT(observed.positions[2].line, 4);  // the counter has counted the loop again
    EXPECT_NE(observed.output.find("<STR>after"), std::string::npos);
}

TEST_P(ErrorPositionTest, NestedLoopsAndSkippedThenTakenBranches) {
    const std::string script =
        "i = 0;\r\n"
        "while (i < 3) {\r\n"
        "  i = i + 1;\r\n"
        "  j = 0;\r\n"
        "  while (j < 2) {\r\n"
        "    j = j + 1;\r\n"
        "    if (i == 2) {\r\n"
        "      if (j == 2) { y = q; } else { continue; }\r\n"
        "    }\r\n"
        "  }\r\n"
        "  if (i == 3) { z = \"s\" * 2; }\r\n"
        "}\r\n";
    EXPECT_EQ(RunAndLocate(script), (std::vector<int>{8, 11}));
}

TEST_P(ErrorPositionTest, StringLiteralsSpanningLinesDoNotShiftIt) {
    // The counter skips the line end inside the literal; the position does not.
    const std::string script =
        "s = \"first\r\nsecond\";\r\n"
        "print(missing);\r\n";
    EXPECT_EQ(RunAndLocate(script), (std::vector<int>{3}));
    EXPECT_EQ(observed.positions[0].line, 2);
}

TEST_P(ErrorPositionTest, SyntaxErrorsAndTheEndOfInput) {
    struct Case {
        std::string script;
        std::vector<int> lines;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"x = 1;\r\ny = = 2;\r\n", {2}, "="},
        {"while (1) {\r\n  x = 1;\r\n  $\r\n}\r\n", {3}, "$"},
        {"s = \"a\r\nb\r\nc\"; ,", {3}, ","},
        // After the end of the input the token is empty, at the end.
        {"x = 1;\r\ny = 2", {2}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunAndLocate(c.script), c.lines) << c.script;
        if (!c.lines.empty()) {
            EXPECT_EQ(c.script.substr(observed.positions.back().offset, observed.positions.back().length), c.quoted);
        }
    }
    RunAndLocate("x = 1;\r\ny = 2");
    EXPECT_EQ(observed.positions[0].offset, 13u);
    EXPECT_EQ(observed.positions[0].length, 0u);
}

TEST_P(ErrorPositionTest, WithoutAnObserverTheOutputIsTheSame) {
    const std::string script = "x = 0;\r\nwhile (x < 2) { x = x + 1; y = \"a\" / x; }\r\nz = ;";
    RunAndLocate(script);
    const std::string withObserver = observed.output;
    SetErrorObserver(nullptr, nullptr);
    observed = {};
    RegisterBuiltins();
    RunScript(script);
    EXPECT_EQ(observed.output, withObserver);
    EXPECT_TRUE(observed.positions.empty());
}

INSTANTIATE_TEST_SUITE_P(LoopReplay, ErrorPositionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace fennimarch
