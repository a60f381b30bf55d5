// Control flow: if and else, while loops that repeat by reading their own
// text again, break and continue, skipped code, decrements, and loops whose
// body ends with an if that has no else.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";
const std::string kMinus = "unvailable operate-\r\n";

std::vector<GoldenCase> Cases() {
    return {
        // if and else.
        {"if_else_takes_one_branch",
         {"if (1) print(1); else print(2); if (0) print(3); else print(4);"},
         Num("1") + Num("4") + kEnd},
        {"else_belongs_to_the_nearest_if",
         {"if (1) if (0) print(1); else print(2); if (0) if (1) print(3); else print(4);"},
         Num("2") + kEnd},
        {"inner_if_in_a_taken_branch",
         {"if (1) { if (0) print(1); print(2); } else print(3); print(4);"},
         Num("2") + Num("4") + kEnd},
        {"statements_in_skipped_code_change_nothing",
         {"if (0) { if (1) print(1); else print(2); while (1) print(3); print(4); } else print(5); print(6);"},
         Num("5") + Num("6") + kEnd},
        {"skipped_code_reports_nothing",
         {"if (0) print(y); if (1) print(1); else print(y - \"a\"); while (0) print(z);"},
         Num("1") + kEnd},
        {"false_conditions",
         {"x = \"a\"; while (x) print(1); while (0) print(2); if (x) print(3); print(4);"},
         Num("4") + kEnd},
        {"undefined_condition_reported_and_false",
         {"while (u) print(1); print(2);"},
         ErrorLine(1, ")", kUndefined) + Num("2") + kEnd},

        // while.
        {"countdown_in_a_block", {"x = 3; while (x) { print(x); x = x - 1; }"}, Num("3") + Num("2") + Num("1") + kEnd},
        {"loop_without_block", {"x = 3; while (x) x = x - 1; print(x);"}, Num("0") + kEnd},
        {"loop_with_empty_body", {"i = 3; while (i = i - 1) ; print(i);"}, Num("0") + kEnd},
        {"continue_skips_the_rest_of_the_pass",
         {"i = 0; while (i < 5) { i = i + 1; if (i == 3) continue; print(i); }"},
         Num("1") + Num("2") + Num("4") + Num("5") + kEnd},
        {"break_ends_the_loop",
         {"i = 0; while (1) { i = i + 1; if (i > 3) break; print(i); } print(\"done\");"},
         Num("1") + Num("2") + Num("3") + Str("done") + kEnd},
        {"body_is_an_if_else", {"i = 0; while (1) if (i == 3) break; else i = i + 1; print(i);"}, Num("3") + kEnd},
        {"break_inside_nested_ifs",
         {"i = 0; while (1) { i = i + 1; if (i > 1) { if (i > 2) { break; } print(9); } } print(i);"},
         Num("9") + Num("3") + kEnd},
        {"break_in_a_loop_inside_a_taken_branch",
         {"if (1) { i = 0; while (1) { i = i + 1; if (i == 2) break; } print(i); } else print(9); print(8);"},
         Num("2") + Num("8") + kEnd},
        // Every pass is executed afresh: names defined by an earlier pass,
        // error lines of each pass, new texts each time.
        {"variable_defined_by_an_earlier_pass",
         {"i = 0; while (i < 3) { print(u); u = i; i = i + 1; }"},
         ErrorLine(1, ")", kUndefined) + Num("0") + Num("0") + Num("1") + kEnd},
        {"operator_error_on_every_pass",
         {"i = 2; while (i) { i = i - 1; print(\"3\" * 2); }"},
         ErrorLine(1, "2", "unvailable operate*\r\n") + Num("0") + ErrorLine(1, "2", "unvailable operate*\r\n") +
             Num("0") + kEnd},
        // A comparison tested by an if: on a name that becomes a text in a
        // later pass, and on an undefined name, whose error ends each pass.
        {"conditions_on_a_name_turned_text_and_on_an_undefined_name",
         {"i = 0; x = 0; while (i < 4) { i = i + 1; if (x != 0) print(x); else print(i); if (i == 2) x = \"a\"; if (u "
          "> 1) print(9); }"},
         Num("1") + ErrorLine(1, ">", kUndefined) + Num("2") + ErrorLine(1, ">", kUndefined) + Num("3") +
             ErrorLine(1, ">", kUndefined) + Num("4") + ErrorLine(1, ">", kUndefined) + kEnd},
        // An else-if chain whose passes take each branch: the ends of the
        // nested ifs follow one another, after a taken and a skipped branch.
        {"else_if_chain_takes_each_branch_in_turn",
         {"i = 0; s = 0; while (i < 6) { i = i + 1; if (i == 1) s = s + 1; else if (i == 2) { s = s + 10; continue; }\n"
          "  else if (i < 5) { if (i == 4) s = s + 100; } else s = s + 1000; print(s); }"},
         Num("1") + Num("11") + Num("111") + Num("1111") + Num("2111") + kEnd},
        // Ifs with else parts nested in both branches of an if: a then-branch
        // that ran skips its else part to the end of its if, right before
        // the end of the if around it or before the outer else part; and in
        // the branch not taken, the same ifs are skipped whole.
        {"ifs_with_else_parts_in_both_branches_of_an_if",
         {"i = 0; while (i < 3) { i = i + 1; if (i == 2) { if (i) print(1); else print(2); }\n"
          "  else { if (i == 1) print(3); else print(4); } print(i); }"},
         Num("3") + Num("1") + Num("1") + Num("2") + Num("4") + Num("3") + kEnd},
        // The same, with the inner if's then-branch taken in replayed passes:
        // its end skips the else part to the end of the inner if, and the
        // outer if's else part stays skipped.
        {"if_else_inside_the_then_branch_of_an_if_else",
         {"i = 0; s = 0; while (i < 8) { i = i + 1; if (i > 2) { if (i > 4) s = s + 1; else s = s + 10; } else s = s + "
          "100;"
          " print(s); }"},
         Num("100") + Num("200") + Num("210") + Num("220") + Num("221") + Num("222") + Num("223") + Num("224") + kEnd},
        // An else-if chain with an undefined name in one test, whose error
        // line comes on its pass and whose false test takes the else part,
        // and a continue in an else part.
        {"else_if_chain_with_a_failing_test_and_a_continue_in_an_else",
         {"i = 0; s = 0; while (i < 7) { i = i + 1; if (i == 7) break; if (i < 3) { if (i == 1) s = s + 1; else s = s "
          "+ 2; }"
          " else if (i == 3) { if (u > 0) s = s + 100; else s = s + 10; } else if (i == 4) continue;"
          " else { if (i == 5) s = s + 1000; else continue; } print(s); } print(s);"},
         Num("1") + Num("3") + ErrorLine(1, ">", kUndefined) + Num("13") + Num("1013") + Num("1013") + kEnd},
        {"text_literal_fresh_on_every_pass",
         {"i = 2; while (i) { t = \"ab\"; t = t + i; print(t); i = i - 1; }"},
         Str("ab2") + Str("ab1") + kEnd},
        // The line counter counts the loop's text again on every pass.
        {"errors_in_later_passes_quote_later_lines",
         {"i = 2;\nwhile (i) {\n  i = i - 1;\n  print(y);\n}\n"},
         ErrorLine(4, ")", kUndefined) + Num("0") + ErrorLine(7, ")", kUndefined) + Num("0") + kEnd},

        // Nested loops: break and continue belong to the innermost loop.
        {"nested_loops",
         {"i = 2; while (i) { j = 2; while (j) { print(j); j = j - 1; } i = i - 1; }"},
         Num("2") + Num("1") + Num("2") + Num("1") + kEnd},
        {"break_leaves_only_the_inner_loop",
         {"i = 0; while (i < 3) { i = i + 1; j = 0; while (1) { j = j + 1; if (j == 2) break; } print(i * 10 + j); }"},
         Num("12") + Num("22") + Num("32") + kEnd},
        {"continue_in_both_loops",
         {"i = 0; while (i < 4) { i = i + 1; if (i == 2) continue; j = i;\n"
          "  while (j) { j = j - 1; if (j == 1) continue; print(i * 10 + j); } }"},
         Num("10") + Num("32") + Num("30") + Num("43") + Num("42") + Num("40") + kEnd},
        {"continue_skips_an_inner_loop",
         {"i = 0; while (i < 3) { i = i + 1; if (i == 2) continue; j = 2; while (j) { j = j - 1; print(i * 10 + j); } "
          "}"},
         Num("11") + Num("10") + Num("31") + Num("30") + kEnd},
        // A loop that is directly the body of another loop: both ends are
        // reduced together, so the outer condition is tested before every
        // further inner pass. Braces keep the inner loop inside one pass.
        {"loop_as_body_of_a_loop_tests_the_outer_condition_again",
         {"i = 1; j = 3; while (i) while (j) { j = j - 1; i = 0; print(j); } print(9);"},
         Num("2") + Num("9") + kEnd},
        {"loop_in_braces_as_body_of_a_loop",
         {"i = 1; j = 3; while (i) { while (j) { j = j - 1; i = 0; print(j); } } print(9);"},
         Num("2") + Num("1") + Num("0") + Num("9") + kEnd},
        // Loops on a literal inside a replayed pass: one never entered, one
        // left by break, and the same one in the branch not taken.
        {"literal_loop_conditions_in_a_replayed_pass",
         {"i = 0; while (i < 3) { i = i + 1; while (0) print(9); if (i == 2) { while (1) { print(i); break; } } else "
          "print(0); }"},
         Num("0") + Num("2") + Num("0") + kEnd},
        {"loop_in_skipped_code_not_entered", {"if (0) while (1) print(1); print(2);"}, Num("2") + kEnd},

        // break and continue outside any loop end execution for the rest of
        // the run, but the text is still parsed to its end.
        {"break_at_the_outermost_level", {"print(1); break; print(2);"}, Num("1") + kEnd},
        {"continue_at_the_outermost_level", {"print(1); continue; print(2);"}, Num("1") + kEnd},
        {"break_in_an_if_block_at_the_outermost_level", {"if (1) { break; } print(2);"}, kEnd},
        {"syntax_error_after_an_outer_break_still_reported",
         {"break; print(1); x = ;"},
         ErrorLine(1, ";", "parse error"),
         1},

        // Decrements: the variable loses 1; the postfix form yields the new
        // value plus 1, computed in single precision.
        {"prefix_and_postfix_decrement",
         {"x = 5; y = --x; print(x); print(y); a = 5; b = a--; print(a); print(b);"},
         Num("4") + Num("4") + Num("4") + Num("5") + kEnd},
        {"postfix_decrement_rounds_twice",
         {"x = 0.00000001; y = x--; print(x); print(y);"},
         Num("-1") + Num("0") + kEnd},
        {"postfix_decrement_of_undefined_quotes_the_operator",
         {"y = z--; print(z); print(y);"},
         ErrorLine(1, "--", kUndefined) + Num("-1") + Num("0") + kEnd},
        {"prefix_decrement_of_undefined_quotes_the_name",
         {"y = --w; print(w); print(y);"},
         ErrorLine(1, "w", kUndefined) + Num("-1") + Num("-1") + kEnd},
        {"postfix_decrement_of_a_text",
         {"s = \"ab\"; t = s--; print(s); print(t);"},
         ErrorLine(1, "--", kMinus) + Str("0") + Str("01") + kEnd},
        {"prefix_decrement_of_a_text",
         {"s = \"ab\"; t = --s; print(s); print(t);"},
         ErrorLine(1, "s", kMinus) + Str("0") + Str("0") + kEnd},

        // A loop whose body ends with an if without else makes every pass,
        // wherever it stands, and what follows it runs once, after the loop.
        {"if_ended_loop_at_the_end_of_the_script",
         {"i = 0; while (i < 3) if (1) { i = i + 1; print(i); }\n"},
         Num("1") + Num("2") + Num("3") + kEnd},
        {"if_ended_loop_followed_by_a_statement",
         {"i = 0; while (i < 3) if (i < 5) i = i + 1; print(i);"},
         Num("3") + kEnd},
        {"if_ended_loop_followed_by_an_empty_statement",
         {"i = 0; while (i < 3) if (1) i = i + 1; ; print(i);"},
         Num("3") + kEnd},
        {"if_ended_loop_followed_by_another_such_loop",
         {"i = 0; while (i < 2) if (1) i = i + 1; j = 0; while (j < 2) if (1) j = j + 1; print(i + j);"},
         Num("4") + kEnd},
        {"if_ended_loop_at_the_end_of_a_block",
         {"{ i = 0; while (i < 3) if (1) i = i + 1; } print(i);"},
         Num("3") + kEnd},
        {"if_ended_loop_inside_a_loop_body",
         {"j = 0; while (j < 2) { i = 0; while (i < 2) if (1) { i = i + 1; print(j * 10 + i); } j = j + 1; }"},
         Num("1") + Num("2") + Num("11") + Num("12") + kEnd},
        {"loop_ending_with_an_if_inside_an_else_branch",
         {"i = 0; while (i < 3) if (0) ; else if (1) i = i + 1; print(i);"},
         Num("3") + kEnd},
        {"loop_ending_with_nested_ifs_whose_condition_varies",
         {"i = 0; s = 0; while (i < 4) if (i = i + 1) if (i == 2) s = s + 10; print(s); print(i);"},
         Num("10") + Num("4") + kEnd},
        {"if_ended_loop_as_body_of_a_loop",
         {"i = 1; j = 3; while (i) while (j) if (1) { j = j - 1; i = 0; print(j); } print(9);"},
         Num("2") + Num("9") + kEnd},
        // Looking for an else after the last pass counts no line and shows
        // no end marker: both come only when the text is really read.
        {"if_ended_loop_counts_lines_once",
         {"i = 0;\nwhile (i < 2) if (1) i = i + 1;\nprint(y);"},
         ErrorLine(3, ")", kUndefined) + Num("0") + kEnd},
        {"if_ended_loop_before_a_missing_semicolon",
         {"i = 0; while (i < 2) if (1) i = i + 1; x = i", "print(x);"},
         kEnd + ErrorLine(1, "", "parse error") + Num("2") + kEnd,
         1},
        {"continue_in_an_if_ended_loop",
         {"i = 0; s = 0; while (i < 4) if (1) { i = i + 1; if (i == 2) continue; s = s + i; } print(s);"},
         Num("8") + kEnd},
        {"if_ended_loop_counts_the_lines_of_every_pass",
         {"i = 0;\nwhile (i < 2)\n  if (1) {\n    i = i + 1;\n    print(y);\n  }\nprint(9);"},
         ErrorLine(5, ")", kUndefined) + Num("0") + ErrorLine(9, ")", kUndefined) + Num("0") + Num("9") + kEnd},
        {"if_ended_loop_echoes_a_stray_line_feed_once",
         {"i = 0; while (i < 2) if (1) i = i + 1;\nprint(i);"},
         "\n" + Num("2") + kEnd,
         0,
         {"--raw"}},
        {"if_without_else_ends_the_script", {"if (1) print(1);"}, Num("1") + kEnd},

        // A repeating loop is read again where it stands: as the then-branch
        // of an if, so that the else still belongs to that if.
        {"loop_as_then_branch_keeps_its_else",
         {"x = 3; if (1) while (x) x = x - 1; else print(9); print(x);"},
         Num("0") + kEnd},
        {"loop_as_then_branch_not_taken",
         {"x = 3; if (0) while (x) x = x - 1; else print(9); print(x);"},
         Num("9") + Num("3") + kEnd},
        {"loop_with_block_as_then_branch",
         {"x = 2; if (x) while (x) { print(x); x = x - 1; } else { print(9); } print(\"end\");"},
         Num("2") + Num("1") + Str("end") + kEnd},
        {"loop_as_then_branch_inside_a_loop",
         {"i = 0; k = 0; while (k < 2) { k = k + 1; x = 2; if (k) while (x) { x = x - 1; i = i + 1; } else print(9); } "
          "print(i);"},
         Num("4") + kEnd},
        {"if_ended_loop_as_then_branch", {"x = 2; if (1) while (x) if (1) x = x - 1; print(x);"}, Num("0") + kEnd},
        {"if_ended_loop_as_then_branch_inside_an_if_ended_loop",
         {"k = 2; while (k) if (1) while (k) if (1) k = k - 1; print(k);"},
         Num("0") + kEnd},
        {"loop_of_a_loop_as_then_branch_keeps_its_else",
         {"x = 3; if (1) while (x) while (x) x = x - 1; else print(9); print(x);"},
         Num("0") + kEnd},
        {"loop_as_else_branch", {"x = 2; if (0) print(9); else while (x) x = x - 1; print(x);"}, Num("0") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenControlFlow, Cases());

}  // namespace
}  // namespace fennimarch::testing
