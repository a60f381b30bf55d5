// ResetEngine: the state of program start again, and refused during a run.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

std::string output;
std::atomic<bool> sawOutput{false};
bool resetFromSink = true;
void Capture(void*, const char* text, std::size_t length) {
    output.append(text, length);
    sawOutput = true;
    // A reset asked for from inside a run is refused.
    if (!resetFromSink) resetFromSink = ResetEngine();
}

class ResetEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetOutputSink(Capture, nullptr);
        limit_ = MemoryLimit();
    }
    void TearDown() override {
        SetOutputSink(nullptr, nullptr);
        SetMemoryLimit(limit_);
    }
    std::size_t limit_ = 0;

    static std::string Run(const std::string& script) {
        output.clear();
        RegisterBuiltins();
        RunScript(script);
        return output;
    }
};

TEST_F(ResetEngineTest, TemporariesAreNumberedAfresh) {
    Run("x = 1 + 2; s = \"t\";");
    EXPECT_EQ(Run("print(script_inner_temp_varible_1);"), "<NUM>1\r\n<Fennimarch>End\r\n");
    ASSERT_TRUE(ResetEngine());
    // The literal 7 is the first temporary made again.
    EXPECT_EQ(Run("a = 7; print(script_inner_temp_varible_1);"), "<NUM>7\r\n<Fennimarch>End\r\n");
}

// Temporaries old enough to have left the newest ones are read back as the
// new numbering made them, not as the numbering before the reset did.
TEST_F(ResetEngineTest, OldTemporariesAreTheNewNumberings) {
    Run("i = 0; while (i < 5000) { i = i + 1; }");
    ASSERT_TRUE(ResetEngine());
    EXPECT_EQ(Run("a = 7; b = 8; i = 0; while (i < 3000) { i = i + 2; }\n"
                  "print(script_inner_temp_varible_1); print(script_inner_temp_varible_2); "
                  "print(script_inner_temp_varible_7);"),
              "<NUM>7\r\n<NUM>8\r\n<NUM>2\r\n<Fennimarch>End\r\n");
}

TEST_F(ResetEngineTest, VariablesAndTheirTypesAreGone) {
    Run("x = \"text\"; n = 2;");
    EXPECT_EQ(Run("x = 5; print(x + 1);"), "<STR>51\r\n<Fennimarch>End\r\n");
    ASSERT_TRUE(ResetEngine());
    EXPECT_EQ(Run("x = 5; print(x + 1);"), "<NUM>6\r\n<Fennimarch>End\r\n");
    EXPECT_EQ(Run("print(n);"), "<Error Line1:\")\">use undefined varible\r\n<NUM>0\r\n<Fennimarch>End\r\n");
}

TEST_F(ResetEngineTest, RegisteredFunctionsAreGone) {
    RegisterBuiltins();
    ASSERT_TRUE(ResetEngine());
    output.clear();
    RunScript("print(1);");  // without RegisterBuiltins, print is a plain name
    EXPECT_EQ(output, "<Error Line1:\"(\">use undefined varible\r\n<Error Line1:\"(\">parse error");
}

TEST_F(ResetEngineTest, SettingsStay) {
    SetMemoryLimit(12345678);
    ASSERT_TRUE(ResetEngine());
    EXPECT_EQ(MemoryLimit(), 12345678u);
    EXPECT_EQ(Run("print(\"sink kept\");"), "<STR>sink kept\r\n<Fennimarch>End\r\n");
}

TEST_F(ResetEngineTest, GivesBackTheMemoryCeilingsRoom) {
    // What the variables and temporaries held counts against the ceiling
    // until the engine is reset; then the same script fits again.
    // Each run keeps a text of 3 MB (about 4.4 MB on the account, with the
    // buffer's growth, and an append asks for room for a whole copy first);
    // the ceiling has room for one such run, not two.
    SetMemoryLimit(std::size_t{8} << 20);
    const std::string grow =
        "s = \"x\"; i = 0; while (i < 3000) { s = s + \"" + std::string(1000, 'z') + "\"; print(i); i = i + 1; }";
    RegisterBuiltins();
    ASSERT_EQ(RunScript(grow), RunResult::Accepted);
    ASSERT_EQ(RunScript(grow), RunResult::OutOfMemory);
    ASSERT_TRUE(ResetEngine());
    EXPECT_EQ(Run(grow).substr(0, 7), "<NUM>0\r");
    EXPECT_NE(output.find("<Fennimarch>End"), std::string::npos);
}

TEST_F(ResetEngineTest, RefusedWhileARunIsInProgress) {
    // From inside the run: refused, and the run's work is kept.
    resetFromSink = false;
    Run("x = 41; print(x); x = x + 1;");
    EXPECT_FALSE(resetFromSink);
    resetFromSink = true;
    EXPECT_EQ(Run("print(x);"), "<NUM>42\r\n<Fennimarch>End\r\n");

    // From another thread while a run loops.
    std::atomic<bool> finished{false};
    output.clear();
    sawOutput = false;
    RegisterBuiltins();
    std::thread worker([&] {
        RunScript("y = 1; print(\"looping\"); while (1) { y = y + 1; }");
        finished = true;
    });
    while (!sawOutput) std::this_thread::yield();
    EXPECT_FALSE(ResetEngine());
    while (!finished) RequestStop();
    worker.join();
    EXPECT_EQ(Run("print(x + y > 0);"), "<NUM>1\r\n<Fennimarch>End\r\n");
    EXPECT_TRUE(ResetEngine());
}

}  // namespace
}  // namespace fennimarch
