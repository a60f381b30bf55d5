// A long process numbers its temporaries past 2^31 and 2^32: names in the
// temporary form go on in decimal and reach the very entries, wherever the
// store keeps them, with and without loop replay. The numbering is started
// near those numbers through the store's test hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_state.h"
#include "fennimarch.hpp"
#include "variable_store.h"

namespace fennimarch {
namespace {

std::string output;
void Capture(void*, const char* text, std::size_t length) { output.append(text, length); }

std::string RunText(const std::string& script) {
    output.clear();
    RegisterBuiltins();
    RunScript(script);
    return output;
}

std::string Name(TemporaryNumber number) { return "script_inner_temp_varible_" + std::to_string(number); }

TEST(LongNumbering, NamesReachTemporariesPastThirtyTwoBits) {
    SetOutputSink(Capture, nullptr);
    for (const TemporaryNumber start : {(TemporaryNumber{1} << 31) - 2, (TemporaryNumber{1} << 32) - 2}) {
        for (const bool replay : {true, false}) {
            SCOPED_TRACE("start " + std::to_string(start) + (replay ? ", replayed" : ", plain"));
            ASSERT_TRUE(ResetEngine());
            StartNumberingAt(start);
            ASSERT_TRUE(SetLoopReplay(replay));
            // The literal is temporary `start`; the name ahead of the counter
            // waits, and the loop's second sum becomes that text entry.
            const TemporaryNumber ahead = start + 9;
            ASSERT_EQ(RunText(Name(ahead) + " = \"t\";"), "<Fennimarch>End\r\n");
            // i = 0 is start + 1; pass k makes 3000, the test, 1 and the sum
            // k, at start + 4k + 1; the last test two more, print's result one.
            ASSERT_EQ(RunText("i = 0; while (i < 3000) { i = i + 1; } print(i);"), "<NUM>3000\r\n<Fennimarch>End\r\n");
            EXPECT_EQ(Engine.tempCounter, start + 2 + 4 * 3000 + 3);
            EXPECT_EQ(RunText("print(" + Name(start + 5) + "); print(" + Name(ahead) + "); print(" +
                              Name(start + 4001) + "); print(" + Name(start + 12001) + ");"),
                      "<NUM>1\r\n<STR>2\r\n<NUM>1000\r\n<NUM>3000\r\n<Fennimarch>End\r\n");
        }
    }
    SetLoopReplay(true);
    SetOutputSink(nullptr, nullptr);
    ResetEngine();
}

}  // namespace
}  // namespace fennimarch
