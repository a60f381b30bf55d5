// The profile of a run: exact statement counts by line, with and without
// loop replay; what a stopped or out-of-memory run keeps; sampled time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../fuzz/script_generator.h"
#include "fennimarch.hpp"

namespace fennimarch {
namespace {

using Counts = std::map<int, std::uint64_t>;  // line: count, for every row

void Discard(void*, const char*, std::size_t) {}

// With "\r\n" line ends: a loop read over bare line feeds, which are
// echoed, is replayed event by event; over "\r\n" its record becomes a
// program. Lines are counted by line feeds either way.
std::string WithCarriageReturns(const std::string& script) {
    std::string converted;
    for (char c : script) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

class ProfileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        ASSERT_TRUE(SetOutputSink(Discard, nullptr));
        ASSERT_TRUE(SetLineFeedEcho(LineFeedEcho::Sink));
        ASSERT_TRUE(SetLoopReplay(GetParam()));
        ASSERT_TRUE(SetProfile(true));
    }
    void TearDown() override {
        SetProfile(false);
        SetLoopReplay(true);
        SetMemoryLimit(std::size_t{1} << 32);
        SetOutputSink(nullptr, nullptr);
        SetLineFeedEcho(LineFeedEcho::StandardOutput);
        ResetEngine();
    }
    static Counts Profiled(const std::string& script, ProfileTotals* totals = nullptr) {
        RegisterBuiltins();
        RunScript(script);
        return Rows(totals);
    }
    static Counts Rows(ProfileTotals* totals = nullptr) {
        std::vector<ProfileLine> rows;
        EXPECT_TRUE(ListProfile(rows, totals));
        Counts counts;
        for (const ProfileLine& row : rows) counts[row.line] = row.count;
        return counts;
    }
};

TEST_P(ProfileTest, CountsStatementsByTheLineOfTheirFirstToken) {
    struct Case {
        const char* name;
        std::string script;
        Counts expected;
    };
    const Case cases[] = {
        {"five passes, an if taken three times",
         "i = 0; n = 0;\n"
         "while (i < 5) {\n"
         "  if (i < 3)\n"
         "    n = n + 1;\n"
         "  i = i + 1;\n"
         "}\n"
         "print(n);\n",
         {{1, 2}, {2, 5}, {3, 5}, {4, 3}, {5, 5}, {6, 0}, {7, 1}}},
        {"a loop whose body never runs, a branch not taken, an else",
         "i = 0;\n"
         "while (i) i = 1;\n"
         "if (i) x = 1;\n"
         "else\n"
         "  x = 2;\n",
         {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}},
        {"break and continue skip the rest of a pass",
         "i = 4;\n"
         "while (i) {\n"
         "  i = i - 1;\n"
         "  if (i == 2) continue;\n"
         "  if (i == 1) break;\n"
         "  x = i;\n"
         "}\n",
         // Lines 4 and 5: the if on every pass it reaches, and the jump once.
         {{1, 1}, {2, 3}, {3, 3}, {4, 4}, {5, 3}, {6, 1}, {7, 0}}},
        {"nested loops count the passes of each",
         "i = 3; t = 0;\n"
         "while (i) {\n"
         "  j = i;\n"
         "  while (j) { j = j - 1; t = t + 1; }\n"
         "  i = i - 1;\n"
         "}\n",
         // Line 4: 6 inner passes, and two statements in each.
         {{1, 2}, {2, 3}, {3, 3}, {4, 18}, {5, 3}, {6, 0}}},
        {"comment lines and blank lines",
         "// a comment\n"
         "\n"
         "x = 1; // after\n",
         {{1, 0}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ResetEngine());
        EXPECT_EQ(Profiled(c.script), c.expected);
        ASSERT_TRUE(ResetEngine());
        EXPECT_EQ(Profiled(WithCarriageReturns(c.script)), c.expected) << "with \\r\\n";
    }
}

TEST_P(ProfileTest, CountsAreKeptWhenARunEndsEarly) {
    // A stopped run: the loop passes counted until the stop, one statement
    // per pass at most apart.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        RequestStop();
    });
    ProfileTotals totals{};
    Counts stopped = Profiled("i = 0;\nwhile (1) {\n  i = i + 1;\n}\nprint(i);\n", &totals);
    stopper.join();
    EXPECT_EQ(totals.result, RunResult::Stopped);
    EXPECT_GT(stopped[2], 0u);
    EXPECT_LE(stopped[2] - stopped[3], 1u);
    EXPECT_EQ(stopped[5], 0u);

    // Out of memory: the text doubles until the ceiling ends the run.
    ASSERT_TRUE(SetMemoryLimit(1 << 20));
    Counts full = Profiled("s = \"ab\";\nwhile (1)\n  s = s + s;\n", &totals);
    EXPECT_EQ(totals.result, RunResult::OutOfMemory);
    EXPECT_GE(full[2], 15u);
    EXPECT_LE(full[2] - full[3], 1u);

    // A syntax error: what ran before it.
    Counts broken = Profiled("x = 1;\ny = ;\nz = 2;\n", &totals);
    EXPECT_EQ(totals.result, RunResult::SyntaxError);
    EXPECT_EQ(broken, (Counts{{1, 1}, {2, 1}, {3, 0}}));
}

TEST_P(ProfileTest, SamplesShowWhereTheTimeGoes) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<int> busy;  // the lines the time must go to
        double share;           // at least this share of it, together
    };
    const Case cases[] = {
        {"a loop and its body", "x = 1;\ni = 0;\nwhile (1) {\n  i = i + 1;\n}\n", {3, 4}, 0.9},
        // A loop's condition runs on the line of its WHILE.
        {"a loop's condition",
         "i = 0;\nwhile (i * 2 * 2 * 2 * 2 * 2 * 2 * 2 * 2 > 0 - 1) {\n  i = i + 1;\n}\n",
         {2},
         0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            RequestStop();
        });
        RegisterBuiltins();
        RunScript(WithCarriageReturns(c.script));
        stopper.join();
        std::vector<ProfileLine> rows;
        ProfileTotals totals{};
        ASSERT_TRUE(ListProfile(rows, &totals));
        EXPECT_GE(totals.milliseconds, 90.0);
        ASSERT_GT(totals.samples, 0u);
        double shares = 0, milliseconds = 0, busy = 0;
        for (const ProfileLine& row : rows) {
            shares += row.share;
            milliseconds += row.milliseconds;
            if (std::find(c.busy.begin(), c.busy.end(), row.line) != c.busy.end()) busy += row.share;
        }
        EXPECT_NEAR(shares, 1.0, 1e-9);
        EXPECT_NEAR(milliseconds, totals.milliseconds, 1e-6);
        EXPECT_GT(busy, c.share);
    }
}

INSTANTIATE_TEST_SUITE_P(LoopReplay, ProfileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST(ProfileOfGeneratedScripts, ReplayChangesNoCount) {
    // Deeply nested loops with breaks, continues and branches: the counts
    // of replayed passes are those of passes read afresh.
    ASSERT_TRUE(SetOutputSink(Discard, nullptr));
    ASSERT_TRUE(SetProfile(true));
    auto counts = [](const std::string& script, bool replay) {
        EXPECT_TRUE(ResetEngine());
        SetLoopReplay(replay);
        RegisterBuiltins();
        EXPECT_EQ(RunScript(script), RunResult::Accepted);
        std::vector<ProfileLine> rows;
        EXPECT_TRUE(ListProfile(rows));
        Counts byLine;
        for (const ProfileLine& row : rows) byLine[row.line] = row.count;
        return byLine;
    };
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const std::string script = fuzzing::ScriptGenerator(seed).Script();
        EXPECT_EQ(counts(script, true), counts(script, false)) << "seed " << seed;
        if (HasFailure()) break;
    }
    SetLoopReplay(true);
    SetProfile(false);
    SetOutputSink(nullptr, nullptr);
    ResetEngine();
}

TEST(ProfileSwitch, NothingIsProfiledUnlessSwitchedOn) {
    ASSERT_TRUE(ResetEngine());
    ASSERT_TRUE(SetProfile(true));
    RegisterBuiltins();
    RunScript("x = 1;");
    std::vector<ProfileLine> rows;
    ASSERT_TRUE(ListProfile(rows));
    EXPECT_EQ(rows.size(), 1u);
    // A run without the profile leaves the last profile as it was; a check
    // is no run to profile.
    ASSERT_TRUE(SetProfile(false));
    RunScript("x = 1;\ny = 2;");
    ASSERT_TRUE(SetProfile(true));
    CheckScript("x = 1;\ny = 2;\nz = 3;");
    ASSERT_TRUE(ListProfile(rows));
    EXPECT_EQ(rows.size(), 1u);
    SetProfile(false);
}

}  // namespace
}  // namespace fennimarch
