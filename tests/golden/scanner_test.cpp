// Tokens as a script sees them: keywords against names, two-character
// operators, number and text literals, bytes that start no token, line ends,
// comments and the line counter that error texts quote.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";
const std::string kExpectEnd = "parse error, expecting `$'";
const std::string kExpectCloseOrComma = "parse error, expecting `')'' or `',''";
const std::vector<std::string> kRaw = {"--raw"};

std::vector<GoldenCase> Cases() {
    std::vector<GoldenCase> cases = {
        // Keywords only as whole lower-case words; print only as the exact name.
        {"keywords_and_builtin_names_need_the_exact_word",
         {"ifx = 1; whilex = 2; If = 3; WHILE = 4; breakcontinue = 5; if2 = 6; Print = 7; printx = 8; _a1_ = 9;\n"
          "print(ifx + whilex + If + WHILE + breakcontinue + if2 + Print + printx + _a1_);"},
         Num("45") + kEnd},
        {"keywords_directly_before_a_parenthesis", {"while(0)print(1);if(1)print(2);else print(3);"}, Num("2") + kEnd},

        // Two-character operators are never split: x---2 is (x--) - 2.
        {"decrement_taken_before_minus", {"x = 5; y = x---2; print(x); print(y);"}, Num("4") + Num("3") + kEnd},
        {"decrement_between_two_names", {"a = 3; b = 1; a--b;"}, ErrorLine(1, "b", "parse error"), 1},
        {"not_equal_then_assign", {"print(1 !== 1);"}, ErrorLine(1, "=", "parse error"), 1},
        {"equal_then_assign", {"print(1 === 1);"}, ErrorLine(1, "=", "parse error"), 1},
        {"assign_then_not", {"x =!0; print(x);"}, Num("1") + kEnd},
        {"single_ampersand_is_a_bad_byte", {"print(1 & 1);"}, ErrorLine(1, "&", kExpectCloseOrComma), 1},
        {"three_ampersands_are_and_then_a_bad_byte", {"x = 1 &&& 1;"}, ErrorLine(1, "&", "parse error"), 1},
        {"single_bar_is_a_bad_byte",
         {"print(0 || 1); print(1 | 1);"},
         Num("1") + ErrorLine(1, "|", kExpectCloseOrComma),
         1},

        // Numbers: digits with at most one fraction; no sign, exponent or hex form.
        {"second_point_ends_the_number",
         {"x = 1.5.3;", "print(x);"},
         ErrorLine(1, ".", "parse error") + Num("1.5") + kEnd,
         1},
        {"point_without_digits_after_it",
         {"x = 1. ;", "print(x);"},
         ErrorLine(1, ".", "parse error") + Num("1") + kEnd,
         1},
        {"point_without_digits_before_it", {"x = .5;"}, ErrorLine(1, ".", "parse error"), 1},
        {"exponent_is_a_name", {"x = 1e5;", "print(x);"}, ErrorLine(1, "e5", "parse error") + Num("1") + kEnd, 1},
        {"hex_prefix_is_zero_and_a_name", {"print(0x10);"}, ErrorLine(1, "x10", kExpectCloseOrComma), 1},
        {"leading_zeros_and_fractions",
         {"print(007); print(0.1); print(2.50); print(0.00001);"},
         Num("7") + Num("0.1") + Num("2.5") + Num("1e-05") + kEnd},
        {"largest_float_literal_and_forty_digits",
         {"print(340282346638528859811704183484516925440);\n"
          "print(1234567890123456789012345678901234567890);"},
         Num("3.40282e+38") + Num("inf") + kEnd},

        // Texts: bytes taken literally up to the next double quote.
        {"line_end_inside_a_text_is_kept_and_not_counted",
         {"s = \"a\nb\";\nprint(s); print(y);"},
         Str("a\r\nb") + ErrorLine(2, ")", kUndefined) + Num("0") + kEnd},
        {"backslash_is_an_ordinary_byte", {"s = \"a\\\"; print(s);"}, Str("a\\") + kEnd},
        {"backslash_does_not_protect_a_quote", {"print(\"a\\\"b\");"}, ErrorLine(1, "b", kExpectCloseOrComma), 1},
        {"empty_text", {"s = \"\"; print(s); print(s == \"\");"}, Str("") + Num("1") + kEnd},
        {"unterminated_text_at_the_end_is_a_bad_quote",
         {"print(1); \"abc"},
         Num("1") + ErrorLine(1, "\"", kExpectEnd),
         1},
        {"unterminated_text_inside_a_call", {"print(\"a\nb);"}, ErrorLine(1, "\"", kExpectCloseOrComma), 1},
        {"high_and_control_bytes_kept_in_texts_and_skipped_in_comments",
         {"print(\"\xC3\xA9\xFF\x01\"); // \xFE\x80\x7F\nprint(1);"},
         Str("\xC3\xA9\xFF\x01") + Num("1") + kEnd},

        // A carriage return counts only together with its line feed.
        {"lone_carriage_return_is_a_bad_byte", {"x = 1;\ry = 2;"}, ErrorLine(1, "\r", kExpectEnd), 1, kRaw},
        {"lone_carriage_return_inside_an_expression", {"x = 1 +\r 2;"}, ErrorLine(1, "\r", "parse error"), 1, kRaw},
        {"carriage_return_before_a_line_end",
         {"print(1);\r\r\nprint(2);"},
         Num("1") + ErrorLine(1, "\r", kExpectEnd),
         1,
         kRaw},
        // A line feed without its carriage return is echoed where it is
        // scanned, between the lines around it, and is not counted.
        {"stray_line_feeds_echoed_and_not_counted",
         {"print(1);\nprint(2);\n\nprint(y);"},
         Num("1") + "\n" + Num("2") + "\n\n" + ErrorLine(1, ")", kUndefined) + Num("0") + kEnd,
         0,
         kRaw},
        {"stray_line_feed_echoed_on_every_loop_pass",
         {"i = 2; while (i) {\n i = i - 1; print(i); }"},
         "\n" + Num("1") + "\n" + Num("0") + "\n" + kEnd,
         0,
         kRaw},
        {"counted_line_ends", {"\r\n\r\nprint(y);"}, ErrorLine(3, ")", kUndefined) + Num("0") + kEnd, 0, kRaw},

        // Every comment counts one line, whatever closes it.
        {"each_comment_counts_one_line",
         {"// one\n/// two\nprint(y);"},
         ErrorLine(3, ")", kUndefined) + Num("0") + kEnd},
        {"comment_closed_by_a_stray_line_feed_counts",
         {"// c\nprint(y);"},
         ErrorLine(2, ")", kUndefined) + Num("0") + kEnd,
         0,
         kRaw},
        {"comment_at_the_end_of_the_text_counts", {"x = 1 // no line end"}, kEnd + ErrorLine(2, "", "parse error"), 1},
        {"comment_ending_a_script_gives_one_end_marker", {"print(1); // c"}, Num("1") + kEnd},
        {"slash_space_slash_is_two_divisions", {"x = 4 / / 2;"}, ErrorLine(1, "/", "parse error"), 1},
        {"slash_star_is_no_comment", {"x = 4 /* 2 */;"}, ErrorLine(1, "*", "parse error"), 1},
        // A loop scans its comment again on every pass, the failing one included.
        {"comment_in_a_loop_counted_on_every_pass",
         {"x = 2;\nwhile (x) { // c\n x = x - 1; }\nprint(y);"},
         ErrorLine(6, ")", kUndefined) + Num("0") + kEnd},
    };

    // Bytes that start no token are tokens of one byte each, quoted alone.
    const std::vector<std::pair<std::string, std::string>> badBytes = {
        {"byte_80", "\x80"}, {"byte_ff", "\xFF"}, {"two_byte_character", "\xC3\xA9"},
        {"byte_7f", "\x7F"}, {"byte_01", "\x01"}, {"hash", "#"},
        {"dollar", "$"},     {"backslash", "\\"},
    };
    for (const auto& [name, bytes] : badBytes) {
        cases.push_back(
            {"bad_byte_" + name, {"x = 1;\n" + bytes + " y = 2;"}, ErrorLine(2, bytes.substr(0, 1), kExpectEnd), 1});
    }
    return cases;
}

FENNIMARCH_GOLDEN_SUITE(GoldenScanner, Cases());

}  // namespace
}  // namespace fennimarch::testing
