// Scripts the fuzzer found faults with, kept as cases with their output.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

std::vector<GoldenCase> Cases() {
    return {
        // An empty text printed: its bytes were copied from no storage.
        {"print_empty_text",
         {"print(\"\"); s = \"\"; print(s); print(s + \"\"); print(\"\" + 1);"},
         Str("") + Str("") + Str("") + Str("1") + kEnd},
        // Numbers no 32-bit integer holds, shown by "%g", as numbers and as
        // texts; the fast path for whole numbers must not convert them.
        {"numbers_beyond_integers",
         {"print(1/0); print(0-1/0); print(3000000000); print(0-2147483648); print(2147483648);"
          " x = 1/0; s = \"\" + x; print(s); t = \"\" + 100000000000; print(t);"},
         Num("inf") + Num("-inf") + Num("3e+09") + Num("-2.14748e+09") + Num("2.14748e+09") + Str("inf") +
             Str("1e+11") + kEnd},
    };
}

FENNIMARCH_GOLDEN_SUITE(FuzzFindings, Cases());

}  // namespace
}  // namespace fennimarch::testing
