// The scanner seen directly: token kinds, token texts, values, line counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins.h"
#include "engine_state.h"
#include "fennimarch.hpp"
#include "scanner.h"

namespace fennimarch {
namespace {

// Capture takes no context, so this global carries what the engine writes over to the tests. SetUp
// empties it, and a test can then compare it whole.
std::string captured;
void Capture(void*, const char* text, std::size_t length) { captured.append(text, length); }

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        SetOutputSink(Capture, nullptr);
        // The scanner returns INFUNC for a registered name and ID for other names. Without this
        // call the print case would get ID.
        RegisterFunction("print", Print);
    }
    void TearDown() override { SetOutputSink(nullptr, nullptr); }

    // Every token of `text` up to the end of input, with its text.
    static std::vector<std::pair<std::int32_t, std::string>> Tokens(const std::string& text) {
        // Hands back the tokens in reading order, without the end of input itself. The line
        // counter is put to 1 before the first token is read, so a caller can check it as an
        // absolute number afterwards.
        ScanText(text);
        Engine.lineCounter = 1;
        std::vector<std::pair<std::int32_t, std::string>> tokens;
        for (std::int32_t code = NextToken(); code != END_OF_INPUT; code = NextToken()) {
            // The text is copied at once, because CurrentTokenText changes with the next
            // NextToken.
            tokens.emplace_back(code, std::string(CurrentTokenText()));
        }
        return tokens;
    }
};

using Expected = std::vector<std::pair<std::int32_t, std::string>>;

TEST_F(ScannerTest, LongestMatchAndRuleOrder) {
    struct Case {
        std::string text;
        Expected tokens;
    };
    // The longest match wins from the left: "x---y" gives "--" and then "-", and "===" gives "=="
    // and then "=". A backslash does not protect a quote, so the string in the case with b ends at
    // the second quote and b is read as a name. Input that fits no rule comes out as ERROR_TOKEN
    // one byte at a time, which is why the two bytes of C3 A9 are two tokens.
    const std::vector<Case> cases = {
        {"if", {{IF, "if"}}},
        {"ifx whilex breakcontinue if2", {{ID, "ifx"}, {ID, "whilex"}, {ID, "breakcontinue"}, {ID, "if2"}}},
        {"If WHILE", {{ID, "If"}, {ID, "WHILE"}}},
        {"while(", {{WHILE, "while"}, {'(', "("}}},
        {"print printx Print", {{INFUNC, "print"}, {ID, "printx"}, {ID, "Print"}}},
        {"--x", {{SELFMINUS, "--"}, {ID, "x"}}},
        {"a--b", {{ID, "a"}, {SELFMINUS, "--"}, {ID, "b"}}},
        {"x---y", {{ID, "x"}, {SELFMINUS, "--"}, {'-', "-"}, {ID, "y"}}},
        {"!= !== === =!",
         {{NOTEQUAL, "!="}, {NOTEQUAL, "!="}, {'=', "="}, {EQUAL, "=="}, {'=', "="}, {'=', "="}, {LogicalNOT, "!"}}},
        {"& | &&& ||",
         {{ERROR_TOKEN, "&"}, {ERROR_TOKEN, "|"}, {LogicalAND, "&&"}, {ERROR_TOKEN, "&"}, {LogicalOR, "||"}}},
        {"1.5.3", {{NUMBER, "1.5"}, {ERROR_TOKEN, "."}, {NUMBER, "3"}}},
        {"1. .5", {{NUMBER, "1"}, {ERROR_TOKEN, "."}, {ERROR_TOKEN, "."}, {NUMBER, "5"}}},
        {"1e5 0x10 -1 007",
         {{NUMBER, "1"}, {ID, "e5"}, {NUMBER, "0"}, {ID, "x10"}, {'-', "-"}, {NUMBER, "1"}, {NUMBER, "007"}}},
        {"///x\r\n/ /", {{'/', "/"}, {'/', "/"}}},
        {"/*", {{'/', "/"}, {'*', "*"}}},
        {"\"a\\\"b\"", {{STRING, "\"a\\\""}, {ID, "b"}, {ERROR_TOKEN, "\""}}},
        {"\"abc", {{ERROR_TOKEN, "\""}, {ID, "abc"}}},
        {"\"\"", {{STRING, "\"\""}}},
        {"\r\r\n\r", {{ERROR_TOKEN, "\r"}, {ERROR_TOKEN, "\r"}}},
        {"\xC3\xA9 # $ ~ \x7F \x01",
         {{ERROR_TOKEN, "\xC3"},
          {ERROR_TOKEN, "\xA9"},
          {ERROR_TOKEN, "#"},
          {ERROR_TOKEN, "$"},
          {ERROR_TOKEN, "~"},
          {ERROR_TOKEN, "\x7F"},
          {ERROR_TOKEN, "\x01"}}},
        {";{}=,()+-*/><",
         {{';', ";"},
          {'{', "{"},
          {'}', "}"},
          {'=', "="},
          {',', ","},
          {'(', "("},
          {')', ")"},
          {'+', "+"},
          {'-', "-"},
          {'*', "*"},
          {'/', "/"},
          {'>', ">"},
          {'<', "<"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
    }
}

TEST_F(ScannerTest, EndOfInputReportsOnceAndLeavesTokenTextEmpty) {
    ScanText("x");
    EXPECT_EQ(NextToken(), ID);
    // Reading the last real token writes nothing; the end line goes to the sink when NextToken
    // returns END_OF_INPUT.
    EXPECT_EQ(captured, "");
    EXPECT_EQ(NextToken(), END_OF_INPUT);
    EXPECT_EQ(CurrentTokenText(), "");
    EXPECT_EQ(captured, "<Fennimarch>End\r\n");
}

TEST_F(ScannerTest, LineCounting) {
    struct Case {
        std::string text;
        int lines;  // line counter at the end of input, starting from 1
    };
    // In "\r\r\n" the first carriage return is an error token and the remaining pair counts, so 1
    // becomes 2.
    const std::vector<Case> cases = {
        {"", 1},
        {"\r\n\r\n", 3},
        {"\n", 1},                  // a stray line feed is not counted
        {"// comment", 2},          // a comment ending the text still counts
        {"// one\n// two\r\n", 3},  // each comment counts once, whatever ends it
        {"\"a\r\nb\" x", 1},        // line ends inside a string are not counted
        {"\r\r\n", 2},
    };
    for (const Case& c : cases) {
        // Called only to move the line counter; the tokens are dropped.
        Tokens(c.text);
        EXPECT_EQ(Engine.lineCounter, c.lines) << "text: " << c.text;
    }
}

TEST_F(ScannerTest, TokenValues) {
    ScanText("while abc \"q\r\nr\" 0.1 1234567890123456789012345678901234567890");
    ASSERT_EQ(NextToken(), WHILE);
    EXPECT_EQ(TokenValue().position, 0u);
    ASSERT_EQ(NextToken(), ID);
    EXPECT_EQ(SymbolAt(TokenValue().symbol).name, "abc");
    ASSERT_EQ(NextToken(), STRING);
    // The span leaves out the quotes but keeps the line end inside them.
    EXPECT_EQ(ScanSpan(TokenValue().span.offset, TokenValue().span.length), "q\r\nr");
    ASSERT_EQ(NextToken(), NUMBER);
    EXPECT_EQ(TokenValue().number, 0.1f);
    ASSERT_EQ(NextToken(), NUMBER);
    // Forty digits make about 1.2e39, above the largest float of about 3.4e38, so the value
    // becomes infinity.
    EXPECT_EQ(TokenValue().number, __builtin_huge_valf());
    // Tokens without a value leave the last one in place.
    ScanText(";");
    ASSERT_EQ(NextToken(), ';');
    EXPECT_EQ(TokenValue().number, __builtin_huge_valf());
}

TEST_F(ScannerTest, MovingBackRescansTheSameTokensAndKeepsTokenText) {
    ScanText("x; while (y) // c\r\n z;");
    NextToken();
    NextToken();
    ASSERT_EQ(NextToken(), WHILE);
    // The position that came with WHILE is what SetScanPosition takes to go back to the loop.
    std::uint32_t loop = TokenValue().position;
    for (int code : {int{'('}, int{ID}, int{')'}, int{ID}, int{';'}}) ASSERT_EQ(NextToken(), code);
    int lines = Engine.lineCounter;
    SetScanPosition(loop);
    // Moving back reads nothing, so the text is still that of the last token read.
    EXPECT_EQ(CurrentTokenText(), ";");
    ASSERT_EQ(NextToken(), WHILE);
    EXPECT_EQ(TokenValue().position, loop);
    for (int code : {int{'('}, int{ID}, int{')'}, int{ID}}) ASSERT_EQ(NextToken(), code);
    EXPECT_EQ(CurrentTokenText(), "z");
    // SetScanPosition does not turn the counter back, so code that repeats a loop must restore it
    // if it needs the true line.
    EXPECT_EQ(Engine.lineCounter, lines + 1);  // the comment counts again
}

TEST_F(ScannerTest, PeekHasNoEffect) {
    ScanText(" \r\n// c\r\n\"s\"");
    // Set by hand, since the engine's counter outlives a test. NextToken would raise it over the
    // line end and the comment ahead of the string.
    Engine.lineCounter = 1;
    EXPECT_EQ(PeekToken(), STRING);
    EXPECT_EQ(Engine.lineCounter, 1);
    EXPECT_EQ(CurrentTokenText(), "");
    ScanText("");
    EXPECT_EQ(PeekToken(), END_OF_INPUT);
    // Peeking at the end does not write the end line, unlike NextToken.
    EXPECT_EQ(captured, "");
}

}  // namespace
}  // namespace fennimarch
