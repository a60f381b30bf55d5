// Allocation-failure injection: for each script, the k-th allocation of a
// run fails, for every k up to the run's total. Each time the run either
// completes as usual (the failure was absorbed) or ends with its usual
// output up to some point followed by one "out of memory" line; the next
// run in the process gives exactly its usual output; and, in the sanitizer
// build, nothing leaks.
//
// FENNIMARCH_ALLOC_FAILURE_SCRIPTS names more script files (separated by
// ':'; a directory stands for every file in it) for a longer sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "failing_allocator.h"
#include "fennimarch.hpp"

namespace fennimarch::testing {
namespace {

std::string collected;
void Collect(void*, const char* text, std::size_t length) {
    UncountedAllocations uncounted;
    collected.append(text, length);
}

struct Outcome {
    RunResult result;
    std::string out;
    std::size_t allocations;
};

// A run from the engine's state at program start, with the allocation
// numbered `failAt` failing (0: none).
Outcome RunFresh(const std::string& script, std::size_t failAt) {
    EXPECT_TRUE(ResetEngine());
    EXPECT_TRUE(RegisterBuiltins());
    collected.clear();
    ArmAllocationFailure(failAt);
    RunResult result = RunScript(script);
    std::size_t allocations = DisarmAllocationFailure();
    return {result, collected, allocations};
}

// Whether `out` is the start of `usual` followed by one out-of-memory line.
bool EndsOutOfMemory(const std::string& out, const std::string& usual) {
    const std::string kStart = "<Error Line";
    const std::string kMessage = "\">out of memory\r\n";
    std::size_t line = out.rfind(kStart);
    if (line == std::string::npos || !out.ends_with(kMessage)) return false;
    return usual.starts_with(std::string_view(out).substr(0, line));
}

const std::string kCheck = "zq = 0; while (zq < 3) { print(\"check\" + zq); zq = zq + 1; } print(sin(0));";
const std::string kCheckOutput = "<STR>check0\r\n<STR>check1\r\n<STR>check2\r\n<NUM>0\r\n<Fennimarch>End\r\n";

// The next run's usual output is known only when the script names no
// temporary: a named one is reached at a number that depends on how far
// the failed run got. Such scripts get a fresh engine first.
RunResult RunCheck(const std::string& script) {
    if (script.find("script_inner_temp_varible_") != std::string::npos) ResetEngine();
    RegisterBuiltins();
    return RunScript(kCheck);
}

// Every k up to the run's total (until the k-th allocation is not reached),
// or every `step`-th. Returns the number of runs that ended out of memory.
std::size_t SweepScript(const std::string& name, const std::string& script, std::size_t step) {
    const Outcome usual = RunFresh(script, 0);
    std::size_t outOfMemory = 0;
    for (std::size_t k = 1;; k += step) {
        const Outcome failed = RunFresh(script, k);
        const bool reached = AllocationFailed();
        if (!reached) {
            // Fewer allocations than k: the run is the usual one.
            EXPECT_EQ(failed.result, usual.result) << name;
            EXPECT_EQ(failed.out, usual.out) << name;
            break;
        }
        if (failed.result != usual.result || failed.out != usual.out) {
            ++outOfMemory;
            EXPECT_EQ(failed.result, RunResult::OutOfMemory) << name << ", allocation " << k;
            EXPECT_TRUE(EndsOutOfMemory(failed.out, usual.out)) << name << ", allocation " << k << ":\n" << failed.out;
        }
        collected.clear();
        EXPECT_EQ(RunCheck(script), RunResult::Accepted) << name << ", after allocation " << k;
        EXPECT_EQ(collected, kCheckOutput) << name << ", after allocation " << k;
        if (::testing::Test::HasFailure()) break;  // one case shows it; the rest would repeat it
    }
    return outOfMemory;
}

// The same in a fresh process for each k, where the run is the first of
// the process and so makes the engine's lasting structures too: the test
// program runs itself with --fail-allocation. The child says by its exit
// status what it saw; a leak found at its exit (in the sanitizer build)
// gives a status of its own.
enum ChildVerdict { kFailed = 0, kNotReached = 1, kWrongResult = 2, kWrongOutput = 3, kCheckWrong = 4 };

std::string WriteFile(const std::string& name, const std::string& content) {
    std::string path = (std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The child: argv is k, the replay setting, the script's file, the file of
// its usual output and the usual result.
int FailAllocationInChild(char** argv) {
    const std::size_t k = std::strtoull(argv[0], nullptr, 10);
    const std::string script = ReadFile(argv[2]);
    const std::string usualOut = ReadFile(argv[3]);
    const auto usualResult = static_cast<RunResult>(std::atoi(argv[4]));
    SetOutputSink(Collect, nullptr);
    SetLoopReplay(std::string(argv[1]) == "1");
    RegisterBuiltins();
    ArmAllocationFailure(k);
    RunResult result = RunScript(script);
    DisarmAllocationFailure();
    int verdict = kFailed;
    if (!AllocationFailed()) {
        verdict = result == usualResult && collected == usualOut ? kNotReached : kWrongOutput;
    } else if (result != usualResult || collected != usualOut) {
        if (result != RunResult::OutOfMemory)
            verdict = kWrongResult;
        else if (!EndsOutOfMemory(collected, usualOut))
            verdict = kWrongOutput;
    }
    if (verdict > kNotReached) std::fprintf(stderr, "allocation %zu, output:\n%s\n", k, collected.c_str());
    collected.clear();
    if (verdict == kFailed && (RunCheck(script) != RunResult::Accepted || collected != kCheckOutput))
        verdict = kCheckWrong;
    return verdict;
}

std::size_t SweepScriptInFreshProcesses(const std::string& name, const std::string& script, bool replay,
                                        std::size_t step) {
    const Outcome usual = RunFresh(script, 0);
    const std::string scriptPath = WriteFile("alloc_failure_script", script);
    const std::string usualPath = WriteFile("alloc_failure_usual", usual.out);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::size_t outOfMemory = 0;
    std::fflush(nullptr);
    for (std::size_t k = 1;; k += step) {
        const std::string kText = std::to_string(k);
        const std::string resultText = std::to_string(static_cast<int>(usual.result));
        pid_t child = fork();
        if (child == 0) {
            execl(self.c_str(), self.c_str(), "--fail-allocation", kText.c_str(), replay ? "1" : "0",
                  scriptPath.c_str(), usualPath.c_str(), resultText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const int verdict = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (verdict == kNotReached) break;
        EXPECT_EQ(verdict, kFailed) << name << ", allocation " << k << " (2 wrong result, 3 wrong output, "
                                    << "4 wrong next run, 23 leak, above 128 a signal)";
        if (verdict != kFailed) break;
        ++outOfMemory;
    }
    std::remove(scriptPath.c_str());
    std::remove(usualPath.c_str());
    return outOfMemory;
}

class AllocationFailure : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetOutputSink(Collect, nullptr));
        ASSERT_TRUE(SetLoopReplay(GetParam()));
    }
    void TearDown() override { SetLoopReplay(true); }
};

struct NamedScript {
    const char* name;
    std::string script;
};

const std::vector<NamedScript> kScripts = {
    {"loop", "i = 0; while (i < 4) { print(i); i = i + 1; } print(i);"},
    {"nested_loops_break_continue",
     "i = 0; while (i < 3) { j = 0; while (j < 3) { if (j == 1) { j = j + 1; continue; } print(i * 10 + j); j = j + 1; "
     "} "
     "if (i == 1) break; i = i + 1; } print(i);"},
    {"texts",
     "s = \"ab\"; t = s + \"cd\" + 1; print(t); u = 5; u = \"7up\"; print(u); v = \"x\"; v = 3; print(v); "
     "w = \"\"; n = 0; while (n < 6) { w = w + n; n = n + 1; } print(w); print(w == \"012345\");"},
    {"calls",
     "print(sin(0), cos(0), \"x\"); print(1, 2, 3, 4); x = print(\"hi\"); print(x); print(); print(, \"after\");"},
    {"errors", "print(y); z = w; a = \"s\" - 1; b = --c; print(a); if (1) { print(1) }"},
    {"long_text", "s = \"" + std::string(12000, 'q') + "\"; print(s); t = s + s; print(t == s);"},
    {"temporaries_by_name", "script_inner_temp_varible_40 = \"named\"; i = 0; while (i < 20) i = i + 1; print(i);"},
};

TEST_P(AllocationFailure, EveryAllocationOfARunMayFail) {
    for (const NamedScript& s : kScripts) {
        std::size_t outOfMemory = SweepScript(s.name, s.script, 1);
        EXPECT_GT(outOfMemory, 0u) << s.name << ": no failure was noticed";
        if (HasFailure()) return;
    }
}

TEST_P(AllocationFailure, EveryAllocationOfAProcesssFirstRunMayFail) {
    for (const NamedScript& s : kScripts) {
        std::size_t outOfMemory = SweepScriptInFreshProcesses(s.name, s.script, GetParam(), 1);
        EXPECT_GT(outOfMemory, 0u) << s.name << ": no failure was noticed";
        if (HasFailure()) return;
    }
}

std::vector<std::filesystem::path> ExtraScripts() {
    std::vector<std::filesystem::path> paths;
    const char* list = std::getenv("FENNIMARCH_ALLOC_FAILURE_SCRIPTS");
    if (list == nullptr) return paths;
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ':')) {
        if (entry.empty()) continue;
        if (std::filesystem::is_directory(entry)) {
            for (const auto& file : std::filesystem::directory_iterator(entry)) {
                if (file.is_regular_file()) paths.push_back(file.path());
            }
        } else {
            paths.push_back(entry);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Whether the script ends by itself within a short time; endless ones are
// left out of the sweep.
bool EndsQuickly(const std::string& script) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!done) {
            RequestStop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ResetEngine();
    RegisterBuiltins();
    RunResult result = RunScript(script);
    done = true;
    watchdog.join();
    return result != RunResult::Stopped;
}

TEST_P(AllocationFailure, SweepOverScriptFiles) {
    const std::vector<std::filesystem::path> paths = ExtraScripts();
    if (paths.empty()) GTEST_SKIP() << "FENNIMARCH_ALLOC_FAILURE_SCRIPTS names no scripts";
    std::size_t swept = 0;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        const std::string script = content.str();
        if (!EndsQuickly(script)) continue;
        SweepScript(path.filename().string(), script, 1);
        SweepScriptInFreshProcesses(path.filename().string(), script, GetParam(), 1);
        ++swept;
        if (HasFailure()) return;
    }
    std::printf("swept %zu of %zu scripts\n", swept, paths.size());
}

INSTANTIATE_TEST_SUITE_P(LoopReplay, AllocationFailure, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Replayed" : "NotReplayed";
                         });

}  // namespace
}  // namespace fennimarch::testing

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--fail-allocation")
        return fennimarch::testing::FailAllocationInChild(argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
