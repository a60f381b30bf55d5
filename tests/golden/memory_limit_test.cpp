// The memory ceiling: a script that keeps taking memory ends its run with
// one "out of memory" error line, and the next run of the same process
// works, with the variables set before.
#include <string>
#include <vector>

#include "golden_case.h"
#include "sanitizer_build.h"

namespace fennimarch::testing {
namespace {

const std::string kOutOfMemory = "out of memory\r\n";
const std::vector<std::string> kOneMebibyte = {"--memory-limit", "1048576"};

std::vector<GoldenCase> Cases() {
    return {
        // The text doubles on every pass; the ';' after s + s is the token
        // read last when the addition runs.
        {"doubling_text",
         {"x = 5; s = \"x\"; while (1) s = s + s;", "print(x);"},
         ErrorLine(1, ";", kOutOfMemory) + Num("5") + kEnd,
         1,
         kOneMebibyte},
        {"doubling_text_through_a_second_variable",
         {"x = 6; s = \"ab\"; while (1) { t = s + s; s = t; }", "print(x); print(\"next\");"},
         ErrorLine(1, ";", kOutOfMemory) + Num("6") + Str("next") + kEnd,
         1,
         kOneMebibyte},
        // A later run that needs more memory of its own ends the same way,
        // and the run after it still works.
        {"a_second_exhaustion",
         {"x = 8; s = \"x\"; while (1) s = s + s;", "t = \"y\"; while (1) t = t + t;", "print(x);"},
         ErrorLine(1, ";", kOutOfMemory) + ErrorLine(1, ";", kOutOfMemory) + Num("8") + kEnd,
         1,
         kOneMebibyte},
    };
}

FENNIMARCH_GOLDEN_SUITE(MemoryLimit, Cases());

// Memory taken a little at a time: which allocation meets the ceiling, and
// so the token quoted, depends on how the engine lays out its storage, but
// there is exactly one error line, it says "out of memory", and the next
// run works. Temporaries count too: they are never released.
TEST(MemoryCeiling, SlowGrowthEndsTheRun) {
    const std::vector<std::string> scripts = {
        "x = 9; i = 0; while (1) i = i + 1;",
        "x = 9; s = \"\"; while (1) s = s + \"abcdefgh\";",
        "x = 9; i = 0; while (1) { i = i + 1; t = \"text\" + i; }",
    };
    for (const std::string& script : scripts) {
        ProcessResult r = RunScripts({script, "print(x);"}, kOneMebibyte);
        const std::string tail = "\">" + kOutOfMemory + Num("9") + kEnd;
        ASSERT_GE(r.out.size(), tail.size()) << script << "\n" << Printable(r.out);
        EXPECT_EQ(r.out.rfind("<Error Line1:\"", 0), 0u) << script << "\n" << Printable(r.out);
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << script << "\n" << Printable(r.out);
        EXPECT_EQ(r.out.find("<Error"), r.out.rfind("<Error")) << script << "\n" << Printable(r.out);
        EXPECT_EQ(r.exitCode, 1) << script;
    }
}

}  // namespace
}  // namespace fennimarch::testing

namespace fennimarch::testing {
namespace {

// What the ceiling bounds is the process's real memory: a script that keeps
// taking memory of any kind under a 10 MB ceiling never makes the runner's
// peak resident memory pass that of a trivial run by more than the ceiling
// and a fixed overhead. Each ends with one "out of memory" line.
TEST(MemoryCeiling, BoundsThePeakResidentMemory) {
    // A sanitizer's shadow memory, red zones and quarantine grow with every
    // byte the program touches.
    if (kSanitizerShadowMemory) GTEST_SKIP() << "resident memory under a sanitizer includes its own bookkeeping";
    const std::string ceiling = "10000000";
    const long overheadKilobytes = 4096;
    const std::string literal(100000, 'x');
    const std::vector<std::string> scripts = {
        // A long text literal (made once, shared by every pass) joined with a
        // number into a new text on every pass.
        "i = 0; while (i < 20000) { s = \"" + literal + "\" + i; i = i + 1; }",
        "i = 0; while (1) { t = \"\" + i; i = i + 1; }",
        "i = 0; while (1) { t = \"ab\"; i = i + 1; }",
        "i = 0; while (1) i = i + 1;",
        "s = \"\"; while (1) s = s + \"abcdefgh\";",
        "s = \"x\"; while (1) s = s + s;",
    };
    for (bool replay : {true, false}) {
        std::vector<std::string> options = {"--memory-limit", ceiling};
        if (!replay) options.push_back("--no-replay");
        const long baseline = RunScripts({"print(1);"}, options).peakKilobytes;
        for (const std::string& script : scripts) {
            ProcessResult r = RunScripts({script}, options);
            const std::string where = script.substr(0, 60) + (replay ? "" : " (not replayed)");
            EXPECT_LE(r.peakKilobytes - baseline, 10000000 / 1024 + overheadKilobytes)
                << where << ": peak " << r.peakKilobytes << " KB, a trivial run's " << baseline << " KB";
            EXPECT_TRUE(r.out.ends_with("\">" + kOutOfMemory)) << where << "\n" << Printable(r.out.substr(0, 200));
            EXPECT_EQ(r.out.find("<Error"), r.out.rfind("<Error")) << where;
            EXPECT_EQ(r.exitCode, 1) << where;
        }
    }
}

}  // namespace
}  // namespace fennimarch::testing
