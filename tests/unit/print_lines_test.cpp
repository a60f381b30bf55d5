// The print observer: the line each printed line came from, and its value,
// the same whether loop passes are replayed or read afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

struct Seen {
    std::vector<std::string> prints;  // "line: value"
    std::string printed;              // the texts the observer saw
    std::string output;               // what the sink received
};
Seen seen;

void Observe(void*, const PrintedLine& print) {
    seen.prints.push_back(std::to_string(print.line) + ": " + std::string(print.value));
    seen.printed += print.text;
}
void Capture(void*, const char* text, std::size_t length) { seen.output.append(text, length); }

class PrintLinesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        ASSERT_TRUE(SetOutputSink(Capture, nullptr));
        ASSERT_TRUE(SetLineFeedEcho(LineFeedEcho::Sink));
        ASSERT_TRUE(SetLoopReplay(GetParam()));
        ASSERT_TRUE(SetPrintObserver(Observe, nullptr));
        seen = Seen{};
    }
    void TearDown() override {
        SetPrintObserver(nullptr, nullptr);
        SetLoopReplay(true);
        SetOutputSink(nullptr, nullptr);
        SetLineFeedEcho(LineFeedEcho::StandardOutput);
        ResetEngine();
    }
};

TEST_P(PrintLinesTest, EachPrintComesWithItsLine) {
    RegisterBuiltins();
    RunScript(
        "print(1);\n"
        "x = \"a%s\";\n"
        "\n"
        "print(x); y = undefined;\n"
        "i = 3; while (i) { print(i * 2); i = i - 1; }\n"
        "print(\n"
        "  \"late\"\n"
        ");\n"
        "print();\n");
    const std::vector<std::string> expected = {"1: 1", "4: a%s", "5: 6", "5: 4", "5: 2", "8: late"};
    EXPECT_EQ(seen.prints, expected);
    // The observer sees each printed line exactly as the sink gets it.
    EXPECT_EQ(seen.printed, "<NUM>1\r\n<STR>a%s\r\n<NUM>6\r\n<NUM>4\r\n<NUM>2\r\n<STR>late\r\n");
}

TEST_P(PrintLinesTest, NoObserverNoCalls) {
    ASSERT_TRUE(SetPrintObserver(nullptr, nullptr));
    RegisterBuiltins();
    RunScript("print(1);\n");
    EXPECT_TRUE(seen.prints.empty());
    EXPECT_EQ(seen.output, "<NUM>1\r\n\n<Fennimarch>End\r\n");
}

INSTANTIATE_TEST_SUITE_P(LoopReplay, PrintLinesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace fennimarch
