// The runner at the edges of its limits: inputs too large for memory end
// with "out of memory", the memory limit bounds the input's copies too, a
// run ends at its --timeout whatever the reader of its output does, and
// SIGINT, SIGHUP and SIGTERM leave what was printed whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "golden_case.h"
#include "runner_process.h"
#include "sanitizer_build.h"

namespace fennimarch::testing {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;
// What the runner holds beside what its memory limit bounds: the program,
// its libraries and stack, and fixed buffers.
constexpr long kFixedOverheadKilobytes = 16 * 1024;
// A child that outlives this has hung: the test kills it and fails.
constexpr auto kPatience = std::chrono::seconds(60);

const std::string kOutOfMemory = "out of memory";

// A runner whose standard output is a file or a pipe that nobody reads.
struct Ended {
    bool hung = false;
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    long peakKilobytes = 0;
    std::string out;  // when standard output was a file
    std::string err;
};

class Child {
public:
    enum class Output { File, StalledPipe };

    Child(const std::vector<std::string>& args, Output output, std::size_t addressSpace = 0) {
        outPath_ = WriteTempFile("");
        errPath_ = WriteTempFile("");
        int stalled[2] = {-1, -1};
        if (output == Output::StalledPipe && pipe(stalled) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = output == Output::File ? open(outPath_.c_str(), O_WRONLY | O_TRUNC) : stalled[1];
            int err = open(errPath_.c_str(), O_WRONLY | O_TRUNC);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            if (stalled[0] >= 0) close(stalled[0]);
            if (addressSpace != 0) {
                rlimit space{addressSpace, addressSpace};
                setrlimit(RLIMIT_AS, &space);
            }
            std::vector<std::string> copies{RunnerPath()};
            copies.insert(copies.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (stalled[1] >= 0) close(stalled[1]);
        stalledReader_ = stalled[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stalledReader_ >= 0) close(stalledReader_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until standard output (a file) holds at least `bytes`.
    bool WaitForOutput(std::size_t bytes) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        struct stat status {};
        while (stat(outPath_.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) < bytes) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void Signal(int signal) { kill(pid_, signal); }

    Ended Wait() {
        Ended ended;
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ended.hung = true;
                kill(pid_, SIGKILL);
                wait4(pid_, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        ended.peakKilobytes = usage.ru_maxrss;
        ended.out = ReadBack(outPath_);
        ended.err = ReadBack(errPath_);
        return ended;
    }

private:
    static std::string ReadBack(const std::string& path) {
        std::string content;
        int fd = open(path.c_str(), O_RDONLY);
        char block[65536];
        for (ssize_t got; fd >= 0 && (got = read(fd, block, sizeof block)) > 0;)
            content.append(block, static_cast<std::size_t>(got));
        if (fd >= 0) close(fd);
        return content;
    }

    pid_t pid_ = -1;
    int stalledReader_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// A file of `before`, `count` times `fill`, then `after`, written in
// pieces: a child's peak memory counts the test's own at the fork, so the
// test never holds such a text whole.
std::string WriteRepeated(const std::string& before, std::size_t count, char fill, const std::string& after) {
    const std::string path = WriteTempFile(before);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    const std::string piece(kMebibyte, fill);
    for (std::size_t left = count; left > 0; left -= std::min(left, piece.size()))
        file.write(piece.data(), static_cast<std::streamsize>(std::min(left, piece.size())));
    file << after;
    return path;
}

// Inputs whose line-end conversion, or whose copies together, do not fit
// under an address-space limit: the runner used to die of an uncaught
// std::bad_alloc while converting or reading them.
TEST(RunnerMemory, InputsBeyondTheAddressSpaceEndWithOutOfMemory) {
    SKIP_UNDER_SANITIZER_SHADOW_MEMORY();
    const std::size_t space = 128 * kMebibyte;
    const std::string lineFeeds = WriteRepeated("", 50'000'000, '\n', "print(1);");
    std::vector<std::string> several;
    for (int i = 0; i < 4; ++i) several.push_back(WriteRepeated("x = 1;\n", 20'000'000, 'x', ";\n"));
    struct Case {
        const char* name;
        std::vector<std::string> command;
    };
    const std::vector<Case> cases = {
        {"50 MB of line feeds", {RunnerPath(), lineFeeds}},
        {"an endless pipe", {"bash", "-c", "yes 'x=1;' | '" + RunnerPath() + "'"}},
        {"four 20 MB files", {RunnerPath(), several[0], several[1], several[2], several[3]}},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunProgram(c.command, "", {space});
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(kOutOfMemory), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// The memory limit bounds what the runner holds for a run, the input and
// the engine's copy of it included: an input that fits runs within the
// limit and the fixed overhead, one that does not is refused before it is
// held at all.
TEST(RunnerMemory, TheLimitBoundsTheInputsCopies) {
    if (kSanitizerShadowMemory) GTEST_SKIP() << "resident memory under a sanitizer includes its own bookkeeping";
    const std::string limit = "100000000";
    const long limitKilobytes = 100000000 / 1024;

    // 30 MB of line feeds become 60 MB; with the engine's copy, 120 MB.
    ProcessResult refused = RunRunner({"--memory-limit", limit, WriteRepeated("", 30'000'000, '\n', "print(1);")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("out of memory: its run would take more than the memory limit of 100000000 bytes"),
              std::string::npos)
        << refused.err;
    EXPECT_LT(refused.peakKilobytes, kFixedOverheadKilobytes) << "the refused input was held";

    // 20 MB become 40 MB, 80 MB with the copy: it runs.
    ProcessResult fits = RunRunner({"--memory-limit", limit, WriteRepeated("", 20'000'000, '\n', "print(1);")});
    EXPECT_EQ(Printable(fits.out), Printable(Num("1") + kEnd));
    EXPECT_LE(fits.peakKilobytes, limitKilobytes + kFixedOverheadKilobytes);

    // A script that takes all the memory its values may have, beside an
    // 8 MB text literal: the literal's copies come out of the same limit.
    ProcessResult full =
        RunRunner({"--memory-limit", limit, WriteRepeated("s = \"", 8'000'000, 'q', "\"; t = s; while (1) t = t + s;"),
                   "-e", "print(\"next\");"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.out.ends_with(kOutOfMemory + "\r\n" + Str("next") + kEnd)) << Printable(full.out.substr(0, 300));
    EXPECT_LE(full.peakKilobytes, limitKilobytes + kFixedOverheadKilobytes);
}

// A reader that never reads: the run still ends at its time limit, with
// status 3, and says that its output was dropped.
TEST(RunnerTimeout, EndsWhileTheReaderIsStalled) {
    const std::vector<std::vector<std::string>> cases = {
        {"--timeout", "0.5", "-e", "while (1) { print(1); }"},
        // One text of 16 MiB, far more than the pipe holds.
        {"--timeout", "0.5", "-e", "s = \"x\"; i = 0; while (i < 24) { s = s + s; i = i + 1; } print(s); while (1) ;"},
    };
    for (const auto& args : cases) {
        Child child(args, Child::Output::StalledPipe);
        Ended ended = child.Wait();
        EXPECT_FALSE(ended.hung) << args.back();
        EXPECT_EQ(ended.exitCode, 3) << args.back();
        EXPECT_EQ(ended.err,
                  "fennimarch: standard output was not read in time: the rest of the run's output is dropped\n")
            << args.back();
    }
}

// Under an address space too small for a thread's stack, --timeout still
// works: it needs no thread.
TEST(RunnerTimeout, WorksWhereNoThreadCouldStart) {
    SKIP_UNDER_SANITIZER_SHADOW_MEMORY();
    // The loop makes no temporaries, which would fill so small a space.
    ProcessResult r = RunRunner({"--timeout", "0.2", "-e", "x = 1; print(x); while (x) ;"}, "", {14 * kMebibyte});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.out.rfind(Num("1") + "<Error Line1:\"", 0), 0u) << Printable(r.out);
    EXPECT_TRUE(r.out.ends_with("\">run stopped\r\n")) << Printable(r.out);
}

// With no timer to be had (no signal may be queued), --timeout is refused
// before anything runs; without --timeout the runs go on.
TEST(RunnerTimeout, WithoutATimerItIsRefusedBeforeAnythingRuns) {
    const std::string runner = "'" + RunnerPath() + "'";
    ProcessResult timed = RunProgram({"bash", "-c", "ulimit -i 0; exec " + runner + " --timeout 1 -e 'print(1);'"});
    EXPECT_EQ(timed.exitCode, 2);
    EXPECT_EQ(timed.out, "");
    EXPECT_EQ(timed.err.rfind("fennimarch: cannot set up --timeout: ", 0), 0u) << timed.err;
    ProcessResult untimed = RunProgram({"bash", "-c", "ulimit -i 0; exec " + runner + " -e 'print(1);'"});
    EXPECT_EQ(Printable(untimed.out), Printable(Num("1") + kEnd));
    EXPECT_EQ(untimed.exitCode, 0);
}

// Each of the three signals stops the run, writes out whole what it
// printed, runs nothing more and ends the runner by that signal.
TEST(RunnerSignals, WhatWasPrintedIsWrittenWholeThenTheSignalEndsIt) {
    const std::string line = Str("line");
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
        Child child({"-e", "while (1) print(\"line\");", "-e", "print(\"next\");"}, Child::Output::File);
        ASSERT_TRUE(child.WaitForOutput(1));
        child.Signal(signal);
        Ended ended = child.Wait();
        const std::string name = strsignal(signal);
        EXPECT_FALSE(ended.hung) << name;
        EXPECT_EQ(ended.signal, signal) << name << ", exit " << ended.exitCode << "\n" << ended.err;
        // Whole lines, then the one that says the run was stopped.
        const std::size_t stopped = ended.out.rfind("<Error Line1:\"");
        ASSERT_NE(stopped, std::string::npos) << name << "\n" << Printable(ended.out.substr(ended.out.size() - 100));
        EXPECT_TRUE(ended.out.ends_with("\">run stopped\r\n")) << name;
        EXPECT_EQ(stopped % line.size(), 0u) << name;
        EXPECT_EQ(ended.out.substr(0, stopped).find_first_not_of(line), std::string::npos) << name;
    }
}

TEST(RunnerSignals, AStalledReaderCannotHoldTheExit) {
    Child child({"-e", "while (1) print(\"line\");"}, Child::Output::StalledPipe);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    child.Signal(SIGTERM);
    Ended ended = child.Wait();
    EXPECT_FALSE(ended.hung);
    EXPECT_EQ(ended.signal, SIGTERM);
}

}  // namespace
}  // namespace fennimarch::testing
