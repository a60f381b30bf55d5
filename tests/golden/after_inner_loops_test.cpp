// What a loop's pass does after an inner loop has ended: statements that
// follow it, report errors on their true lines, break or continue the outer
// loop, change what the inner loop's condition reads, or meet an inner loop
// that runs a different number of passes, none at all included.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

const std::string kUndefined = "use undefined varible\r\n";

std::vector<GoldenCase> Cases() {
    return {
        // The inner loop's passes span one line each, more of them on every
        // outer pass.
        {"error_after_an_inner_loop_of_growing_length",
         {"i = 0;\nwhile (i < 5) {\n    j = 0;\n    while (j < i) {\n        j = j + 1;\n    }\n"
          "    if (i > 1) print(u);\n    i = i + 1;\n}\nprint(j);"},
         ErrorLine(27, ")", kUndefined) + Num("0") + ErrorLine(40, ")", kUndefined) + Num("0") +
             ErrorLine(55, ")", kUndefined) + Num("0") + Num("4") + kEnd},
        // Errors after the innermost loop and after the middle one.
        {"errors_after_inner_loops_on_three_levels",
         {"i = 0;\nwhile (i < 4) {\n    j = 0;\n    while (j < 3) {\n        k = 0;\n        while (k < 2) k = k + 1;\n"
          "        if (j == 1) print(b);\n        j = j + 1;\n    }\n    if (i > 1) print(c);\n    i = i + 1;\n}\n"
          "print(i * 100 + j * 10 + k);"},
         ErrorLine(12, ")", kUndefined) + Num("0") + ErrorLine(37, ")", kUndefined) + Num("0") +
             ErrorLine(62, ")", kUndefined) + Num("0") + ErrorLine(75, ")", kUndefined) + Num("0") +
             ErrorLine(87, ")", kUndefined) + Num("0") + ErrorLine(100, ")", kUndefined) + Num("0") + Num("432") +
             kEnd},
        {"break_after_an_inner_loop",
         {"i = 0; while (1) { j = 0; while (j < 3) { j = j + 1; } i = i + j; if (i > 10) break; print(i); } print(i);"},
         Num("3") + Num("6") + Num("9") + Num("12") + kEnd},
        {"continue_after_an_inner_loop",
         {"i = 0; s = 0; while (i < 6) { j = 0; while (j < 2) j = j + 1; i = i + 1; if (i == 4) continue; s = s + i; "
          "print(s); } "
          "print(s);"},
         Num("1") + Num("3") + Num("6") + Num("11") + Num("17") + Num("17") + kEnd},
        // The inner loop ends by a break after a different number of passes.
        {"inner_loop_left_by_break",
         {"i = 0; while (i < 5) { j = 0; while (1) { j = j + 1; if (j > i) break; } print(j); i = i + 1; }"},
         Num("1") + Num("2") + Num("3") + Num("4") + Num("5") + kEnd},
        // What follows the inner loop sets its bound: no pass on the first
        // outer pass, then one more on each.
        {"bound_set_after_the_inner_loop_growing",
         {"i = 0; n = 0; while (i < 6) { j = 0; while (j < n) { j = j + 1; } print(j); n = n + 1; i = i + 1; }"},
         Num("0") + Num("1") + Num("2") + Num("3") + Num("4") + Num("5") + kEnd},
        // Passes on the outer passes that are recorded, none later.
        {"bound_set_after_the_inner_loop_shrinking_to_none",
         {"i = 0; n = 3; while (i < 6) { j = 0; while (j < n) { j = j + 1; } print(j); n = n - 1; i = i + 1; }"},
         Num("3") + Num("2") + Num("1") + Num("0") + Num("0") + Num("0") + kEnd},
        // Two inner loops one after the other, the second running fewer
        // passes as the first runs more.
        {"two_inner_loops_in_one_pass",
         {"i = 0;\nwhile (i < 4) {\n  j = 0; while (j < i) j = j + 1;\n  k = 0;\n  while (k < 3 - i) { k = k + 1; }\n"
          "  print(j * 10 + k);\n  i = i + 1;\n}"},
         Num("3") + Num("12") + Num("21") + Num("30") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(AfterInnerLoops, Cases());

}  // namespace
}  // namespace fennimarch::testing
