// Tokenize: kinds and byte ranges by the scanner's rules, without a run and
// without touching the engine's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fuzz/script_generator.h"
#include "engine_state.h"
#include "fennimarch.hpp"
#include "scanner.h"

namespace fennimarch {
namespace {

using Kind = TokenKind;
using Expected = std::vector<std::pair<Kind, std::string>>;

// Cuts the bytes of each span back out of the text, so a wrong start or length shows up as a wrong
// string beside its kind. A start beyond the end of the text makes substr throw.
Expected Pieces(const std::string& text) {
    Expected pieces;
    for (const TokenSpan& token : Tokenize(text))
        pieces.emplace_back(token.kind, text.substr(token.start, token.length));
    return pieces;
}

// The rows fix where one token ends and the next begins. A number takes one point and no exponent,
// so "1.5.3" splits into 1.5, an unknown point and 3, and "1e5" into 1 and the name e5. Operators
// take the longest match from the left: "---" is "--" and then "-". Keywords are case-sensitive,
// and a built-in name counts only as a whole word.
TEST(TokenizerTest, KindsAndRanges) {
    struct Case {
        std::string text;
        Expected pieces;
    };
    const std::vector<Case> cases = {
        {"if else while break continue If",
         {{Kind::Keyword, "if"},
          {Kind::Keyword, "else"},
          {Kind::Keyword, "while"},
          {Kind::Keyword, "break"},
          {Kind::Keyword, "continue"},
          {Kind::Name, "If"}}},
        {"print(sin, cos) printx",
         {{Kind::BuiltinName, "print"},
          {Kind::Operator, "("},
          {Kind::BuiltinName, "sin"},
          {Kind::Operator, ","},
          {Kind::BuiltinName, "cos"},
          {Kind::Operator, ")"},
          {Kind::Name, "printx"}}},
        {"1.5.3 007 1e5",
         {{Kind::Number, "1.5"},
          {Kind::Unknown, "."},
          {Kind::Number, "3"},
          {Kind::Number, "007"},
          {Kind::Number, "1"},
          {Kind::Name, "e5"}}},
        {"x---y != !",
         {{Kind::Name, "x"},
          {Kind::Operator, "--"},
          {Kind::Operator, "-"},
          {Kind::Name, "y"},
          {Kind::Operator, "!="},
          {Kind::Operator, "!"}}},
        // A literal may hold line ends; a quote without a partner is unknown.
        {"\"a\r\nb\" \"open", {{Kind::Text, "\"a\r\nb\""}, {Kind::Unknown, "\""}, {Kind::Name, "open"}}},
        {"x; // note \"quoted\"\r\ny // last",
         {{Kind::Name, "x"},
          {Kind::Operator, ";"},
          {Kind::Comment, "// note \"quoted\"\r\n"},
          {Kind::Name, "y"},
          {Kind::Comment, "// last"}}},
        // Outside literals every byte of a multi-byte character is unknown.
        {"\xC3\xA9 \"\xC3\xA9\" & \r x",
         {{Kind::Unknown, "\xC3"},
          {Kind::Unknown, "\xA9"},
          {Kind::Text, "\"\xC3\xA9\""},
          {Kind::Unknown, "&"},
          {Kind::Unknown, "\r"},
          {Kind::Name, "x"}}},
        // A run reads up to the first NUL byte.
        {std::string("a\0b", 3), {{Kind::Name, "a"}}},
        {" \t\r\n\n", {}},
    };
    // Comparing whole vectors also catches a token too many or too few; blanks must leave no
    // piece, as in the last row.
    for (const Case& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
}

// Scans each text through the engine and through Tokenize and compares starts and lengths. Kinds
// are not compared here.
TEST(TokenizerTest, AgreesWithTheScannerOfARun) {
    // Generated scripts and a few hostile texts, scanned both ways.
    std::vector<std::string> texts = {"x = \"a\r\n\"b\"; //c\n\x80\x01 while(--y){}", "\"", "//", "1.", "a&&&b||c|"};
    for (std::uint64_t seed = 1; seed <= 30; ++seed) texts.push_back(fuzzing::ScriptGenerator(seed).Script());
    RegisterBuiltins();
    SetOutputSink(nullptr, nullptr);
    for (const std::string& text : texts) {
        std::vector<std::pair<std::size_t, std::size_t>> scanned;
        // NextToken reads on from the state in Engine.scanner, so the text has to be loaded first,
        // and each token's range copied before the next call replaces it.
        ScanText(text);
        while (NextToken() != END_OF_INPUT) scanned.emplace_back(Engine.scanner.tokenStart, Engine.scanner.tokenLength);
        std::vector<std::pair<std::size_t, std::size_t>> tokenized;
        for (const TokenSpan& token : Tokenize(text)) {
            // The run's scanner passes over comments without returning a token, so they are
            // dropped here; for the text "//" both lists are empty.
            if (token.kind != Kind::Comment) tokenized.emplace_back(token.start, token.length);
        }
        EXPECT_EQ(tokenized, scanned) << text;
    }
}

TEST(TokenizerTest, LeavesTheEngineAlone) {
    RegisterBuiltins();
    ScanText("keep = 1;");
    NextToken();
    // Both values are taken after "keep" has been read, so a difference below can only come from
    // Tokenize.
    const std::size_t symbols = Engine.variableTable.symbols.size();
    const std::uint32_t position = Engine.scanner.position;
    // These names differ from the one already scanned, so entering them in the variable table
    // would raise the symbol count.
    Tokenize("fresh_name another_name = 3; while (x) {}");
    EXPECT_EQ(Engine.variableTable.symbols.size(), symbols);
    EXPECT_EQ(Engine.scanner.position, position);
    EXPECT_EQ(CurrentTokenText(), "keep");
}

}  // namespace
}  // namespace fennimarch
