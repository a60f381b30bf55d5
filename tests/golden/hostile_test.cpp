// Hostile scripts: nesting at and past the parser's stack limit, very large
// scripts, literals and comments, every byte value outside and inside
// strings, floods of output and long loops. Big inputs are made here, never
// stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "golden_case.h"
#include "runner_process.h"

namespace fennimarch::testing {
namespace {

const std::string kStackOverflow = "parser stack overflow";
const std::string kExpectingEnd = "parse error, expecting `$'";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

std::string GNumber(double n) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", n);
    return text;
}

// Compares outputs too big to show whole: reports the first difference.
void ExpectSameOutput(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    std::size_t from = at > 40 ? at - 40 : 0;
    ADD_FAILURE() << "outputs of " << actual.size() << " and " << expected.size() << " bytes differ at byte " << at
                  << "\n  actual:   " << Printable(actual.substr(from, 120))
                  << "\n  expected: " << Printable(expected.substr(from, 120));
}

// Identifiers in nested parentheses: 9995 pairs need 9999 stack entries,
// the most the parser has; one pair more needs the 10000th. The next run
// works as usual.
TEST(Hostile, NestedParenthesesAtTheStackLimit) {
    auto nested = [](int pairs) { return "x = 7; " + std::string(pairs, '(') + "x" + std::string(pairs, ')') + ";"; };
    ProcessResult fits = RunScripts({nested(9995), "print(x);"});
    EXPECT_EQ(Printable(fits.out), Printable(kEnd + Num("7") + kEnd));
    EXPECT_EQ(fits.exitCode, 0);

    ProcessResult overflows = RunScripts({nested(9996), "print(x);"});
    EXPECT_EQ(Printable(overflows.out), Printable(ErrorLine(1, ")", kStackOverflow) + Num("7") + kEnd));
    EXPECT_EQ(overflows.exitCode, 1);
}

// Each block takes two stack entries, '{' and its statement list, so the
// 10000th entry is the statement list of the 4999th '{', and the parse ends
// there; nothing after it is read.
TEST(Hostile, HundredThousandNestedBlocks) {
    const std::string blocks = std::string(100000, '{') + "print(1);" + std::string(100000, '}');
    ProcessResult r = RunScripts({blocks, "print(2);"});
    EXPECT_EQ(Printable(r.out), Printable(ErrorLine(1, "{", kStackOverflow) + Num("2") + kEnd));
    EXPECT_EQ(r.exitCode, 1);
}

// Every construct that deepens the stacks, 100000 deep: the parse ends at
// the 10000th entry, quoting the token read last, and the next run works.
// Entries per level: one for '!', two for "x =" (ID, '='), two for "a <"
// (the operand and '<'), five for "if (1)" (IF, '(', the condition, ')',
// @3) and six for "while (0)" (WHILE, @1, '(', the condition, ')', @2),
// after the two entries of the start and the statement list.
TEST(Hostile, EveryKindOfNestingPastTheStackLimit) {
    struct Case {
        std::string piece;
        std::string end;
        std::string token;
    };
    const std::vector<Case> cases = {
        {"!", "1;", "!"},               // the 9998th '!'
        {"x = ", "1;", "="},            // the 4999th '='
        {"a < ", "1;", "<"},            // the 4999th '<'
        {"if (1) ", "print(1);", "1"},  // the condition of the 2000th if
        {"while (0) ", ";", "while"},   // @1 of the 1667th while
        {"{ ", "}", "{"},               // the statement list of the 4999th block
    };
    for (const Case& c : cases) {
        ProcessResult r = RunScripts({"a = 2; " + Repeat(c.piece, 100000) + c.end, "print(a);"});
        EXPECT_EQ(Printable(r.out), Printable(ErrorLine(1, c.token, kStackOverflow) + Num("2") + kEnd)) << c.piece;
        EXPECT_EQ(r.exitCode, 1) << c.piece;
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENNIMARCH_TESTS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FENNIMARCH_TESTS_UNDER_ASAN)
// The sanitized runner is about ten times slower: a quarter of the size
// still shows whatever a sanitizer would find.
constexpr std::size_t kLargeScriptBytes = std::size_t{50} << 18;
#else
constexpr std::size_t kLargeScriptBytes = std::size_t{50} << 20;
#endif

// A long statement list does not deepen the stacks.
TEST(Hostile, FiftyMegabyteScriptOfStatements) {
    const std::string line = "i = i + 1;\r\n";
    const std::size_t lines = kLargeScriptBytes / line.size();
    // The count less its millions, printed exactly by "%g".
    const std::size_t millions = lines / 1000000 * 1000000;
    const std::string script =
        "i = 0;\r\n" + Repeat(line, lines) + "print(i - " + std::to_string(millions) + ");\r\nprint(z);\r\n";
    ASSERT_GE(script.size(), kLargeScriptBytes);
    ProcessResult r = RunScripts({script});
    EXPECT_EQ(Printable(r.out),
              Printable(Num(std::to_string(lines - millions)) +
                        ErrorLine(static_cast<int>(lines) + 3, ")", "use undefined varible\r\n") + Num("0") + kEnd));
    EXPECT_EQ(r.exitCode, 0);
}

// Every byte but the quote, 10 MiB of them; the literal must arrive whole,
// which comparing it with a text of the same length built by doubling shows.
TEST(Hostile, TenMegabyteStringLiteral) {
    // 160 bytes, doubled 16 times: 10 MiB.
    const std::string piece = Repeat("abc\r\n{}();=//\t\\x", 10);
    const std::string bytes = Repeat(piece, 65536);
    ASSERT_EQ(bytes.size(), std::size_t{10} << 20);
    const std::string script = "s = \"" + bytes +
                               "\";\r\n"
                               "t = \"" +
                               piece +
                               "\"; n = 0; while (n < 16) { t = t + t; n = n + 1; }\r\n"
                               "print(s == t); print(s == t + \"a\"); print(s + \"x\" == t + \"x\");\r\n"
                               "print(q);\r\n";
    ProcessResult r = RunScripts({script});
    // The line ends inside the literal are not counted.
    EXPECT_EQ(Printable(r.out), Printable(Num("1") + Num("0") + Num("1") +
                                          ErrorLine(4, ")", "use undefined varible\r\n") + Num("0") + kEnd));
    EXPECT_EQ(r.exitCode, 0);
}

// A comment of 10 MiB without a line feed, holding quotes, braces and lone
// carriage returns, counts as one line.
TEST(Hostile, TenMegabyteComment) {
    const std::string piece = "\"{ print(9); \r while (1) ; /* \\ ";
    const std::string comment = Repeat(piece, (std::size_t{10} << 20) / piece.size() + 1);
    const std::string script = "print(1);\r\n//" + comment + "\r\nprint(2);\r\nprint(q);\r\n// " + comment;
    ProcessResult r = RunScripts({script});
    EXPECT_EQ(Printable(r.out),
              Printable(Num("1") + Num("2") + ErrorLine(4, ")", "use undefined varible\r\n") + Num("0") + kEnd));
    EXPECT_EQ(r.exitCode, 0);
}

// Each byte value 1 to 255 on its own between two statements, one run
// each, in one process, the bytes handed over unchanged. What each does
// follows from the scanner's rules and the grammar.
TEST(Hostile, EveryByteOutsideStrings) {
    std::vector<std::string> scripts;
    std::string expected;
    for (int value = 1; value <= 255; ++value) {
        const char b = static_cast<char>(value);
        const std::string byte(1, b);
        scripts.push_back("print(1); " + byte + " print(2);");
        expected += Num("1");
        if (b == ' ' || b == '\t' || b == ';' || b == '!') {
            // White space; an empty statement; a not in front of print(2).
            expected += Num("2") + kEnd;
        } else if (b == '\n') {
            // A stray line feed is echoed and not counted.
            expected += "\n" + Num("2") + kEnd;
        } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_') {
            // An identifier, read as an undefined variable, and then no ';'.
            expected += ErrorLine(1, "print", "use undefined varible\r\n") + ErrorLine(1, "print", "parse error");
        } else if (b >= '0' && b <= '9') {
            expected += ErrorLine(1, "print", "parse error");
        } else if (b == '{') {
            // An open block at the end of the text.
            expected += Num("2") + kEnd + ErrorLine(1, "", "parse error");
        } else if (b == '(') {
            // print(2) runs inside the parentheses; the ';' does not fit.
            expected += Num("2") + ErrorLine(1, ";", "parse error");
        } else {
            // Starts no statement: an operator, '}', ',', a lone '&', '|',
            // quote or carriage return, every other control byte and
            // every byte from 0x7F up.
            expected += ErrorLine(1, byte, kExpectingEnd);
        }
    }
    std::vector<std::string> options = {"--raw"};
    ProcessResult r = RunScripts(scripts, options);
    ExpectSameOutput(r.out, expected);
    EXPECT_EQ(r.exitCode, 1);
}

// Inside a string literal every byte but the quote is kept as it is, and
// so is every byte inside a comment.
TEST(Hostile, EveryByteInsideStringsAndComments) {
    std::string script;
    std::string expected;
    std::string all;
    for (int value = 1; value <= 255; ++value) {
        const char b = static_cast<char>(value);
        if (b == '"') continue;
        script += "print(\"<" + std::string(1, b) + ">\");";
        expected += Str("<" + std::string(1, b) + ">");
        all += b;
    }
    script += "print(\"" + all + "\");";
    expected += Str(all);
    std::string comment;
    for (int value = 1; value <= 255; ++value)
        if (value != '\n') comment += static_cast<char>(value);
    // The comment ends at the line feed and counts one line; then a line
    // end of the script itself.
    script += "//" + comment + "\n\r\nprint(u);";
    expected += ErrorLine(3, ")", "use undefined varible\r\n") + Num("0") + kEnd;
    ProcessResult r = RunScripts({script}, {"--raw"});
    ExpectSameOutput(r.out, expected);
    EXPECT_EQ(r.exitCode, 0);
}

// The runner takes no text holding a NUL byte, inside a string or out, and
// runs none of its files then; how the engine itself ends a text at its
// first NUL is a unit test of the engine.
TEST(Hostile, RunnerRefusesNulBytes) {
    struct Case {
        std::string script;
        std::size_t offset;
    };
    const std::vector<Case> cases = {
        {std::string("print(1);\0print(2);", 19), 9},
        {std::string("print(\"a\0b\");", 13), 8},
        {std::string("// \0\r\n", 6), 3},
    };
    const std::string good = WriteTempFile("print(1);");
    for (const Case& c : cases) {
        const std::string file = WriteTempFile(c.script);
        ProcessResult r = RunRunner({good, file});
        EXPECT_EQ(r.exitCode, 2) << Printable(c.script);
        EXPECT_EQ(r.out, "") << Printable(c.script);
        EXPECT_EQ(r.err, "fennimarch: " + file + ": holds a NUL byte at offset " + std::to_string(c.offset) + "\n");
    }
}

// The scanner looks for the closing quote up to the end of the text, then
// takes the quote alone as a bad token: the parse ends there.
TEST(Hostile, UnterminatedStringAtTheEndOfALargeText) {
    const std::size_t lines = 200000;
    const std::string script = "i = 0;\r\n" + Repeat("i = i + 1;\r\n", lines) + "print(i);\r\ns = \"" +
                               Repeat("never closed; print(9);\r\n", 200000);
    ProcessResult r = RunScripts({script, "print(i + 1);"});
    EXPECT_EQ(Printable(r.out),
              Printable(Num(GNumber(lines)) + ErrorLine(static_cast<int>(lines) + 3, "\"", "parse error") +
                        Num(GNumber(lines + 1)) + kEnd));
    EXPECT_EQ(r.exitCode, 1);
}

// A million lines of output, complete and in order.
TEST(Hostile, MillionPrintedLines) {
    ProcessResult r = RunScripts({"i = 0; while (i < 1000000) { i = i + 1; print(i); }"});
    std::string expected;
    expected.reserve(14000000);
    for (int i = 1; i <= 1000000; ++i) expected += Num(GNumber(i));
    expected += kEnd;
    ExpectSameOutput(r.out, expected);
    EXPECT_EQ(r.exitCode, 0);
}

// A million passes, in loops of every body shape that repeats cleanly.
TEST(Hostile, MillionPassLoops) {
    ProcessResult r = RunScripts({
        "i = 0; while (i < 1000000) i = i + 1; print(i);",
        "i = 0; n = 0; while (i < 1000000) { i = i + 1; if (i == 500000) continue; n = n + 2; } print(n);",
        "i = 0; while (1) if (i == 1000000) break; else i = i + 1; print(i);",
        "i = 0; k = 0; while (i < 1000) { i = i + 1; j = 0; while (j < 1000) { j = j + 1; k = k + 1; } } print(k);",
    });
    EXPECT_EQ(Printable(r.out),
              Printable(Num("1e+06") + kEnd + Num("2e+06") + kEnd + Num("1e+06") + kEnd + Num("1e+06") + kEnd));
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace fennimarch::testing
