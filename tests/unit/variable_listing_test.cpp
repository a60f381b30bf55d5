// ListVariables: the named variables with their types and printed values,
// in name order; refused while a run is in progress, except from inside the
// step observer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

std::string Listed() {
    std::vector<NamedVariable> variables;
    if (!ListVariables(variables)) return "refused";
    std::string listed;
    for (const NamedVariable& v : variables) {
        const char* type = v.type == VariableType::Number ? "N" : v.type == VariableType::String ? "S" : "-";
        listed += v.name + ":" + type + ":" + v.value + "|";
    }
    return listed;
}

class VariableListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        SetOutputSink(nullptr, nullptr);
        RegisterBuiltins();
    }
    void TearDown() override {
        SetOutputSink(nullptr, nullptr);
        SetStepObserver(nullptr, nullptr);
        ResetEngine();
    }
};

TEST_F(VariableListingTest, NamesInByteOrderWithPrintedValues) {
    RunScript("b = 2.5; B = 10000000000; _x = 0.1 + 0.2; a_ = \"t\" + 1; n = 7; n = \"42x\"; s = \"x\"; s = 3;");
    // Types are fixed by the first value; numbers as print writes them.
    EXPECT_EQ(Listed(), "B:N:1e+10|_x:N:0.3|a_:S:t1|b:N:2.5|n:N:42|s:S:3|");
}

TEST_F(VariableListingTest, TextsKeepEveryByte) {
    std::string script = "t = \"";
    for (int c = 0x80; c <= 0xFF; ++c) script += static_cast<char>(c);
    script += "\"; u = \"\xC3\xA9t\xC3\xA9\"; e = \"\";";
    RunScript(script);
    std::vector<NamedVariable> variables;
    ASSERT_TRUE(ListVariables(variables));
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables[0].name, "e");
    EXPECT_EQ(variables[0].value, "");
    EXPECT_EQ(variables[0].type, VariableType::String);
    EXPECT_EQ(variables[1].name, "t");
    ASSERT_EQ(variables[1].value.size(), 128u);
    for (int c = 0x80; c <= 0xFF; ++c) EXPECT_EQ(static_cast<unsigned char>(variables[1].value[c - 0x80]), c);
    EXPECT_EQ(variables[2].value, "\xC3\xA9t\xC3\xA9");
}

TEST_F(VariableListingTest, TemporariesAndReadsLeaveNoEntries) {
    // Literals and results are temporaries; a read of an undefined name, a
    // name only mentioned, and a name in the temporary form are not listed.
    RunScript("x = (1 + 2) * 3; print(y); script_inner_temp_varible_900 = \"s\"; z = script_inner_temp_varible_1;");
    EXPECT_EQ(Listed(), "x:N:9|z:N:1|");
}

TEST_F(VariableListingTest, CarriesOverRunsAndIsEmptyAfterReset) {
    EXPECT_EQ(Listed(), "");
    RunScript("a = 1;");
    RunScript("b = a + 1;");
    EXPECT_EQ(Listed(), "a:N:1|b:N:2|");
    ASSERT_TRUE(ResetEngine());
    EXPECT_EQ(Listed(), "");
}

TEST_F(VariableListingTest, ManyVariablesInOrder) {
    std::string script;
    for (int i = 20000; i > 0; --i) script += "v" + std::to_string(i) + " = " + std::to_string(i) + ";";
    RunScript(script);
    std::vector<NamedVariable> variables;
    ASSERT_TRUE(ListVariables(variables));
    ASSERT_EQ(variables.size(), 20000u);
    EXPECT_EQ(variables.front().name, "v1");
    EXPECT_EQ(variables[1].name, "v10");
    EXPECT_EQ(variables.back().name, "v9999");
    EXPECT_TRUE(std::is_sorted(variables.begin(), variables.end(),
                               [](const NamedVariable& a, const NamedVariable& b) { return a.name < b.name; }));
}

// The run waits inside its output sink until released.
std::atomic<bool> inSink{false};
std::atomic<bool> release{false};
std::string fromSink;
void WaitInSink(void*, const char*, std::size_t) {
    fromSink = Listed();  // the run's own thread
    inSink = true;
    while (!release) std::this_thread::yield();
}

TEST_F(VariableListingTest, RefusedDuringARun) {
    RunScript("k = 1;");
    SetOutputSink(WaitInSink, nullptr);
    inSink = false;
    release = false;
    std::thread run([] { RunScript("k = 2; print(k);"); });
    while (!inSink) std::this_thread::yield();
    std::vector<NamedVariable> variables{{"stale", VariableType::None, ""}};
    EXPECT_FALSE(ListVariables(variables));
    EXPECT_TRUE(variables.empty());
    release = true;
    run.join();
    EXPECT_EQ(fromSink, "refused");
    EXPECT_EQ(Listed(), "k:N:2|");
}

std::vector<std::string> seenByObserver;
void ListAtEveryRead(void*, const Step& step) {
    if (step.kind == Step::Kind::TokenRead) seenByObserver.push_back(Listed());
}

TEST_F(VariableListingTest, AllowedInsideTheStepObserver) {
    seenByObserver.clear();
    SetStepObserver(ListAtEveryRead, nullptr);
    RunScript("a = 1; b = \"x\";");
    // A read before each token: the assignment is done once its ';' is read
    // and the next token is needed.
    const std::vector<std::string> expected = {"", "", "", "", "a:N:1|", "a:N:1|", "a:N:1|", "a:N:1|", "a:N:1|b:S:x|"};
    EXPECT_EQ(seenByObserver, expected);
}

}  // namespace
}  // namespace fennimarch
