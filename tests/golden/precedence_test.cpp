// How operators group, seen in printed results. Each script is chosen so
// that any other grouping would print something else.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

std::vector<GoldenCase> Cases() {
    return {
        // Arithmetic: "*" and "/" before "+" and "-"; all four left to right.
        {"times_before_plus",
         {"print(2 + 3 * 4); print(2 * 3 + 4 * 5); print(8 - 2 * 3); print((2 + 3) * 4);"},
         Num("14") + Num("26") + Num("2") + Num("20") + kEnd},
        {"minus_and_plus_left_to_right", {"print(10 - 3 - 2); print(1 - 2 + 3);"}, Num("5") + Num("2") + kEnd},
        {"division_left_to_right", {"print(24 / 4 / 2);"}, Num("3") + kEnd},
        // "<" and ">" group from the right, below arithmetic.
        {"less_groups_from_the_right", {"print(3 < 2 < 1);"}, Num("0") + kEnd},
        {"less_then_greater_groups_from_the_right", {"print(1 < 5 > 0);"}, Num("0") + kEnd},
        {"sum_before_comparison", {"print(1 + 2 < 3);"}, Num("0") + kEnd},
        // "||", "&&", "==" and "!=" share the lowest level, left to right.
        {"or_then_and_left_to_right", {"print(1 || 1 && 0);"}, Num("0") + kEnd},
        {"and_then_or_left_to_right", {"print(0 && 0 || 1);"}, Num("1") + kEnd},
        {"equal_then_not_equal_left_to_right", {"print(1 == 2 != 0);"}, Num("0") + kEnd},
        {"comparison_before_equality", {"print(0 == 2 < 3);"}, Num("0") + kEnd},
        {"comparisons_before_and", {"print(2 < 3 && 5 > 4);"}, Num("1") + kEnd},
        // "!" takes in arithmetic and comparisons, but not the lowest level.
        {"not_before_equality", {"print(!0 == 2);"}, Num("0") + kEnd},
        {"not_takes_in_a_comparison", {"print(!1 < 2);"}, Num("0") + kEnd},
        {"not_takes_in_a_sum", {"print(!0 + 1);"}, Num("0") + kEnd},
        {"not_before_and", {"print(!0 && 0);"}, Num("0") + kEnd},
        // "=" takes in the same as "!", and groups from the right.
        {"assignment_before_equality", {"x = 1 == 2; print(x);"}, Num("1") + kEnd},
        {"assignment_takes_in_a_comparison", {"x = 3 < 2; print(x);"}, Num("0") + kEnd},
        {"assignment_before_or", {"x = 0 || 5; print(x);"}, Num("0") + kEnd},
        {"assignment_chain",
         {"x = y = 4; print(x); print(y); z = 2 + 3 * 4; print(z);"},
         Num("4") + Num("4") + Num("14") + kEnd},
        {"assignment_as_right_operand", {"print(1 + x = 5); print(x);"}, Num("6") + Num("5") + kEnd},
        {"not_of_an_assignment", {"print(!x = 1); print(x);"}, Num("0") + Num("1") + kEnd},
        // The target of "=" is a single name: in a + b = 3 it is b, and a
        // parenthesised sum is no target at all.
        {"assignment_to_the_last_name_of_a_sum",
         {"a = 1; b = 2; print(a + b = 3); print(b);"},
         Num("4") + Num("3") + kEnd},
        {"sum_is_no_assignment_target", {"a = 1; b = 2; (a + b) = 3;"}, ErrorLine(1, "=", "parse error"), 1},
        // else goes to the nearest if, but past a loop to the if around it.
        {"else_to_the_inner_if", {"if (0) if (0) print(1); else print(2);"}, kEnd},
        {"else_past_a_loop_to_the_outer_if", {"if (0) while (0) ; else print(2);"}, Num("2") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(GoldenPrecedence, Cases());

}  // namespace
}  // namespace fennimarch::testing
