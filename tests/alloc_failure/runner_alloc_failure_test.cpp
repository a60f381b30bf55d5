// Allocation-failure injection for the runner as a whole: for each command
// line, the k-th allocation of the process fails, for every k up to its
// total. The runner never aborts: it either gives its usual output and
// status (the failure was absorbed), or says "out of memory" (an error
// line of a run, or one line on standard error) and ends with status 1,
// the runs after a failed one going on as usual. (Allocations before main,
// the engine's static state, are left out: nothing could catch them.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner_process.h"

namespace fennimarch::testing {
namespace {

struct Invocation {
    const char* name;
    std::vector<std::string> args;
    std::string input;     // standard input
    bool session = false;  // runs typed in a session leave the status as it is
};

// What the child wrote to its report file, which is emptied first.
std::string TakeReport(const std::string& path) {
    std::ifstream file(path);
    std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::ofstream(path, std::ios::trunc);
    return report;
}

TEST(RunnerAllocationFailure, EveryAllocationMayFail) {
    const std::string file =
        WriteTempFile("i = 0; t = \"\";\nwhile (i < 3) { t = t + i; print(t); i = i + 1; }\nprint(sin(0), \"x\");\n");
    const std::vector<Invocation> invocations = {
        {"two runs", {"-e", "x = 1; s = \"ab\" + x; print(s);", "-e", "print(x + 1);"}, ""},
        {"a file and standard input", {file, "-"}, "print(\"in\");\n"},
        {"a time and memory limit", {"--timeout", "30", "--memory-limit", "1000000", file}, ""},
        {"an interactive session",
         {"-e", "x = 2;", "-i"},
         "while (x) {\nprint(x); x = x - 1;\n}\nprint(\"end\");\n",
         true},
    };
    const std::string report = WriteTempFile("");
    for (const Invocation& c : invocations) {
        std::vector<std::string> command = {FENNIMARCH_FAILING_RUNNER};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const ProcessResult usual = RunProgram(command, c.input);
        ASSERT_EQ(usual.err, "") << c.name;
        std::size_t outOfMemory = 0;
        for (std::size_t k = 1;; ++k) {
            std::vector<std::string> failing = {"env", "FENNIMARCH_FAIL_ALLOCATION=" + std::to_string(k),
                                                "FENNIMARCH_ALLOCATION_REPORT=" + report};
            failing.insert(failing.end(), command.begin(), command.end());
            const ProcessResult r = RunProgram(failing, c.input);
            const std::string where = std::string(c.name) + ", allocation " + std::to_string(k);
            ASSERT_NE(r.exitCode, -1) << where << ": killed by a signal\n" << r.err;
            const std::string reached = TakeReport(report);
            ASSERT_NE(reached, "") << where << ": no report, status " << r.exitCode << "\n" << r.err;
            if (reached == "not reached") {
                EXPECT_EQ(Printable(r.out), Printable(usual.out)) << where;
                break;
            }
            if (r.out == usual.out && r.exitCode == usual.exitCode) continue;
            ++outOfMemory;
            EXPECT_TRUE(r.exitCode == 1 || (c.session && r.exitCode == usual.exitCode))
                << where << ": status " << r.exitCode << "\n"
                << r.err;
            const bool said = r.out.find(">out of memory\r\n") != std::string::npos ||
                              r.err.find("out of memory") != std::string::npos;
            EXPECT_TRUE(said) << where << "\n" << Printable(r.out) << r.err;
            if (HasFailure()) return;
        }
        EXPECT_GT(outOfMemory, 0u) << c.name << ": no failure was noticed";
    }
}

}  // namespace
}  // namespace fennimarch::testing
