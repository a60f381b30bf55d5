// Calls at the wrong moment: a null script, a run started from inside the
// output sink or from a second thread while a run is in progress, the
// setters during a run, RegisterBuiltins under a tiny ceiling and a zero
// ceiling. Each is refused or handled in the documented way, and the run in
// progress goes on exactly as it would have.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

const std::string kEnd = "<Fennimarch>End\r\n";
const std::string kLoop = "i = 0; while (i < 5) { print(i); s = \"t\" + i; i = i + 1; } print(s + \"!\");";
const std::string kLoopOutput = "<NUM>0\r\n<NUM>1\r\n<NUM>2\r\n<NUM>3\r\n<NUM>4\r\n<STR>t4!\r\n" + kEnd;

// Each thread collects what its own runs print.
thread_local std::string collected;
void Collect(void*, const char* text, std::size_t length) { collected.append(text, length); }

void NoObserver(void*, const ErrorPosition&) {}

// Every call that uses the engine's state, made where it must be refused;
// the results, in order.
std::vector<bool> EveryRefusableCall() {
    return {
        RunScript("print(99);") == RunResult::Refused,
        RunScript(std::string_view("print(98);")) == RunResult::Refused,
        CheckScript("print(97);") == RunResult::Refused,
        !RegisterBuiltins(),
        !SetOutputSink(Collect, nullptr),
        !SetErrorObserver(NoObserver, nullptr),
        !SetMemoryLimit(1000),
        !SetLoopReplay(false),
        !SetParseTrace(true),
        !ResetEngine(),
        !SetProfile(true),
        !SetPrintObserver(nullptr, nullptr),
        [] {
            std::vector<ProfileLine> rows;
            return !ListProfile(rows);
        }(),
        [] {
            SwappedState state;
            return !state.Swap() && state.empty();
        }(),
    };
}
const std::vector<bool> kAllRefused(14, true);

class Misuse : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetOutputSink(Collect, nullptr));
        ASSERT_TRUE(SetLoopReplay(GetParam()));
        ASSERT_TRUE(RegisterBuiltins());
        collected.clear();
    }
    void TearDown() override { SetLoopReplay(true); }
};

TEST_P(Misuse, NullAndEmptyScriptsAreEmptyRuns) {
    EXPECT_EQ(RunScript(static_cast<const char*>(nullptr)), RunResult::Accepted);
    EXPECT_EQ(RunScript(std::string_view()), RunResult::Accepted);
    EXPECT_EQ(RunScript(std::string_view(nullptr, 0)), RunResult::Accepted);
    EXPECT_EQ(RunScript(""), RunResult::Accepted);
    EXPECT_EQ(collected, kEnd + kEnd + kEnd + kEnd);
}

// From inside the sink, in the middle of a loop: every call is refused and
// the loop goes on as if nothing had been asked.
std::vector<bool> fromSink;
void CollectAndMisuse(void*, const char* text, std::size_t length) {
    collected.append(text, length);
    if (std::string_view(text, length) == "<NUM>2\r\n") fromSink = EveryRefusableCall();
}

TEST_P(Misuse, CallsFromInsideTheSinkAreRefused) {
    ASSERT_TRUE(SetOutputSink(CollectAndMisuse, nullptr));
    fromSink.clear();
    EXPECT_EQ(RunScript(kLoop), RunResult::Accepted);
    EXPECT_EQ(fromSink, kAllRefused);
    EXPECT_EQ(collected, kLoopOutput);
    // Afterwards everything works again.
    ASSERT_TRUE(SetOutputSink(Collect, nullptr));
    collected.clear();
    EXPECT_EQ(RunScript(kLoop), RunResult::Accepted);
    EXPECT_EQ(collected, kLoopOutput);
}

// A second thread calls while the first thread's run waits inside its sink:
// every call is refused, and the first run completes unharmed.
struct Handshake {
    std::mutex mutex;
    std::condition_variable changed;
    bool runWaiting = false;
    bool callsMade = false;
};
Handshake handshake;

void CollectAndWait(void*, const char* text, std::size_t length) {
    collected.append(text, length);
    if (std::string_view(text, length) != "<NUM>2\r\n") return;
    std::unique_lock lock(handshake.mutex);
    handshake.runWaiting = true;
    handshake.changed.notify_all();
    handshake.changed.wait(lock, [] { return handshake.callsMade; });
}

TEST_P(Misuse, CallsFromASecondThreadDuringARunAreRefused) {
    ASSERT_TRUE(SetOutputSink(CollectAndWait, nullptr));
    handshake.runWaiting = handshake.callsMade = false;
    RunResult result{};
    std::string runOutput;
    std::thread runner([&] {
        collected.clear();
        result = RunScript(kLoop);
        runOutput = collected;
    });
    std::vector<bool> fromThread;
    {
        std::unique_lock lock(handshake.mutex);
        handshake.changed.wait(lock, [] { return handshake.runWaiting; });
        fromThread = EveryRefusableCall();
        RequestStop();  // allowed at any moment: it does reach the run
        handshake.callsMade = true;
        handshake.changed.notify_all();
    }
    runner.join();
    EXPECT_EQ(fromThread, kAllRefused);
    EXPECT_EQ(result, RunResult::Stopped);
    EXPECT_TRUE(runOutput.starts_with("<NUM>0\r\n<NUM>1\r\n<NUM>2\r\n<Error Line1:")) << runOutput;
    EXPECT_TRUE(runOutput.ends_with("run stopped\r\n")) << runOutput;
    ASSERT_TRUE(SetOutputSink(Collect, nullptr));
}

// Two threads running scripts as fast as they can: each run either proceeds,
// with exactly its own output, or is refused with none.
TEST_P(Misuse, RacingThreadsEachRunWholeOrNotAtAll) {
    std::atomic<int> accepted[2] = {0, 0};
    std::atomic<bool> failed{false};
    auto work = [&](int id) {
        const std::string script = "n" + std::to_string(id) + " = 0; while (n" + std::to_string(id) +
                                   " < 3) { print(n" + std::to_string(id) + "); n" + std::to_string(id) + " = n" +
                                   std::to_string(id) + " + 1; }";
        for (int i = 0; i < 300; ++i) {
            collected.clear();
            RegisterBuiltins();  // refused now and then; the functions stay registered
            RunResult result = RunScript(script);
            if (result == RunResult::Accepted && collected == "<NUM>0\r\n<NUM>1\r\n<NUM>2\r\n" + kEnd) {
                ++accepted[id];
            } else if (result != RunResult::Refused || !collected.empty()) {
                failed = true;
            }
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_FALSE(failed);
    EXPECT_GT(accepted[0] + accepted[1], 0);
}

INSTANTIATE_TEST_SUITE_P(LoopReplay, Misuse, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Replayed" : "NotReplayed";
});

// Registering the functions meets a ceiling too small for anything: it
// writes no error line (there is no run to end) and the next run reports
// the ceiling itself. A zero ceiling is refused.
TEST(MemoryLimitEdges, RegisterBuiltinsUnderATinyCeilingWritesNothing) {
    const std::size_t before = MemoryLimit();
    ASSERT_TRUE(ResetEngine());
    ASSERT_TRUE(SetOutputSink(Collect, nullptr));
    collected.clear();
    ASSERT_TRUE(SetMemoryLimit(1));
    EXPECT_TRUE(RegisterBuiltins());
    EXPECT_EQ(collected, "");
    EXPECT_EQ(RunScript("s = \"text\";"), RunResult::OutOfMemory);
    // The name s is the first thing to cost memory, before its token is read.
    EXPECT_EQ(collected, "<Error Line1:\"\">out of memory\r\n");
    collected.clear();
    ASSERT_TRUE(SetMemoryLimit(before));
    ASSERT_TRUE(ResetEngine());
    ASSERT_TRUE(RegisterBuiltins());
    EXPECT_EQ(RunScript("print(1);"), RunResult::Accepted);
    EXPECT_EQ(collected, "<NUM>1\r\n" + kEnd);
}

TEST(MemoryLimitEdges, ZeroIsRefused) {
    const std::size_t before = MemoryLimit();
    EXPECT_FALSE(SetMemoryLimit(0));
    EXPECT_EQ(MemoryLimit(), before);
    EXPECT_TRUE(SetMemoryLimit(before));
}

}  // namespace
}  // namespace fennimarch
