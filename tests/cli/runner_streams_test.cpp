// The runner against failing output streams and endless or oversized
// input: a failed write is reported once and ends everything with status 4;
// input is refused at its first NUL byte and when it and its copy pass
// the memory ceiling, without reading on.
#include <gtest/gtest.h>

#include <string>

#include "golden_case.h"
#include "runner_process.h"

namespace fennimarch::testing {
namespace {

// Runs a bash command line in which $RUNNER is the runner.
ProcessResult RunShell(const std::string& command) {
    return RunProgram({"bash", "-c", "RUNNER='" + RunnerPath() + "'; " + command});
}

const std::string kWriteError = "fennimarch: cannot write to standard output: ";

TEST(RunnerOutput, AFailedWriteIsReportedOnceAndEndsEverything) {
    struct Case {
        const char* name;
        const char* command;
        const char* reason;
    };
    // The second -e would print after the first run; its output would fail
    // again and must not be reported a second time.
    for (const Case& c :
         {Case{"full device", "\"$RUNNER\" -e 'print(1);' -e 'print(2);' >/dev/full", "No space left on device"},
          Case{"closed", "\"$RUNNER\" -e 'print(1);' -e 'print(2);' >&-", "Bad file descriptor"}}) {
        ProcessResult r = RunShell(c.command);
        EXPECT_EQ(r.exitCode, 4) << c.name;
        EXPECT_EQ(r.err, kWriteError + c.reason + "\n") << c.name;
    }
}

TEST(RunnerOutput, AnEndlessLoopEndsWhenTheReaderIsGone) {
    // SIGPIPE ignored, as some shells and services start their children:
    // the write fails with EPIPE instead of killing the runner. --timeout
    // keeps a runner that fails to notice from hanging the test (status 3).
    ProcessResult r = RunShell(
        "trap '' PIPE; \"$RUNNER\" --timeout 60 -e 'while (1) print(1);' -e 'print(2);' | head -c 100 >/dev/null; "
        "exit ${PIPESTATUS[0]}");
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.err, kWriteError + "Broken pipe\n");
}

TEST(RunnerInput, AnEndlessInputOfNulBytesIsRefusedAtOnce) {
    ProcessResult file = RunRunner({"/dev/zero"});
    EXPECT_EQ(file.exitCode, 2);
    EXPECT_EQ(file.err, "fennimarch: /dev/zero: holds a NUL byte at offset 0\n");
    ProcessResult piped = RunShell("\"$RUNNER\" < /dev/zero");
    EXPECT_EQ(piped.err, "fennimarch: standard input: holds a NUL byte at offset 0\n");

    // A NUL far into the text: its offset counts the blocks read before.
    std::string late = WriteTempFile(std::string(200000, ' ') + std::string(1, '\0'));
    EXPECT_EQ(RunRunner({late}).err, "fennimarch: " + late + ": holds a NUL byte at offset 200000\n");
}

// A regular file on standard input is measured before it is read: the
// runner must go back to where the caller left it, not to its start.
TEST(RunnerInput, StandardInputIsReadFromWhereItStands) {
    const std::string file = WriteTempFile("not a script\nprint(2);\n");
    ProcessResult r = RunShell("{ read -r skipped; \"$RUNNER\"; } < '" + file + "'");
    EXPECT_EQ(Printable(r.out), Printable(Num("2") + kEnd));
    EXPECT_EQ(r.exitCode, 0);
}

TEST(RunnerInput, InputIsBoundedByTheMemoryCeiling) {
    // Held by the runner and copied by the engine, an input takes twice its
    // length of the limit.
    const std::string tooLong =
        "fennimarch: standard input: out of memory: its run would take more than the memory limit of 100000 bytes "
        "(see --memory-limit)\n";
    ProcessResult endless = RunShell("yes | \"$RUNNER\" --memory-limit 100000");
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_EQ(endless.out, "");
    EXPECT_EQ(endless.err, tooLong);

    // Exactly half the ceiling is read and run; one byte more is refused,
    // from a file, a pipe or -e alike.
    EXPECT_EQ(RunRunner({"--memory-limit", "100000"}, std::string(50000, ' ')).out, kEnd);
    EXPECT_EQ(RunRunner({"--memory-limit", "100000"}, std::string(50001, ' ')).err, tooLong);
    const std::string file = WriteTempFile(std::string(50001, ' '));
    EXPECT_EQ(RunRunner({"--memory-limit", "100000", file}).err,
              "fennimarch: " + file + tooLong.substr(tooLong.find(": out of memory")));
    ProcessResult inlined = RunRunner({"--memory-limit", "100000", "-e", std::string(50001, ' ')});
    EXPECT_EQ(inlined.exitCode, 1);
    EXPECT_EQ(inlined.err, "fennimarch: -e" + tooLong.substr(tooLong.find(": out of memory")));
    // Line feeds count as the carriage return and line feed they become.
    EXPECT_EQ(RunRunner({"--memory-limit", "100000"}, std::string(25000, '\n')).out, kEnd);
    EXPECT_EQ(RunRunner({"--memory-limit", "100000"}, std::string(25001, '\n')).err, tooLong);
}

}  // namespace
}  // namespace fennimarch::testing
