// Swapping the engine's state out and back: the variables, temporaries,
// functions and the memory they hold go with the state; settings stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

std::string output;
void Capture(void*, const char* text, std::size_t length) { output.append(text, length); }

std::vector<std::string> Names() {
    std::vector<NamedVariable> variables;
    EXPECT_TRUE(ListVariables(variables));
    std::vector<std::string> names;
    for (const NamedVariable& variable : variables) names.push_back(variable.name + "=" + variable.value);
    return names;
}

std::string Output(const std::string& script) {
    output.clear();
    RegisterBuiltins();
    RunScript(script);
    return output;
}

class StateSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        ASSERT_TRUE(SetOutputSink(Capture, nullptr));
    }
    void TearDown() override {
        SetMemoryLimit(std::size_t{1} << 32);
        SetOutputSink(nullptr, nullptr);
        ResetEngine();
    }
};

TEST_F(StateSwapTest, VariablesSurviveASwapOutAndBack) {
    // What a script shows on a state as at program start.
    const std::string kProbe = "x = \"live\"; y = 2 + 3; print(script_inner_temp_varible_2); print(x);";
    const std::string fresh = Output(kProbe);
    ASSERT_TRUE(ResetEngine());
    Output("x = 1; s = \"session text long enough to need a buffer of its own\"; n = x + 1;");
    SwappedState session;
    ASSERT_TRUE(session.Swap());
    ASSERT_FALSE(session.empty());
    // A fresh state: no variables, and the temporaries numbered from 1 again.
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Output(kProbe), fresh);

    ASSERT_TRUE(session.Swap());
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"n=2", "s=session text long enough to need a buffer of its own", "x=1"}));
    EXPECT_EQ(Output("print(s + x);"),
              "<STR>session text long enough to need a buffer of its own1\r\n<Fennimarch>End\r\n");
    // What the swap took out is the live state, whole.
    ASSERT_TRUE(session.Swap());
    EXPECT_EQ(Names(), (std::vector<std::string>{"x=live", "y=5"}));
    ASSERT_TRUE(session.Swap());
    session.Free();
    EXPECT_TRUE(session.empty());
    EXPECT_EQ(Names().size(), 3u);

    // Nor has a fresh state the functions until they are registered again.
    ASSERT_TRUE(session.Swap());
    output.clear();
    RunScript("print(1);");
    EXPECT_EQ(output.find("<NUM>1"), std::string::npos);
    ASSERT_TRUE(session.Swap());
    EXPECT_EQ(Output("print(1);"), "<NUM>1\r\n<Fennimarch>End\r\n");
}

TEST_F(StateSwapTest, TheMemoryHeldGoesWithItsState) {
    // One text of 512 KiB fits under the ceiling, a second beside it does
    // not; in a fresh state it does again, and the session's account is
    // where it was when it comes back.
    ASSERT_TRUE(SetMemoryLimit(1 << 20));
    auto grow = [](const char* name) {
        return std::string(name) + " = \"0123456789abcdef\"; i = 15; while (i) { " + name + " = " + name + " + " +
               name + "; i = i - 1; }";
    };
    const std::string kOutOfMemory = "out of memory";
    ASSERT_EQ(Output(grow("t")).find(kOutOfMemory), std::string::npos);
    SwappedState session;
    ASSERT_TRUE(session.Swap());
    EXPECT_EQ(Output(grow("v")).find(kOutOfMemory), std::string::npos);
    ASSERT_TRUE(session.Swap());
    EXPECT_NE(Output(grow("v")).find(kOutOfMemory), std::string::npos);
}

}  // namespace
}  // namespace fennimarch
