// Runs under a limit on the process's address space, as shared servers and
// CI machines often set one: the engine works within what it may map, and
// running out of it ends the run with "out of memory", after which the next
// run of the same process still works.
#include <string>
#include <vector>

#include "golden_case.h"
#include "sanitizer_build.h"

namespace fennimarch::testing {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;
const std::vector<std::size_t> kLimits = {1024 * kMebibyte, 256 * kMebibyte};

struct LimitedCase {
    std::string name;
    std::vector<std::string> scripts;
    std::string expected;
    int exitCode;
};

std::string LimitName(std::size_t limit) { return std::to_string(limit / kMebibyte) + " MiB"; }

TEST(AddressSpaceLimit, ScriptsRunWithinIt) {
    SKIP_UNDER_SANITIZER_SHADOW_MEMORY();
    const std::vector<LimitedCase> cases = {
        {"print", {"print(1);"}, Num("1") + kEnd, 0},
        // Nine million temporaries: the store grows past its first reservation.
        {"temporaries", {"i = 0; while (i < 3000000) i = i + 1; print(i);"}, Num("3e+06") + kEnd, 0},
        {"texts",
         {"s = \"\"; i = 0; while (i < 5000) { s = s + \"abcdefghij\"; i = i + 1; } print(i); print(s == s + \"\");"},
         Num("5000") + Num("1") + kEnd,
         0},
    };
    for (std::size_t limit : kLimits) {
        for (const LimitedCase& c : cases) {
            for (bool replay : {true, false}) {
                std::vector<std::string> options;
                if (!replay) options.push_back("--no-replay");
                ProcessResult r = RunScripts(c.scripts, options, {limit});
                const std::string where = c.name + " under " + LimitName(limit) + (replay ? "" : ", not replayed");
                EXPECT_EQ(Printable(r.out), Printable(c.expected)) << where;
                EXPECT_EQ(r.exitCode, c.exitCode) << where << "\n" << r.err;
            }
        }
    }
}

// Taking memory until none is left: one "out of memory" line ends the run,
// and the process goes on to the next run. A text that doubles fails at a
// large allocation, so the next run has room and prints the variable the
// first one set; memory taken in small pieces may leave the next run
// nothing, and then it too ends with "out of memory", but the process lives.
TEST(AddressSpaceLimit, ExhaustionEndsTheRunAndTheProcessGoesOn) {
    SKIP_UNDER_SANITIZER_SHADOW_MEMORY();
    struct Exhaustion {
        std::string script;
        bool nextRunHasRoom;
    };
    const std::vector<Exhaustion> cases = {
        {"x = 7; s = \"x\"; while (1) s = s + s;", true},
        {"x = 7; i = 0; while (1) i = i + 1;", false},
        {"x = 7; i = 0; while (1) { i = i + 1; t = \"text\" + i; }", false},
    };
    const std::string outOfMemory = "\">out of memory\r\n";
    for (std::size_t limit : kLimits) {
        for (const Exhaustion& c : cases) {
            ProcessResult r = RunScripts({c.script, "print(x);"}, {}, {limit});
            const std::string where = c.script + " under " + LimitName(limit) + "\n" + Printable(r.out) + r.err;
            EXPECT_EQ(r.exitCode, 1) << where;
            ASSERT_EQ(r.out.rfind("<Error Line1:\"", 0), 0u) << where;
            std::size_t firstEnd = r.out.find(outOfMemory);
            ASSERT_NE(firstEnd, std::string::npos) << where;
            std::string next = r.out.substr(firstEnd + outOfMemory.size());
            if (c.nextRunHasRoom || next == Num("7") + kEnd) {
                EXPECT_EQ(Printable(next), Printable(Num("7") + kEnd)) << where;
            } else {
                EXPECT_TRUE(next.ends_with(outOfMemory)) << where;
                EXPECT_EQ(next.find("<Error"), next.rfind("<Error")) << where;
            }
        }
    }
}

}  // namespace
}  // namespace fennimarch::testing
