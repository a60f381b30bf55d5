// When the interactive runner takes typed text as complete.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fennimarch.hpp"
#include "input_completeness.h"

namespace {

// The state after feeding `text` line by line, as the session does.
InputState ClassifyLineByLine(std::string_view text, InputCompleteness& completeness) {
    InputState state = InputState::Empty;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        state = completeness.Add(text.substr(start, end - start));
        start = end;
    }
    return completeness.State() == state ? state : InputState::Empty;
}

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
        {"while (x)\nx = x - 1;\n", InputState::Complete},
        {"print(1\n", InputState::Incomplete},
        {"print((1);\n", InputState::Incomplete},
        {"print(1));\n", InputState::Complete},  // can never balance: run it, see the error
        {"}\n", InputState::Complete},
        {"print(\"a;\n", InputState::Incomplete},  // an open text literal
        {"print(\"a;\nb\");\n", InputState::Complete},
        {"print(\"a\n\n//\n{\n", InputState::Incomplete},  // all of it text
        {"print(\"}\");\n", InputState::Complete},         // braces in a literal do not count
        {"print(\"(\");\n", InputState::Complete},
        {"// \"\nx = 1;\n", InputState::Complete},  // a quote in a comment opens nothing
        {"{ // }\n", InputState::Incomplete},
        {";\n", InputState::Complete},
        {"x = 1;;\n", InputState::Complete},
        // An if at the end may still take an else.
        {"if (x) print(1);\n", InputState::OpenToElse},
        {"if (x) {\nprint(1);\n}\n", InputState::OpenToElse},
        {"if (x) print(1);\nelse\n", InputState::Incomplete},
        {"if (x) print(1);\nelse print(2);\n", InputState::Complete},
        {"if (x) {\n} else {\n}\n", InputState::Complete},
        {"if (x) {\n}\nelse {\n}\n", InputState::Complete},
        {"if (x) print(1);\ny = 2;\n", InputState::Complete},
        {"if (x) ;\n", InputState::OpenToElse},
        {"while (x) if (y) z = 1;\n", InputState::OpenToElse},
        {"while (x) if (y) z = 1; else z = 2;\n", InputState::Complete},
        {"if (a) x = 1; else if (b) y = 1;\n", InputState::OpenToElse},
        {"if (a) if (b) x = 1; else y = 1;\n", InputState::OpenToElse},  // the else took the inner if
        {"if (a) if (b) x = 1; else y = 1; else z = 1;\n", InputState::Complete},
        {"if (a) while (b) x = 1; else y = 1;\n", InputState::Complete},
        {"{ if (x) y = 1; }\n", InputState::Complete},
        {"if (x) { if (y) z = 1; }\n", InputState::OpenToElse},
        {"if (print(\"if\")) y = 1;\n", InputState::OpenToElse},
        {"if (x)\n", InputState::Incomplete},
        {"if (x) {\n", InputState::Incomplete},
        // Certain syntax errors run at once, for the engine to report.
        {"else x = 1;\n", InputState::Complete},
        {"x = 1; else\n", InputState::Complete},
        {"while (x) y; else\n", InputState::Complete},
        {"if x = 1;\n", InputState::Complete},
        {"while {\n", InputState::Complete},
        {"{ if (x) }\n", InputState::Complete},
        {"{ print(1; }\n", InputState::Complete},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyInput(c.text), c.state) << '"' << c.text << '"';
        InputCompleteness completeness;
        EXPECT_EQ(ClassifyLineByLine(c.text, completeness), c.state) << "line by line: \"" << c.text << '"';
    }
}

TEST(InputCompleteness, EachTokenIsScannedOnce) {
    // An open block pasted line by line: the tokens scanned are the
    // input's tokens, not the input's tokens for every line again.
    for (int lines : {10, 1000, 20000}) {
        std::string block = "{\n";
        for (int i = 0; i < lines; ++i) block += "x = x + 1; // more\n";
        block += "}\n";
        InputCompleteness completeness;
        EXPECT_EQ(ClassifyLineByLine(block, completeness), InputState::Complete);
        EXPECT_EQ(completeness.TokensScanned(), fennimarch::Tokenize(block).size()) << lines;
    }
    // The lines after the one that opens a text literal cost no tokens up
    // to its closing quote.
    const std::string firstLine = "print(\"( { ; x = 1;\n";
    std::string text = firstLine;
    for (int i = 0; i < 1000; ++i) text += "( { ; x = 1;\n";
    text += "\");\n";
    InputCompleteness completeness;
    EXPECT_EQ(ClassifyLineByLine(text, completeness), InputState::Complete);
    EXPECT_EQ(completeness.TokensScanned(), fennimarch::Tokenize(firstLine).size() + 2);
}

TEST(InputCompleteness, CompleteLengthIsTheLongestCompleteBeginning) {
    struct Case {
        const char* text;
        const char* complete;
    };
    const Case cases[] = {
        {"x = 1; while (x) {\n", "x = 1;"},          {"x = 1;\nif (x) print(x);\nelse\n", "x = 1;\nif (x) print(x);"},
        {"{ y = 2; } print(\"open\n", "{ y = 2; }"}, {"print(1\n", ""},
        {"x = 1; y = 2;\n", "x = 1; y = 2;"},
    };
    for (const Case& c : cases) {
        InputCompleteness completeness;
        ClassifyLineByLine(c.text, completeness);
        EXPECT_EQ(std::string(c.text).substr(0, completeness.CompleteLength()), c.complete) << c.text;
    }
}

}  // namespace
