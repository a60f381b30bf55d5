// What a run shows: the end marker, error texts with their line and token,
// and texts handed over whole whatever their length.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";

// A text of `length` bytes that is easy to tell apart when cut or shifted.
std::string Digits(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

std::vector<GoldenCase> Cases() {
    const std::string longText = Digits(12345);
    return {
        {"empty_script_gives_only_the_end_marker", {""}, kEnd},
        {"blanks_and_comments_give_only_the_end_marker", {"  \t\n\n// a comment\n\t// another\n  "}, kEnd},
        {"printed_text_then_end_marker", {"print(\"hi\");"}, Str("hi") + kEnd},
        // The printed line is handed over as literal text, never as a format.
        {"percent_signs_reach_the_output_unaltered", {"print(\"100% %s %d %n %%\");"}, Str("100% %s %d %n %%") + kEnd},
        {"percent_signs_in_a_quoted_token_unaltered", {"1 \"%s%n\";"}, ErrorLine(1, "\"%s%n\"", "parse error"), 1},
        // The read of y is reduced only once ")" has been read; the message
        // brings its own line break and the call goes on with 0.
        {"undefined_argument_quotes_the_token_read_after_it",
         {"x = 1;\nprint(y);"},
         ErrorLine(2, ")", kUndefined) + Num("0") + kEnd},
        // The scanner meets the end of the text before the parser misses the
        // ";", so the end marker comes first and the error has no line break.
        {"missing_final_semicolon_end_marker_first", {"x = 1"}, kEnd + ErrorLine(1, "", "parse error"), 1},
        {"missing_final_semicolon_after_the_assignment_ran",
         {"print(1);\nx = 5", "print(x);"},
         Num("1") + kEnd + ErrorLine(2, "", "parse error") + Num("5") + kEnd,
         1},
        // An error in the middle ends the run: no end marker, nothing after it runs.
        {"error_in_the_middle_has_no_end_marker",
         {"print(1); ) print(2);"},
         Num("1") + ErrorLine(1, ")", "parse error, expecting `$'"),
         1},
        // Texts longer than any fixed buffer are printed and quoted whole.
        {"long_text_printed_whole", {"print(\"" + longText + "\");"}, Str(longText) + kEnd},
        {"long_literal_quoted_whole_in_a_syntax_error",
         {"1 \"" + longText + "\";"},
         ErrorLine(1, "\"" + longText + "\"", "parse error"),
         1},
        {"long_text_built_by_joining_printed_whole",
         {"s = \"0123456789\"; i = 11; while (i) { s = s + s; i = i - 1; } print(s);"},
         Str(Digits(10 << 11)) + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenOutput, Cases());

}  // namespace
}  // namespace fennimarch::testing
