// The line counter counts the text of a loop again on every pass, so it
// passes the 32-bit range in a long loop over many lines: error lines quote
// the true number, in the same form, inside the loop and after it.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

// 215,000 passes over 10,000 line ends: during pass p the counter stands at
// 1 + p * 10,000; after the loop (whose body is scanned once more, skipped)
// and the next line end, at 1 + 215,001 * 10,000 + 1.
std::string LongLoop() {
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "\r\n";
    return "i = 0; while (i < 215000) {" + lines + "if (i == 214999) print(z); i = i + 1; }\r\nprint(y);";
}

std::vector<GoldenCase> Cases() {
    const std::string undefined = "use undefined varible\r\n";
    return {
        {"past_the_32_bit_range",
         {LongLoop()},
         ErrorLine(2150000001, ")", undefined) + Num("0") + ErrorLine(2150010002, ")", undefined) + Num("0") + kEnd},
        // An inner loop's first pass in a later outer pass, where the
        // outer pass's record ends and the inner loop's takes over, after
        // the line ends before its WHILE: the outer body spans 14 lines.
        {"inner_loop_first_pass_after_line_ends",
         {"i = 0;\nwhile (i < 3) {\n    j = 0;\n\n    while (j < 2) {\n        if (j == 0) print(z);\n"
          "        j = j + 1;\n    }\n    i = i + 1;\n}\nprint(y);"},
         ErrorLine(6, ")", undefined) + Num("0") + ErrorLine(20, ")", undefined) + Num("0") +
             ErrorLine(34, ")", undefined) + Num("0") + ErrorLine(53, ")", undefined) + Num("0") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(LineCounter, Cases());

}  // namespace
}  // namespace fennimarch::testing
