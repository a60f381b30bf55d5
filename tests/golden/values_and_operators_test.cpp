// Values and operators: types fixed by the first assignment and converted
// into afterwards, "%g" number texts, single precision, infinities and NaN,
// joining texts, the operators' error lines and the comparisons.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kMinus = "unvailable operate-\r\n";
const std::string kTimes = "unvailable operate*\r\n";
const std::string kDivide = "unvailable operate/\r\n";

std::vector<GoldenCase> Cases() {
    return {
        // A number variable converts every text it receives; a text variable
        // every number.
        {"number_variable_reads_texts_as_numbers",
         {"x = 5; x = \"7up\"; print(x); x = \"12abc\"; print(x); x = \"abc\"; print(x); x = \"\"; print(x);\n"
          "x = \" -2.5e1\"; print(x); x = \"1e39\"; print(x);"},
         Num("7") + Num("12") + Num("0") + Num("0") + Num("-25") + Num("inf") + kEnd},
        {"text_variable_keeps_numbers_as_their_text",
         {"s = \"a\"; s = 1 + 2; print(s); s = 0.5; print(s); s = 100000; print(s); s = 0.1; print(s);\n"
          "s = 1234567; print(s); s = 1 / 0; print(s);"},
         Str("3") + Str("0.5") + Str("100000") + Str("0.1") + Str("1.23457e+06") + Str("inf") + kEnd},
        {"text_plus_number_assigned_into_a_text", {"x = \"5\"; x = x + 1; print(x);"}, Str("51") + kEnd},
        // Reading an undefined name reports every time and yields 0; assigning
        // that 0 makes a number variable.
        {"undefined_name_stays_undefined",
         {"print(y); print(y);"},
         ErrorLine(1, ")", "use undefined varible\r\n") + Num("0") + ErrorLine(1, ")", "use undefined varible\r\n") +
             Num("0") + kEnd},
        {"undefined_value_assigned_makes_a_number",
         {"y = z; y = \"abc\"; print(y);"},
         ErrorLine(1, ";", "use undefined varible\r\n") + Num("0") + kEnd},
        // A copy taken by assignment does not follow the variable.
        {"assigned_copy_is_independent",
         {"s = \"a\"; t = s; s = \"b\"; print(t); print(s);"},
         Str("a") + Str("b") + kEnd},

        // "%g": six significant digits, exponent form below 1e-4 and from 1e6.
        {"number_texts",
         {"print(100000); print(1000000); print(0.0001); print(123456789); print(7 / 2); print(2 / 3); print(1 / 3);"},
         Num("100000") + Num("1e+06") + Num("0.0001") + Num("1.23457e+08") + Num("3.5") + Num("0.666667") +
             Num("0.333333") + kEnd},
        // Every result is rounded to single precision.
        {"sum_rounded_to_single_precision",
         {"print(16777216 + 1 - 16777216); print(16777217 - 16777216);"},
         Num("0") + Num("0") + kEnd},
        {"product_rounded_to_single_precision", {"print(0.1 * 3 == 0.3);"}, Num("1") + kEnd},
        {"infinities_nan_and_negative_zero",
         {"print(1 / 0); print((0 - 1) / 0); print(0 / 0); print(0 * (0 - 1));"},
         Num("inf") + Num("-inf") + Num("-nan") + Num("-0") + kEnd},
        {"overflow_gives_infinity", {"print(340000000000000000000000000000000000000 * 10);"}, Num("inf") + kEnd},

        // "+" adds numbers and joins everything else.
        {"joining_texts_and_numbers",
         {"print(\"ab\" + \"cd\"); print(\"n=\" + 5); print(0.5 + \"x\"); print(\"t\" + 1234567); print(\"\" + 0 / "
          "0);"},
         Str("abcd") + Str("n=5") + Str("0.5x") + Str("t1.23457e+06") + Str("-nan") + kEnd},
        // Each evaluation of a literal is the same text; what is joined to it
        // on one pass never shows on the next, nor in texts built before.
        {"literal_joined_anew_on_every_pass",
         {"i = 0; while (i < 3) { t = \"ab\" + i; u = t + \"!\"; print(t); print(u); print(\"ab\"); i = i + 1; }"},
         Str("ab0") + Str("ab0!") + Str("ab") + Str("ab1") + Str("ab1!") + Str("ab") + Str("ab2") + Str("ab2!") +
             Str("ab") + kEnd},
        // A literal right of an operator whose left side is a made value: a
        // text joined, a text refused, a number compared, on every pass.
        {"literal_right_of_a_made_value_in_a_loop",
         {"i = 0; t = \"x\"; while (i < 3) { t = (t) + 1; u = (\"a\" + i) - 2; print(t); print(u); print((i) * 2 > 1); "
          "i = i + 1; }"},
         ErrorLine(1, ";", kMinus) + Str("x1") + Num("0") + Num("0") + ErrorLine(1, ";", kMinus) + Str("x11") +
             Num("0") + Num("1") + ErrorLine(1, ";", kMinus) + Str("x111") + Num("0") + Num("1") + kEnd},
        // "-", "*" and "/" take numbers only; the error quotes the token read
        // last, and the result 0 goes on into the larger expression.
        {"minus_of_a_text", {"print(\"3\" - 1);"}, ErrorLine(1, ")", kMinus) + Num("0") + kEnd},
        {"times_of_a_text", {"print(\"3\" * 2);"}, ErrorLine(1, "2", kTimes) + Num("0") + kEnd},
        {"division_of_a_text", {"print(1 / \"3\");"}, ErrorLine(1, "\"3\"", kDivide) + Num("0") + kEnd},
        {"failed_operator_inside_a_larger_expression",
         {"print(\"3\" - 1 + 10);"},
         ErrorLine(1, "+", kMinus) + Num("10") + kEnd},

        // Comparisons never report; mismatched types simply compare false.
        {"equality",
         {"print(\"a\" == \"a\"); print(\"a\" == \"A\"); print(\"a\" == \"ab\"); print(\"1\" == 1); print(0 == 0 * (0 "
          "- 1));\n"
          "print(1 != 1); print(\"a\" != 1);"},
         Num("1") + Num("0") + Num("0") + Num("0") + Num("1") + Num("0") + Num("1") + kEnd},
        {"ordering_numbers_only",
         {"print(\"b\" > \"a\"); print(\"a\" < \"b\"); print(2 > 1); print(1 < 1); print(1 < 2); print(\"2\" > 1);"},
         Num("0") + Num("0") + Num("1") + Num("0") + Num("1") + Num("0") + kEnd},
        // NaN equals nothing, not even itself, and orders with nothing.
        {"nan_compares_false",
         {"n = 0 / 0; print(n == n); print(n < 1); print(n > 1); print(1 < n); print(n != n); print(!n);\n"
          "if (n) print(1); else print(2); while (n) print(3);"},
         Num("0") + Num("0") + Num("0") + Num("0") + Num("1") + Num("1") + Num("2") + kEnd},

        // Only a nonzero number is true.
        {"truth_of_values",
         {"if (0.5) print(1); if (0 - 3) print(2); if (0) print(3); if (0 * (0 - 1)) print(4);\n"
          "if (\"\") print(5); if (\"0\") print(6); if (\"abc\") print(7); if (1 / 0) print(8);"},
         Num("1") + Num("2") + Num("8") + kEnd},
        {"logical_operators",
         {"print(!\"abc\"); print(!0); print(!2); print(1 && \"a\"); print(0 || 3); print(2 && 3); print(0 || \"a\");"},
         Num("1") + Num("1") + Num("0") + Num("0") + Num("1") + Num("1") + Num("0") + kEnd},
        // Both operands of a logical operator run: there is no short circuit.
        {"logical_operators_evaluate_both_sides",
         {"x = 0; y = (x = 1) || (x = 2); print(x); print(y);\n"
          "z = (x = 0) && (x = 3); print(x); print(z);"},
         Num("2") + Num("1") + Num("3") + Num("0") + kEnd},
        // The left operand is read in place when the operator runs, after the
        // right one; a parenthesised left operand is a copy taken earlier.
        {"left_operand_read_when_the_operator_runs",
         {"x = 1; print(x + (x = 5)); x = 1; print((x) + (x = 5));"},
         Num("10") + Num("6") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenValuesAndOperators, Cases());

}  // namespace
}  // namespace fennimarch::testing
