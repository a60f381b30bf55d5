// Several runs in one process: variables keep their values and types,
// temporaries keep their numbering, and what one run leaves unfinished (a
// break, a syntax error, running out of memory) does not reach the next.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";

std::vector<GoldenCase> Cases() {
    return {
        {"variables_survive_the_run",
         {"print(x); x = 1;", "print(x); x = 1;"},
         ErrorLine(1, ")", kUndefined) + Num("0") + kEnd + Num("1") + kEnd},
        {"number_type_fixed_in_an_earlier_run", {"x = 5;", "x = \"7up\"; print(x);"}, kEnd + Num("7") + kEnd},
        {"text_type_fixed_in_an_earlier_run", {"x = \"a\";", "x = 1 + 2; print(x);"}, kEnd + Str("3") + kEnd},
        {"line_counter_starts_again",
         {"\n\nprint(y);", "print(z);"},
         ErrorLine(3, ")", kUndefined) + Num("0") + kEnd + ErrorLine(1, ")", kUndefined) + Num("0") + kEnd},

        // Every executed literal and operator result is a temporary, numbered
        // from 1 in the process and on from run to run; a script reaches one
        // by its name.
        {"temporaries_numbered_across_runs",
         {"x = 1 + 2;", "x = 3; y = x--;",
          "print(script_inner_temp_varible_1); print(script_inner_temp_varible_2); "
          "print(script_inner_temp_varible_3);\n"
          "print(script_inner_temp_varible_4); print(script_inner_temp_varible_5); print(x); print(y);",
          "a = 42; print(script_inner_temp_varible_13);"},
         kEnd + kEnd + Num("1") + Num("2") + Num("3") + Num("3") + Num("3") + Num("2") + Num("3") + kEnd + Num("42") +
             kEnd},
        // A variable named like a future temporary is that temporary: the
        // result stored there is converted into the variable's type.
        {"named_temporary_reached_in_the_same_run",
         {"script_inner_temp_varible_3 = \"s\"; x = 1; y = 2; print(y); print(script_inner_temp_varible_3);"},
         Str("2") + Str("2") + kEnd},
        // Each pass of a loop makes its own temporaries: two per pass here
        // (the literal 1 and the difference).
        {"loop_passes_number_their_temporaries",
         {"i = 2; while (i) i = i - 1; print(script_inner_temp_varible_3); print(script_inner_temp_varible_5);\n"
          "a = 9; print(script_inner_temp_varible_8);"},
         Num("1") + Num("0") + Num("9") + kEnd},
        // Temporaries of many passes keep their exact values, also where
        // every pass makes the same ones; a temporary changed by name later
        // changes alone. Pass p makes 5000 (2 + 4p), the comparison, 1 and
        // p + 1 (5 + 4p); the last test of the condition makes 20002 and
        // 20003.
        {"temporaries_of_many_passes_keep_their_values",
         {"i = 0; while (i < 5000) { i = i + 1; }\n"
          "print(script_inner_temp_varible_2); print(script_inner_temp_varible_5); "
          "print(script_inner_temp_varible_4000);\n"
          "print(script_inner_temp_varible_4001); print(script_inner_temp_varible_19999); "
          "print(script_inner_temp_varible_20003);\n"
          "script_inner_temp_varible_6 = 7; print(script_inner_temp_varible_6); print(script_inner_temp_varible_10);",
          "print(script_inner_temp_varible_4001); print(script_inner_temp_varible_6); "
          "print(script_inner_temp_varible_18002);"},
         Num("5000") + Num("1") + Num("1") + Num("1000") + Num("1") + Num("0") + Num("7") + Num("5000") + kEnd +
             Num("1000") + Num("7") + Num("5000") + kEnd},
        // Passes long after them read the first two temporaries (5 and 3)
        // as operands, a condition and a parenthesised expression: each
        // pass adds 5 * 3 - 1 + 3.
        {"old_temporaries_read_in_late_loop_passes",
         {"x = 5; y = 3; i = 0; s = 0;\n"
          "while (i < 3000) { i = i + 1; s = s + script_inner_temp_varible_1 * script_inner_temp_varible_2;\n"
          "if (script_inner_temp_varible_1 > 4) s = s - 1; s = s + (script_inner_temp_varible_2); } print(s);"},
         Num("51000") + kEnd},
        // The third pass stores its literal 1 in the text variable, so the
        // subtraction fails there and the loop ends.
        {"named_temporary_reached_in_a_later_loop_pass",
         {"script_inner_temp_varible_7 = \"s\"; i = 5; while (i) i = i - 1; print(i); "
          "print(script_inner_temp_varible_7);"},
         ErrorLine(1, ";", "unvailable operate-\r\n") + Num("0") + Str("1") + kEnd},
        // Pass 2 (a replayed one) writes its own literal 3, temporary 25,
        // by name before the product reads it: the product reads 4 twice.
        {"named_temporary_changed_between_its_making_and_its_use",
         {"i = 0; v = 4; while (i < 3) { if (i == 2) y = 3 * (script_inner_temp_varible_25 = v); else y = 3 * v;\n"
          "print(y); i = i + 1; } print(script_inner_temp_varible_25);"},
         Num("12") + Num("12") + Num("16") + Num("4") + kEnd},
        {"named_temporary_reached_in_a_later_run",
         {"script_inner_temp_varible_4 = \"s\";", "a = 1; b = 2; c = 3; print(c);"},
         kEnd + Str("3") + kEnd},

        // A break or continue outside a loop stops only its own run.
        {"outer_break_does_not_reach_the_next_run",
         {"print(1); break; print(2);", "print(3);"},
         Num("1") + kEnd + Num("3") + kEnd},
        {"outer_continue_does_not_reach_the_next_run", {"continue; print(2);", "print(3);"}, kEnd + Num("3") + kEnd},
        {"break_in_an_outer_if_does_not_reach_the_next_run",
         {"if (1) { break; } print(2);", "print(3);"},
         kEnd + Num("3") + kEnd},
        // A syntax error's text has no line break: the next run's output
        // follows on the same line.
        {"syntax_error_text_followed_by_the_next_run",
         {"print(1); x = ;", "print(2);"},
         Num("1") + ErrorLine(1, ";", "parse error") + Num("2") + kEnd,
         1},
        {"syntax_error_while_skipping_does_not_skip_the_next_run",
         {"if (0) { x = ; }", "print(2);"},
         ErrorLine(1, ";", "parse error") + Num("2") + kEnd,
         1},
        {"syntax_error_inside_a_loop_pass",
         {"while (1) { print(1); ) }", "print(2);"},
         Num("1") + ErrorLine(1, ")", "parse error") + Num("2") + kEnd,
         1},
        {"missing_semicolon_then_next_run",
         {"x = 1", "print(x);"},
         kEnd + ErrorLine(1, "", "parse error") + Num("1") + kEnd,
         1},

        // Building ever longer texts ends the run with one error line; the
        // process goes on and the next run works.
        {"out_of_memory_ends_only_its_run",
         {"n = 1; s = \"x\"; while (n) s = s + s;", "print(n); t = \"ab\"; print(t + \"c\");"},
         ErrorLine(1, ";", "out of memory\r\n") + Num("1") + Str("abc") + kEnd,
         1,
         {"--memory-limit", "64000000"}},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenCarryover, Cases());

}  // namespace
}  // namespace fennimarch::testing
