// Stopping a run at any moment, many times in one process: the run ends
// with "run stopped" (or its end marker, when it was over first), the output
// up to the stop is complete, and the next run sees the variables exactly
// as the statements executed before the stop left them. A stop lands
// between two tokens, so each assignment is either done or not done.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

std::string output;
void Capture(void*, const char* text, std::size_t length) {
    ASSERT_EQ(text[length], '\0');
    output.append(text, length);
}

const std::string kEnd = "<Fennimarch>End\r\n";
const std::string kStopped = "run stopped\r\n";

std::string RunAndCollect(const std::string& script) {
    output.clear();
    RegisterBuiltins();
    RunScript(script);
    return output;
}

struct StoppedRun {
    RunResult result;
    std::string out;
};

// Runs `script` on a worker thread and asks it to stop after a random
// pause of up to `maxMicroseconds`; the request is repeated until the run
// has ended, since one made before the run starts is dropped.
StoppedRun RunAndStop(const std::string& script, std::mt19937& random, int maxMicroseconds) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    StoppedRun run{};
    output.clear();
    std::thread worker([&] {
        RegisterBuiltins();
        started = true;
        run.result = RunScript(script);
        finished = true;
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<unsigned>(maxMicroseconds + 1)));
    while (!finished) {
        RequestStop();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    worker.join();
    run.out = output;
    return run;
}

// A run either was stopped, and then its last text is the one error line
// "run stopped", or it ended by itself with the end marker.
void ExpectStoppedOrEnded(const StoppedRun& run, const std::string& script) {
    if (run.result == RunResult::Stopped) {
        const std::size_t line = run.out.rfind("<Error Line");
        ASSERT_NE(line, std::string::npos) << script;
        EXPECT_EQ(run.out.find("<Error Line"), line) << "more than one error line: " << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - kStopped.size()), kStopped) << script;
        EXPECT_EQ(run.out.find(kEnd), std::string::npos) << script;
    } else {
        ASSERT_EQ(run.result, RunResult::Accepted) << script;
        ASSERT_GE(run.out.size(), kEnd.size());
        EXPECT_EQ(run.out.substr(run.out.size() - kEnd.size()), kEnd) << script;
        EXPECT_EQ(run.out.find("<Error"), std::string::npos) << run.out;
    }
}

// Loops of different shapes (a block, an if-else body, nested loops with
// continue and break, loops deep in blocks), each keeping j = 2 * i after
// every pass, where i is advanced first. After a stop, j - 2 * i is 0, or
// -2 when the stop fell between the two assignments.
TEST(StopSafety, AssignmentsAreDoneOrNotDone) {
    SetOutputSink(Capture, nullptr);
    const std::vector<std::string> loops = {
        "while (1) { i = i + 1; j = i * 2; }",
        "while (1) if (i < 0) break; else { i = i + 1; j = i * 2; }",
        "while (1) { k = 0; while (k < 3) { k = k + 1; if (k == 2) continue; i = i + 1; j = i * 2; } }",
        "while (i > 0 - 1) { { { if (1) { i = i + 1; } else i = 0 - 5; j = (i + 0) * 2; } } }",
        "k = 0; while (k < 2000) { k = k + 1; w = 0; while (1) { w = w + 1; if (w > 5) break; i = i + 1; j = i * 2; } "
        "}",
    };
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        for (const std::string& loop : loops) {
            ASSERT_EQ(RunAndCollect("i = 0; j = 0;"), kEnd);
            StoppedRun run = RunAndStop(loop, random, 3000);
            ExpectStoppedOrEnded(run, loop);
            const std::string check = RunAndCollect("print(j - 2 * i); print(i > 0 - 1);");
            EXPECT_TRUE(check == "<NUM>0\r\n<NUM>1\r\n" + kEnd || check == "<NUM>-2\r\n<NUM>1\r\n" + kEnd)
                << loop << "\n"
                << check;
            if (HasFailure()) return;
        }
    }
    SetOutputSink(nullptr, nullptr);
}

// Lines printed before a stop all arrive, in order, and the counter they
// show agrees with the variable: p is advanced, then printed, so after a
// stop p is the last number printed, or one more.
TEST(StopSafety, OutputBeforeTheStopIsComplete) {
    SetOutputSink(Capture, nullptr);
    std::mt19937 random(7);
    for (int round = 0; round < 150; ++round) {
        ASSERT_EQ(RunAndCollect("p = 0;"), kEnd);
        const std::string loop = "while (1) { p = p + 1; print(p); }";
        StoppedRun run = RunAndStop(loop, random, 3000);
        ExpectStoppedOrEnded(run, loop);
        std::string expected;
        std::size_t lines = 0;
        const std::size_t errorAt = run.out.rfind("<Error Line");
        const std::string printed = run.out.substr(0, errorAt);
        while (expected.size() < printed.size()) {
            char line[32];
            std::snprintf(line, sizeof line, "<NUM>%g\r\n", static_cast<double>(++lines));
            expected += line;
        }
        ASSERT_EQ(printed, expected);
        const std::string check = RunAndCollect("print(p - " + std::to_string(lines) + ");");
        EXPECT_TRUE(check == "<NUM>0\r\n" + kEnd || check == "<NUM>1\r\n" + kEnd) << lines << " lines, then " << check;
        if (HasFailure()) return;
    }
    SetOutputSink(nullptr, nullptr);
}

// Stops during texts being built and during runs that end by themselves
// leave the engine working: each following run is complete.
TEST(StopSafety, EngineWorksAfterEveryStop) {
    SetOutputSink(Capture, nullptr);
    const std::vector<std::string> scripts = {
        "s = \"\"; n = 0; while (n < 3000) { s = s + \"ab\"; n = n + 1; }",
        "n = 0; while (n < 300) { n = n + 1; if (n == 150) print(\"half\"); } print(sin(n) * 0);",
        "q = \"x\"; while (1) { q = \"y\" + 1; r = cos(q); }",
    };
    std::mt19937 random(99);
    for (int round = 0; round < 60; ++round) {
        for (const std::string& script : scripts) {
            StoppedRun run = RunAndStop(script, random, 2000);
            ExpectStoppedOrEnded(run, script);
            EXPECT_EQ(RunAndCollect("z = 1; while (z < 4) z = z + 1; print(z);"), "<NUM>4\r\n" + kEnd);
            if (HasFailure()) return;
        }
    }
    SetOutputSink(nullptr, nullptr);
}

}  // namespace
}  // namespace fennimarch
