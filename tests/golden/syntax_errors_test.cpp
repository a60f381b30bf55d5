// Syntax errors: the message of every place where one can be found, the
// token and line it quotes, what ran before it, and the stack limit.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";
const std::string kError = "parse error";
const std::string kExpectOpen = "parse error, expecting `'(''";
const std::string kExpectSemicolon = "parse error, expecting `';''";
const std::string kExpectId = "parse error, expecting `ID'";
const std::string kExpectCloseOrComma = "parse error, expecting `')'' or `',''";
const std::string kExpectEnd = "parse error, expecting `$'";

// x defined first, then a statement of x inside `depth` pairs of parentheses.
std::string Nested(int depth) { return "x = 1;\n" + std::string(depth, '(') + "x" + std::string(depth, ')') + ";"; }

std::vector<GoldenCase> Cases() {
    return {
        // A "(" is due after if, while and a built-in name.
        {"if_without_parenthesis", {"if x;"}, ErrorLine(1, "x", kExpectOpen), 1},
        {"while_without_parenthesis", {"while x;"}, ErrorLine(1, "x", kExpectOpen), 1},
        {"builtin_name_without_parenthesis", {"print 1;"}, ErrorLine(1, "1", kExpectOpen), 1},
        // A ";" is due after break and continue.
        {"break_without_semicolon", {"break x;"}, ErrorLine(1, "x", kExpectSemicolon), 1},
        {"continue_without_semicolon", {"continue }"}, ErrorLine(1, "}", kExpectSemicolon), 1},
        {"break_without_semicolon_at_the_end",
         {"print(1); break"},
         Num("1") + kEnd + ErrorLine(1, "", kExpectSemicolon),
         1},
        // A name is due after a prefix decrement, and its result is no name.
        {"prefix_decrement_of_a_number", {"--5;"}, ErrorLine(1, "5", kExpectId), 1},
        {"decrement_on_both_sides", {"x = 1; --x--;"}, ErrorLine(1, "--", kError), 1},
        // Inside a call a ")" or "," is due.
        {"arguments_without_comma", {"print(1 2);"}, ErrorLine(1, "2", kExpectCloseOrComma), 1},
        {"call_opened_by_a_token_that_starts_no_expression", {"print(;"}, ErrorLine(1, ";", kExpectCloseOrComma), 1},
        {"no_unary_minus", {"print(-1);"}, ErrorLine(1, "-", kExpectCloseOrComma), 1},
        {"call_left_open_at_the_end", {"print(1"}, kEnd + ErrorLine(1, "", kExpectCloseOrComma), 1},
        {"comma_before_closing_parenthesis", {"print(1,);"}, ErrorLine(1, ")", kError), 1},
        // Between statements only the end of the text fits.
        {"closing_brace_at_the_outermost_level", {"print(1); }"}, Num("1") + ErrorLine(1, "}", kExpectEnd), 1},
        {"else_at_the_outermost_level", {"else print(1);"}, ErrorLine(1, "else", kExpectEnd), 1},
        // Everywhere else the message is plain.
        {"else_inside_a_block", {"{ else }"}, ErrorLine(1, "else", kError), 1},
        {"not_without_operand", {"x = !;"}, ErrorLine(1, ";", kError), 1},
        {"parenthesis_without_operand", {"x = (;"}, ErrorLine(1, ";", kError), 1},
        {"assignment_without_value", {"x = ;"}, ErrorLine(1, ";", kError), 1},
        {"operator_without_right_operand", {"x = 1 + ;"}, ErrorLine(1, ";", kError), 1},
        {"logical_operator_without_right_operand", {"x = 1 || ;"}, ErrorLine(1, ";", kError), 1},
        {"if_without_condition", {"if (;"}, ErrorLine(1, ";", kError), 1},
        {"if_condition_not_closed", {"if (1 ;"}, ErrorLine(1, ";", kError), 1},
        {"if_without_then_branch", {"if (1) else ;"}, ErrorLine(1, "else", kError), 1},
        {"else_without_statement", {"if (1) ; else }"}, ErrorLine(1, "}", kError), 1},
        {"while_without_condition", {"while (;"}, ErrorLine(1, ";", kError), 1},
        {"while_condition_not_closed", {"while (1 ;"}, ErrorLine(1, ";", kError), 1},
        {"while_without_body", {"while (0) }"}, ErrorLine(1, "}", kError), 1},
        {"block_left_open_at_the_end", {"{ print(1);"}, Num("1") + kEnd + ErrorLine(1, "", kError), 1},
        // The first name of "x y" is read, and reported, before the error.
        {"two_names_in_a_row", {"x y;"}, ErrorLine(1, "y", kUndefined) + ErrorLine(1, "y", kError), 1},
        // Everything before the error stays done, nothing after it runs; the
        // line is that of the offending token.
        {"statements_before_the_error_ran",
         {"print(1); print(2) print(3);"},
         Num("1") + Num("2") + ErrorLine(1, "print", kError),
         1},
        {"error_quotes_its_line",
         {"x = 1;\n\ny = 2 3;\nprint(y);", "print(y);"},
         ErrorLine(3, "3", kError) + Num("2") + kEnd,
         1},
        // Skipped code is still parsed.
        {"error_in_skipped_code", {"if (0) { x = ; } print(1);"}, ErrorLine(1, ";", kError), 1},

        // 9995 pairs need 9999 stack entries; 9996 need the 10000th, past the
        // limit. The run ends there, and the next run works.
        {"deepest_nesting_accepted", {Nested(9995)}, kEnd},
        {"one_level_deeper_overflows",
         {Nested(9996), "print(2);"},
         ErrorLine(2, ")", "parser stack overflow") + Num("2") + kEnd,
         1},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenSyntaxErrors, Cases());

}  // namespace
}  // namespace fennimarch::testing
