// The engine's entry takes a script up to its first NUL byte, through
// either form of RunScript; the rest is never scanned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

std::string output;
bool unterminated = false;
void Capture(void*, const char* text, std::size_t length) {
    if (text[length] != '\0') unterminated = true;
    output.append(text, length);
}

const std::string kEnd = "<Fennimarch>End\r\n";

TEST(NulInText, TextEndsAtTheFirstNul) {
    struct Case {
        std::string script;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::string("print(1);\0print(2);", 19), "<NUM>1\r\n" + kEnd},
        {std::string("\0print(1);", 10), kEnd},
        // Cut inside a string literal: the quote has no partner.
        {std::string("print(\"ab\0cd\");", 15), "<Error Line1:\"\"\">parse error, expecting `')'' or `',''"},
        // Cut inside a comment: the comment runs to the end.
        {std::string("print(3); // x\0\r\nprint(4);", 26), "<NUM>3\r\n" + kEnd},
        // Cut after a statement that lacks its ';'.
        {std::string("x = 1\0;", 7), kEnd + "<Error Line1:\"\">parse error"},
    };
    SetOutputSink(Capture, nullptr);
    for (const Case& c : cases) {
        for (bool terminated : {true, false}) {
            output.clear();
            unterminated = false;
            RegisterBuiltins();
            if (terminated) {
                RunScript(c.script.c_str());
            } else {
                RunScript(std::string_view(c.script));
            }
            EXPECT_EQ(output, c.expected)
                << (terminated ? "terminated text, " : "sized text, ") << "case " << &c - cases.data();
            EXPECT_FALSE(unterminated);
        }
    }
    SetOutputSink(nullptr, nullptr);
}

}  // namespace
}  // namespace fennimarch
