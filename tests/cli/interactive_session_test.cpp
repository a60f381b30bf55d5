// The interactive runner driven through a real pseudo-terminal, as a
// person at a terminal uses it: continuation lines, an if waiting for its
// else, variables carried from run to run, Ctrl+C stopping a run and
// clearing the input, history kept from one session to the next, Ctrl+D
// leaving, and the terminal's modes restored however the session ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden_case.h"
#include "runner_process.h"

namespace fennimarch::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// A fresh directory for XDG_STATE_HOME, removed when the test program ends.
std::string MakeStateDirectory() {
    static struct Made {
        std::vector<std::string> paths;
        ~Made() {
            for (const std::string& path : paths) std::filesystem::remove_all(path);
        }
    } made;
    std::string pattern =
        std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/fennimarch-state-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return "";
    made.paths.push_back(pattern);
    return pattern;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The runner on the slave side of a new pseudo-terminal.
class TerminalSession {
public:
    // `stdoutPath`, when given, takes standard output off the terminal.
    // With `asJob` the runner is a job of a shell of its own, in its own
    // process group in the foreground, which Ctrl+Z can stop (the session
    // leader's group, orphaned, cannot be).
    TerminalSession(const std::vector<std::string>& args, const std::string& stateHome,
                    const std::string& stdoutPath = "", bool asJob = false) {
        winsize size{30, 100, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0 && asJob) RunAsJob();
        if (pid_ == 0) {
            setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
            setenv("TERM", "xterm", 1);
            if (!stdoutPath.empty()) {
                int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(out, STDOUT_FILENO);
            }
            std::vector<std::string> copies{RunnerPath()};
            copies.insert(copies.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // A descriptor of the runner's side of its own, whose modes stay
        // readable after the runner has gone.
        terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~TerminalSession() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (terminal_ >= 0) close(terminal_);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Reads the terminal until `text` appears after everything an earlier
    // wait matched; false when it does not within `patience`.
    bool WaitFor(const std::string& text, std::chrono::milliseconds patience = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            if (std::size_t at = transcript_.find(text, seen_); at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char block[4096];
            ssize_t got = read(master_, block, sizeof block);
            if (got <= 0) return false;  // the runner has gone
            transcript_.append(block, static_cast<std::size_t>(got));
        }
    }

    // Types `keys` once the line editor reads the terminal key by key. Typed
    // earlier, while the terminal still collects whole lines, a Ctrl+D would
    // be taken by the terminal itself.
    void Type(const std::string& keys) {
        WaitForLineMode(false);
        Press(keys);
    }

    // Waits until the terminal collects whole lines (`lines`) or hands over
    // each key; false when it does not within the patience.
    bool WaitForLineMode(bool lines) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (InLineMode() != lines) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Whether the terminal has its usual modes: whole lines, echoed.
    bool InLineMode() const {
        termios modes{};
        return tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
    }

    void Signal(int signal) { kill(pid_, signal); }

    // Types `keys` when the runner may have gone already: nothing checks
    // that they arrive.
    void PressIfOpen(const std::string& keys) {
        [[maybe_unused]] const ssize_t written = write(master_, keys.data(), keys.size());
    }

    // A signal to the terminal's foreground process group, as its keys send.
    void SignalForeground(int signal) { kill(-tcgetpgrp(master_), signal); }

    // Types `keys` at once, as during a run.
    void Press(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Types a line and waits for the prompt that follows it.
    void TypeLine(const std::string& line, const std::string& nextPrompt = "\n> ") {
        Type(line + "\r");
        ASSERT_TRUE(WaitFor(nextPrompt)) << Printable(transcript_);
    }

    // The runner's exit status; -1 when it did not exit normally, -2 when
    // it had not ended after `kPatience` (it is then killed).
    int WaitForExit() {
        int status = WaitForEnd();
        return status == -2 ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The runner's wait status once it has ended; -2 as above.
    int WaitForEnd() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        // Reading on keeps the runner from blocking on a full terminal.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -2;
            WaitFor("\x01", std::chrono::milliseconds(20));
        }
        pid_ = -1;
        // What the runner wrote just before it left may still wait in the
        // terminal: read it all, so the transcript is whole.
        pollfd ready{master_, POLLIN, 0};
        char block[4096];
        while (poll(&ready, 1, 0) > 0) {
            ssize_t got = read(master_, block, sizeof block);
            if (got <= 0) break;
            transcript_.append(block, static_cast<std::size_t>(got));
        }
        return status;
    }

    const std::string& Transcript() const { return transcript_; }

private:
    // In the child: starts the runner as the terminal's foreground job and
    // waits for it as a shell does, leaving with its status; in the job,
    // returns to exec the runner.
    static void RunAsJob() {
        signal(SIGTTOU, SIG_IGN);
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            return;
        }
        setpgid(job, job);
        int status = 0;
        while (waitpid(job, &status, 0) != job) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    int master_ = -1;
    int terminal_ = -1;
    pid_t pid_ = -1;
    std::string transcript_;
    std::size_t seen_ = 0;
};

TEST(InteractiveSession, ContinuationCarryOverAndCtrlD) {
    TerminalSession session({}, MakeStateDirectory());
    ASSERT_TRUE(session.WaitFor("> "));
    session.TypeLine("x = 2;");
    session.TypeLine("while (x) {", "\n>> ");
    session.TypeLine("print(x); x = x - 1;", "\n>> ");
    session.TypeLine("}");
    EXPECT_NE(session.Transcript().find("<NUM>2"), std::string::npos);
    EXPECT_NE(session.Transcript().find("<NUM>1"), std::string::npos);
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0) << Printable(session.Transcript());
}

TEST(InteractiveSession, EachRunWritesExactlyTheBytesOfAFileRun) {
    // Standard output goes to a file; prompts and editing stay on the
    // terminal, through standard error.
    std::string outPath = WriteTempFile("");
    TerminalSession session({}, MakeStateDirectory(), outPath);
    ASSERT_TRUE(session.WaitFor("> "));
    session.TypeLine("x = 1;");
    session.TypeLine("while (x < 3) {", "\n>> ");
    session.TypeLine("print(x); x = x + 1;", "\n>> ");
    session.TypeLine("}");
    session.TypeLine("y = ;");  // a syntax error: its line has no line break
    session.TypeLine("print(\"a", "\n>> ");
    session.TypeLine("b\" + x);");
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0);  // typed runs do not fail the runner
    ProcessResult files =
        RunScripts({"x = 1;\n", "while (x < 3) {\nprint(x); x = x + 1;\n}\n", "y = ;\n", "print(\"a\nb\" + x);\n"});
    EXPECT_EQ(Printable(ReadWholeFile(outPath)), Printable(files.out));
}

TEST(InteractiveSession, CtrlCStopsARunAndClearsTheInput) {
    TerminalSession session({}, MakeStateDirectory());
    ASSERT_TRUE(session.WaitFor("> "));
    // One Ctrl+C stops the run, however soon after Enter it comes: at once
    // after the editor has taken the line, the run may not have begun.
    for (int round = 0; round < 20; ++round) {
        session.Type("while (1) ;\r");
        ASSERT_TRUE(session.WaitFor("while (1) ;\r\n")) << Printable(session.Transcript());
        session.Press("\x03");
        ASSERT_TRUE(session.WaitFor("run stopped", std::chrono::seconds(5)))
            << "round " << round << ": " << Printable(session.Transcript());
    }
    ASSERT_TRUE(session.WaitFor("\n> "));
    session.TypeLine("print(1", "\n>> ");
    session.Type("\x03");
    ASSERT_TRUE(session.WaitFor("\n> "));
    session.TypeLine("print(2);");
    EXPECT_NE(session.Transcript().find("<NUM>2"), std::string::npos);
    EXPECT_EQ(session.Transcript().find("parse error"), std::string::npos) << Printable(session.Transcript());
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0) << Printable(session.Transcript());
}

TEST(InteractiveSession, HistoryIsKeptFromOneSessionToTheNext) {
    std::string state = MakeStateDirectory();
    {
        TerminalSession first({}, state);
        ASSERT_TRUE(first.WaitFor("> "));
        first.TypeLine("y = 40;");
        first.Type("\x04");
        EXPECT_EQ(first.WaitForExit(), 0);
    }
    EXPECT_NE(ReadWholeFile(state + "/fennimarch/history").find("y"), std::string::npos);
    TerminalSession second({}, state);
    ASSERT_TRUE(second.WaitFor("> "));
    second.Type("\x1b[A");  // up arrow: the last line of the first session
    ASSERT_TRUE(second.WaitFor("y = 40;")) << Printable(second.Transcript());
    second.TypeLine("");
    second.TypeLine("print(y + 2);");
    EXPECT_NE(second.Transcript().find("<NUM>42"), std::string::npos) << Printable(second.Transcript());
}

TEST(InteractiveSession, DashIFollowsTheFilesAndKeepsTheirStatus) {
    std::string file = WriteTempFile("x = 5; print(x);");
    TerminalSession session({"-e", "z = ", file, "-i"}, MakeStateDirectory());
    ASSERT_TRUE(session.WaitFor("<NUM>5"));
    ASSERT_TRUE(session.WaitFor("> "));
    session.TypeLine("print(x + 1);");
    EXPECT_NE(session.Transcript().find("<NUM>6"), std::string::npos);
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 1) << Printable(session.Transcript());  // the syntax error of -e
}

TEST(InteractiveSession, AnIfWaitsForAnElseOnTheNextLine) {
    // Each group of lines must run as one run, exactly as that text does
    // from a file: the runs' output is compared byte for byte.
    std::string outPath = WriteTempFile("");
    TerminalSession session({}, MakeStateDirectory(), outPath);
    ASSERT_TRUE(session.WaitFor("> "));
    session.TypeLine("x = 0;");
    session.TypeLine("if (x) print(\"yes\");", "\n>> ");
    session.TypeLine("else print(\"no\");");
    // Braces on lines of their own.
    session.TypeLine("if (x)", "\n>> ");
    session.TypeLine("{", "\n>> ");
    session.TypeLine("print(\"yes\");", "\n>> ");
    session.TypeLine("}", "\n>> ");
    session.TypeLine("else", "\n>> ");
    session.TypeLine("{", "\n>> ");
    session.TypeLine("print(\"no\");", "\n>> ");
    session.TypeLine("}");
    // An empty line declines the else; any other line joins the run.
    session.TypeLine("if (1) print(\"one\");", "\n>> ");
    session.TypeLine("");
    session.TypeLine("if (0) print(\"a\");", "\n>> ");
    session.TypeLine("print(\"b\");");
    session.TypeLine("if (1) if (0) print(\"c\");", "\n>> ");
    session.TypeLine("else print(\"d\"); else print(\"e\");");
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0);
    ProcessResult files = RunScripts({"x = 0;\n", "if (x) print(\"yes\");\nelse print(\"no\");\n",
                                      "if (x)\n{\nprint(\"yes\");\n}\nelse\n{\nprint(\"no\");\n}\n",
                                      "if (1) print(\"one\");\n\n", "if (0) print(\"a\");\nprint(\"b\");\n",
                                      "if (1) if (0) print(\"c\");\nelse print(\"d\"); else print(\"e\");\n"});
    EXPECT_EQ(Printable(ReadWholeFile(outPath)), Printable(files.out));
    EXPECT_EQ(files.out.find("Error"), std::string::npos) << Printable(files.out);
}

TEST(InteractiveSession, CtrlDRunsWhatIsCompleteAndSaysWhatIsDiscarded) {
    struct Case {
        std::vector<std::string> lines;  // typed before Ctrl+D at a continuation
        std::string ran;                 // the output of what ran
        std::string said;                // on the terminal; empty: nothing discarded
    };
    const Case cases[] = {
        {{"print(1); while (1) {", "x = 1;"}, Num("1") + kEnd, "incomplete input discarded (2 lines): while (1) {"},
        {{"print(\"open"}, "", "incomplete input discarded (1 line): print(\"open"},
        {{"if (1) print(2);"}, Num("2") + kEnd, ""},
        {{"if (1) print(3);", "else"}, Num("3") + kEnd, "incomplete input discarded (1 line): else"},
    };
    for (const Case& c : cases) {
        std::string outPath = WriteTempFile("");
        TerminalSession session({}, MakeStateDirectory(), outPath);
        ASSERT_TRUE(session.WaitFor("> "));
        for (const std::string& line : c.lines) session.TypeLine(line, "\n>> ");
        session.Type("\x04");
        EXPECT_EQ(session.WaitForExit(), 0);
        EXPECT_EQ(Printable(ReadWholeFile(outPath)), Printable(c.ran)) << c.lines[0];
        if (c.said.empty()) {
            EXPECT_EQ(session.Transcript().find("discarded"), std::string::npos) << Printable(session.Transcript());
        } else {
            EXPECT_NE(session.Transcript().find(c.said), std::string::npos) << Printable(session.Transcript());
        }
    }
}

TEST(InteractiveSession, BannerAndThePromptOnAFreshLine) {
    // The error line of -e ends without a line break; the banner and the
    // prompt start on lines of their own.
    TerminalSession session({"-e", "y = ;", "-i"}, MakeStateDirectory());
    ASSERT_TRUE(session.WaitFor("parse error\r\nFennimarch ")) << Printable(session.Transcript());
    ASSERT_TRUE(session.WaitFor("Ctrl+D leaves.\r\n> ")) << Printable(session.Transcript());
    session.TypeLine("z = ;");
    EXPECT_NE(session.Transcript().find("parse error\r\n> "), std::string::npos) << Printable(session.Transcript());
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 1);
}

TEST(InteractiveSession, TerminalModesComeBackOnEveryWayOut) {
    const int signals[] = {SIGTERM, SIGHUP, SIGQUIT};
    for (int signal : signals) {
        TerminalSession session({}, MakeStateDirectory());
        ASSERT_TRUE(session.WaitFor("> "));
        ASSERT_TRUE(session.WaitForLineMode(false));  // the line editor's modes
        session.Signal(signal);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer hands a signal to the program only once the read
        // waiting for a key returns: a key lets it through.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session.PressIfOpen(" ");
#endif
        int status = session.WaitForEnd();
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal))
            << "signal " << signal << ": status " << status;
        EXPECT_TRUE(session.InLineMode()) << "signal " << signal;
    }
    // Stopped by Ctrl+Z, the terminal is the shell's; continued, the
    // session takes it up again and goes on; Ctrl+D ends it as it began.
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer holds a stop signal back while the session waits for input";
#endif
    TerminalSession session({}, MakeStateDirectory(), "", true);
    ASSERT_TRUE(session.WaitFor("> "));
    ASSERT_TRUE(session.WaitForLineMode(false));
    session.SignalForeground(SIGTSTP);
    EXPECT_TRUE(session.WaitForLineMode(true));
    session.SignalForeground(SIGCONT);
    ASSERT_TRUE(session.WaitForLineMode(false));
    session.TypeLine("print(5);");
    EXPECT_NE(session.Transcript().find("<NUM>5"), std::string::npos) << Printable(session.Transcript());
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_TRUE(session.InLineMode());
}

// A run that fills the memory limit: earlier runs' variables count against
// it, and the session offers to forget them.
constexpr const char* kFillMemory = "s = \"xxxxxxxxxxxxxxxx\"; while (1) { s = s + s; }";
constexpr const char* kFreshStartQuestion = "Start afresh, forgetting every variable and temporary? [y/N] ";

TEST(InteractiveSession, AfterOutOfMemoryAsksWhetherToStartAfresh) {
    TerminalSession session({"--memory-limit", "4000000"}, MakeStateDirectory());
    ASSERT_TRUE(session.WaitFor("> "));
    session.TypeLine("x = 5;");
    // No (the default) keeps everything; yes forgets it.
    session.TypeLine(kFillMemory, kFreshStartQuestion);
    session.TypeLine("", "\n> ");
    session.TypeLine("print(x);");
    EXPECT_NE(session.Transcript().find("<NUM>5"), std::string::npos) << Printable(session.Transcript());
    session.TypeLine(kFillMemory, kFreshStartQuestion);
    session.TypeLine("y", "Started afresh");
    ASSERT_TRUE(session.WaitFor("\n> "));
    session.TypeLine("print(x); print(script_inner_temp_varible_1);");
    EXPECT_NE(session.Transcript().find("use undefined varible"), std::string::npos) << Printable(session.Transcript());
    // The literal "x..." of the run that filled the memory is gone too.
    EXPECT_EQ(session.Transcript().find("<STR>x"), std::string::npos) << Printable(session.Transcript());
    session.Type("\x04");
    EXPECT_EQ(session.WaitForExit(), 0) << Printable(session.Transcript());
}

TEST(InteractiveSession, OffATerminalSaysHowToStartAfresh) {
    ProcessResult result =
        RunRunner({"--memory-limit", "4000000", "-i"}, std::string("x = 5;\n") + kFillMemory + "\nprint(x);\n");
    EXPECT_NE(result.err.find("To start afresh, end this session and start a new one."), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("[y/N]"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("out of memory"), std::string::npos) << Printable(result.out);
    EXPECT_NE(result.out.find("<NUM>5"), std::string::npos) << Printable(result.out);
}

}  // namespace
}  // namespace fennimarch::testing
