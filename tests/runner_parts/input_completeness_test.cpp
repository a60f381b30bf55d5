// When the interactive runner takes typed text as complete.
#include <gtest/gtest.h>

#include <string>

#include "input_completeness.h"

namespace {

TEST(InputCompleteness, Cases) {
    struct Case {
        const char* text;
        InputState state;
    };
    const Case cases[] = {
        {"", InputState::Empty},
        {"  \n\t\n", InputState::Empty},
        {"// just a note\n", InputState::Empty},
        {"x = 1;\n", InputState::Complete},
        {"x = 1\n", InputState::Incomplete},
        {"x = 1; // set x\n", InputState::Complete},
        {"x = 1 // no end yet ;\n", InputState::Incomplete},
        {"while (x) {\n", InputState::Incomplete},
        {"while (x) {\nx = x - 1;\n", InputState::Incomplete},
        {"while (x) {\nx = x - 1;\n}\n", InputState::Complete},
        {"if (x) { y = 1; } else\n", InputState::Incomplete},
        {"print(1\n", InputState::Incomplete},
        {"print((1);\n", InputState::Incomplete},
        {"print(1));\n", InputState::Complete},   // can never balance: run it, see the error
        {"}\n", InputState::Complete},
        {"print(\"a;\n", InputState::Incomplete},  // an open text literal
        {"print(\"a;\nb\");\n", InputState::Complete},
        {"print(\"}\");\n", InputState::Complete},  // braces in a literal do not count
        {"print(\"(\");\n", InputState::Complete},
        {"// \"\nx = 1;\n", InputState::Complete},  // a quote in a comment opens nothing
        {"{ // }\n", InputState::Incomplete},
        {";\n", InputState::Complete},
        {"x = 1;;\n", InputState::Complete},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyInput(c.text), c.state) << '"' << c.text << '"';
}

}  // namespace
