// The loop replay under the engine's limits: its records never change what
// a script does under a memory ceiling, and a stop request is seen inside
// a long replayed pass, not only at its end.
#include <string>
#include <vector>

#include "golden_case.h"

namespace fennimarch::testing {
namespace {

std::string Repeated(const std::string& statement, int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += statement;
    return script;
}

bool Accepted(const std::string& script, std::size_t limit) {
    ProcessResult r = RunScripts({script}, {"--no-replay", "--memory-limit", std::to_string(limit)});
    return r.exitCode == 0;
}

// The smallest ceiling under which one run of `script` in a fresh process
// is accepted, to within 1 KB.
std::size_t OneRunsNeed(const std::string& script) {
    std::size_t low = 1024, high = std::size_t{64} << 20;
    EXPECT_TRUE(Accepted(script, high));
    while (high - low > 1024) {
        const std::size_t middle = low + (high - low) / 2;
        (Accepted(script, middle) ? high : low) = middle;
    }
    return high;
}

// Every loop is recorded and the record dropped when the next run starts;
// the records used to stay on the account, so that a few runs later every
// run ended "out of memory". The script's own temporaries (one per loop
// condition) are kept for the process, as those of the same script with
// `if` in place of `while` are, and take the same room.
TEST(ReplayUnderACeiling, RecordsChangeNoOutcome) {
    const std::string loops = Repeated("while (0) ; ", 2000);
    const std::string branches = Repeated("if (0) ; ", 2000);
    const std::vector<std::string> runs(200, loops);
    // The runner holds every input until its run: their room comes on top.
    const std::string limit = std::to_string(4 * OneRunsNeed(loops) + (runs.size() + 1) * loops.size());
    ProcessResult replayed = RunScripts(runs, {"--memory-limit", limit});
    ProcessResult plain = RunScripts(runs, {"--no-replay", "--memory-limit", limit});
    ProcessResult ifs = RunScripts(std::vector<std::string>(200, branches), {"--memory-limit", limit});
    EXPECT_EQ(Printable(replayed.out), Printable(plain.out));
    EXPECT_EQ(Printable(replayed.out), Printable(ifs.out));
    EXPECT_EQ(replayed.exitCode, plain.exitCode);
    // What fails at all is the temporaries' storage doubling, a handful of
    // times in 200 runs.
    std::size_t accepted = 0;
    for (std::size_t at = replayed.out.find(kEnd); at != std::string::npos; at = replayed.out.find(kEnd, at + 1))
        ++accepted;
    EXPECT_GE(accepted, 190u) << Printable(replayed.out.substr(0, 2000));
}

// A loop body of many statements that runs a few passes: its record is
// bounded by the text it covers, so the process holds about what it holds
// without replay (a whole record took some 400 bytes a statement), with the
// same output.
TEST(ReplayCost, ALongBodyOfFewPassesHoldsWhatThePlainParseHolds) {
    const std::string script = "i = 0; while (i < 3) { i = i + 1; " + Repeated("x=1;", 500000) + "} print(i);";
    ProcessResult replayed = RunScripts({script});
    ProcessResult plain = RunScripts({script}, {"--no-replay"});
    EXPECT_EQ(Printable(replayed.out), Printable(plain.out));
    EXPECT_EQ(replayed.out, Num("3") + kEnd);
    EXPECT_LE(replayed.peakKilobytes, plain.peakKilobytes * 11 / 10 + 2048)
        << "replayed " << replayed.peakKilobytes << " KiB, plain " << plain.peakKilobytes << " KiB";
}

// Records are refused, not the run, when they do not fit: a loop recorded
// under a ceiling that barely holds the script gives the same output as
// without replay, for ceilings all around its need.
TEST(ReplayUnderACeiling, TightCeilingsGiveThePlainOutput) {
    const std::string script =
        "i = 0; s = \"\"; while (i < 300) { s = s + \"ab\"; if (i == 150) print(s); i = i + 1; } print(i);";
    const std::size_t need = OneRunsNeed(script);
    for (std::size_t limit = need - 8192; limit <= need + 8192; limit += 1024) {
        const std::vector<std::string> options = {"--memory-limit", std::to_string(limit)};
        ProcessResult replayed = RunScripts({script, "print(i);"}, options);
        std::vector<std::string> plainOptions = options;
        plainOptions.insert(plainOptions.begin(), "--no-replay");
        ProcessResult plain = RunScripts({script, "print(i);"}, plainOptions);
        EXPECT_EQ(Printable(replayed.out), Printable(plain.out)) << "limit " << limit;
        EXPECT_EQ(replayed.exitCode, plain.exitCode) << "limit " << limit;
    }
}

// The first two passes skip the comparisons (the second is the one
// recorded); every later pass is replayed as a program and compares two
// 16 MB texts 12,000 times, some 15 s of work. The timeout must end the run
// inside such a pass, the third, or an earlier one on a machine slow enough
// to spend the timeout before it. The child is killed after 60 s, which
// fails the test. The timeout leaves the first line (building the texts)
// room to finish on a slow, busy machine or in the sanitizer build.
TEST(ReplayAndStop, TimeoutEndsALongReplayedPass) {
    const std::string script =
        "s = \"x\"; n = 0; while (n < 24) { s = s + s; n = n + 1; } a = s + \"a\"; b = s + \"b\";\r\n"
        "go = 0; while (1) { if (go > 1) { " +
        Repeated("x = a == b; ", 12000) + "} go = go + 1; }";
    const std::string file = WriteTempFile(script);
    ProcessResult r =
        RunProgram({"timeout", "-s", "KILL", "60", RunnerPath(), "--timeout", "3", file, WriteTempFile("print(go);")});
    EXPECT_EQ(r.exitCode, 3);
    // Stopped in the second line, with the next run going on.
    const std::string stopped = "\">run stopped\r\n";
    EXPECT_EQ(r.out.rfind("<Error Line2:\"", 0), 0u) << Printable(r.out.substr(0, 200));
    ASSERT_NE(r.out.find(stopped), std::string::npos) << Printable(r.out.substr(0, 200));
    const std::string tail = r.out.substr(r.out.find(stopped));
    EXPECT_TRUE(tail == stopped + Num("2") + kEnd || tail == stopped + Num("1") + kEnd ||
                tail == stopped + Num("0") + kEnd)
        << Printable(tail);
}

// A loop whose passes run an inner loop, all of it replayed as programs
// that run one another without coming back to the parse between passes:
// the timeout still ends it, and the next run goes on.
TEST(ReplayAndStop, TimeoutEndsNestedReplayedLoops) {
    const std::string script = "i = 0; while (1) { j = 0; while (j < 100) { j = j + 1; } i = i + 1; }";
    ProcessResult r = RunProgram({"timeout", "-s", "KILL", "60", RunnerPath(), "--timeout", "1", WriteTempFile(script),
                                  WriteTempFile("print(i > 2);")});
    EXPECT_EQ(r.exitCode, 3);
    const std::string stopped = "\">run stopped\r\n";
    ASSERT_NE(r.out.find(stopped), std::string::npos) << Printable(r.out.substr(0, 200));
    EXPECT_EQ(r.out.substr(r.out.find(stopped)), stopped + Num("1") + kEnd);
}

}  // namespace
}  // namespace fennimarch::testing
