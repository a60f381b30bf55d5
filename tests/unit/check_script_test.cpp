// CheckScript: a script read for its syntax alone. Nothing of it runs --
// no output of print, no error of a value, no variable, no endless loop --
// and what it reports of the syntax is what a run reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

const std::string kEnd = "<Fennimarch>End\r\n";

void Collect(void* context, const char* text, std::size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

void KeepOffset(void* context, const ErrorPosition& position) { *static_cast<std::size_t*>(context) = position.offset; }

TEST(CheckScript, ReadsTheSyntaxAndExecutesNothing) {
    struct Case {
        std::string script;
        RunResult result;
        std::string output;
        std::size_t errorOffset = 0;  // of the quoted token
    };
    const Case cases[] = {
        {"x = 1; print(x); y = \"a\" - 2; print(q);", RunResult::Accepted, kEnd},
        {"while (1) { print(1); }", RunResult::Accepted, kEnd},
        {"break; print(1); continue;", RunResult::Accepted, kEnd},
        {"if (1) print(1); else { while (2) x = x - 1; }", RunResult::Accepted, kEnd},
        {"x = 1;\r\ny = ;\r\nz = 2;", RunResult::SyntaxError, "<Error Line2:\";\">parse error", 12},
        {"print(\"a\r\nb\");\r\nwhile (1) {\r\nx = ;\r\n}", RunResult::SyntaxError, "<Error Line3:\";\">parse error",
         33},
        {"if (0) { print(1); } else", RunResult::SyntaxError, kEnd + "<Error Line1:\"\">parse error", 25},
        {"print(1); x = 1; else", RunResult::SyntaxError, "<Error Line1:\"else\">parse error, expecting `$'", 17},
        {"x = " + std::string(100000, '(') + "1;", RunResult::StackOverflow, "", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ResetEngine());
        std::string output;
        std::size_t offset = 0;
        SetOutputSink(Collect, &output);
        SetErrorObserver(KeepOffset, &offset);
        RegisterBuiltins();
        EXPECT_EQ(CheckScript(c.script), c.result) << c.script.substr(0, 60);
        if (c.result == RunResult::StackOverflow) {
            EXPECT_NE(output.find("parser stack overflow"), std::string::npos);
            EXPECT_EQ(output.find("<NUM>"), std::string::npos);
        } else {
            EXPECT_EQ(output, c.output) << c.script;
            if (c.result != RunResult::Accepted) {
                EXPECT_EQ(offset, c.errorOffset) << c.script;
            }
        }
        std::vector<NamedVariable> variables;
        ASSERT_TRUE(ListVariables(variables));
        EXPECT_TRUE(variables.empty()) << c.script << ": " << variables.front().name;
        // The next run starts as after any other: no state left over.
        output.clear();
        RegisterBuiltins();
        EXPECT_EQ(RunScript("print(1);"), RunResult::Accepted);
        EXPECT_EQ(output, "<NUM>1\r\n" + kEnd) << c.script;
    }
    SetOutputSink(nullptr, nullptr);
    SetErrorObserver(nullptr, nullptr);
}

}  // namespace
}  // namespace fennimarch
