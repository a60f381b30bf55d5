// The built-in functions print, sin and cos: their lines and results, how
// arguments arrive, calls without arguments, and the names they reserve.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";
const std::string kExpectOpen = "parse error, expecting `'(''";

std::vector<GoldenCase> Cases() {
    return {
        {"print_text_and_number",
         {"print(\"hi\"); print(2.5); print(0 - 7);"},
         Str("hi") + Num("2.5") + Num("-7") + kEnd},
        {"print_yields_one",
         {"y = print(\"hi\"); print(y); print(print(3) + 1);"},
         Str("hi") + Num("1") + Num("3") + Num("2") + kEnd},
        // Only the first argument counts; the others are evaluated all the same.
        {"print_uses_the_first_argument_only",
         {"print(\"t\", 1, 2, 3); print(1, \"t\"); print(4, print(5));"},
         Str("t") + Num("1") + Num("5") + Num("4") + kEnd},
        {"print_keeps_percent_signs", {"print(\"100%\"); print(\"%s%d%%\" + 5);"}, Str("100%") + Str("%s%d%%5") + kEnd},
        // An argument is copied when it has been read, before later arguments run.
        {"argument_copied_before_the_next_one_runs", {"x = 1; print(x, x = 5); print(x);"}, Num("1") + Num("5") + kEnd},
        // An empty first position contributes nothing.
        {"empty_first_argument_position", {"print(, \"t\"); print(, 1, 2);"}, Str("t") + Num("1") + kEnd},
        {"undefined_argument_reported_and_printed_as_zero",
         {"print(1, y); print(y, 1);"},
         ErrorLine(1, ")", kUndefined) + Num("1") + ErrorLine(1, ",", kUndefined) + Num("0") + kEnd},

        {"sine_and_cosine",
         {"print(sin(0)); print(cos(0)); print(sin(3.14159265)); print(cos(3.14159265)); print(sin(1));"},
         Num("0") + Num("1") + Num("-8.74228e-08") + Num("-1") + Num("0.841471") + kEnd},
        {"sine_of_an_expression_and_nested", {"x = 0.25; print(sin(x + x) + cos(sin(0)));"}, Num("1.47943") + kEnd},
        // A text has no number: sine and cosine act on 0.
        {"sine_and_cosine_of_a_text", {"print(sin(\"abc\")); print(cos(\"1\"));"}, Num("0") + Num("1") + kEnd},
        // A call without arguments: print outputs nothing and yields 0; sine
        // and cosine act on 0.
        {"calls_without_arguments",
         {"y = print(); print(y); print(sin()); print(cos()); print();"},
         Num("0") + Num("0") + Num("1") + kEnd},

        // The built-in names are always call tokens, never variables.
        {"assigning_to_print", {"print = 1;"}, ErrorLine(1, "=", kExpectOpen), 1},
        {"assigning_to_sin", {"x = 1; sin = 2;"}, ErrorLine(1, "=", kExpectOpen), 1},
        {"reading_cos_as_a_variable", {"x = cos;"}, ErrorLine(1, ";", kExpectOpen), 1},
        {"other_names_are_no_calls",
         {"Print(1);"},
         ErrorLine(1, "(", kUndefined) + ErrorLine(1, "(", "parse error"),
         1},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenBuiltins, Cases());

}  // namespace
}  // namespace fennimarch::testing
