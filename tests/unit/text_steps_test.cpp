// Long copies, comparisons and conversions of texts look for a stop request
// every few MiB: each is seen through the step hook, in steps while no stop
// is asked for, and ending at the first step after one is.
#include <gtest/gtest.h>

#include <string>

#include "fennimarch.hpp"
#include "text_steps.h"

namespace fennimarch {
namespace {

std::string output;
void Capture(void*, const char* text, std::size_t length) { output.append(text, length); }

int steps = 0;
int stopAtStep = 0;  // 0: never
void CountStep() {
    if (++steps == stopAtStep) RequestStop();
}

// 32 MiB texts of eight-byte pieces doubled: `s` and `u` alike in separate
// buffers, `d` of digits.
constexpr const char* kMakeTexts =
    "s = \"abcdefgh\"; u = \"abcdefgh\"; d = \"11111111\"; i = 0;"
    "while (i < 22) { s = s + s; u = u + u; d = d + d; i = i + 1; }";

TEST(TextSteps, LongWorkOnTextsStopsAtItsNextStep) {
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"joining", "t = s + s;"},
        {"comparing", "if (s == u) x = 1;"},
        {"converting to a number", "n = 0; n = d;"},
        {"copying the script and its literal", "z = \"" + std::string(32 << 20, 'z') + "\";"},
    };
    SetOutputSink(Capture, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngine();
        RegisterBuiltins();
        textStepHook = CountStep;
        stopAtStep = 0;
        ASSERT_EQ(RunScript(kMakeTexts), RunResult::Accepted);
        // Unhindered, the work goes in steps.
        steps = 0;
        ASSERT_EQ(RunScript(c.script), RunResult::Accepted);
        EXPECT_GE(steps, 4);
        // A stop asked for at the first step ends it there.
        steps = 0;
        stopAtStep = 1;
        output.clear();
        EXPECT_EQ(RunScript(c.script), RunResult::Stopped);
        EXPECT_EQ(steps, 1);
        EXPECT_NE(output.find("run stopped\r\n"), std::string::npos) << output.substr(0, 200);
    }
    textStepHook = nullptr;
    SetOutputSink(nullptr, nullptr);
    ResetEngine();
}

}  // namespace
}  // namespace fennimarch
