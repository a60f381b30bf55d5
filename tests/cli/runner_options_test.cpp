// The command-line runner: options, inputs, line-break conversion, exit
// status, and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "golden_case.h"
#include "runner_process.h"

namespace fennimarch::testing {
namespace {

// Starts the runner as a child process for one small case after another and compares standard
// output, standard error and exit status with fixed text. RunRunner gets an argument list and,
// where needed, the text for standard input; RunScripts gets script texts and the options to run
// them under. Expected output is joined from Num, Str, ErrorLine and kEnd, and kEnd closes a run
// that was accepted. The statuses checked are 0 for success, 1 for a failed script, 2 for a
// refused command line or input and 3 for a run stopped by its time limit.
TEST(Runner, FilesRunInOrderInOneProcess) {
    ProcessResult r = RunScripts({"x = 1;", "print(x);"});
    EXPECT_EQ(r.out, kEnd + Num("1") + kEnd);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Runner, StandardInputByDefaultAndAsDash) {
    EXPECT_EQ(RunRunner({}, "print(\"in\");").out, Str("in") + kEnd);
    std::string file = WriteTempFile("x = 2;");
    // The file sets x and standard input prints it, so the 2 shows that "-" takes its place in the
    // order of the inputs and sees the variables of the runs before it.
    EXPECT_EQ(RunRunner({file, "-"}, "print(x);").out, kEnd + Num("2") + kEnd);
}

TEST(Runner, LineFeedsBecomeCarriageReturnLineFeedUnlessRaw) {
    // A bad token on line 3: with conversion both line feeds count; raw,
    // they are stray line feeds, echoed and not counted.
    const std::string script = "x = 1;\n\r\ny = 2;\n#";
    EXPECT_EQ(RunScripts({script}).out, ErrorLine(4, "#", "parse error, expecting `$'"));
    std::string raw = "\n\n";
    raw += ErrorLine(2, "#", "parse error, expecting `$'");
    EXPECT_EQ(RunScripts({script}, {"--raw"}).out, raw);
}

TEST(Runner, ExitStatusFollowsTheWorstRun) {
    EXPECT_EQ(RunScripts({"x = 1"}).exitCode, 1);
    // The first script lacks its semicolon and fails; the run after it must not reset the status.
    EXPECT_EQ(RunScripts({"x = 1", "print(x);"}).exitCode, 1);
    EXPECT_EQ(RunScripts({"print(1);", "print(2);"}).exitCode, 0);
}

TEST(Runner, RefusesUnreadableInputsBeforeRunningAnything) {
    // The good script comes first in the lists below: an empty standard output then proves that
    // the inputs are checked before the first of them runs.
    std::string good = WriteTempFile("print(1);");
    ProcessResult missing = RunRunner({good, "/nonexistent/script.fm"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "fennimarch: /nonexistent/script.fm: No such file or directory\n");

    // The length is given because a string built from the bare literal would end at the NUL.
    // "print(1);" fills offsets 0 to 8, the NUL stands at 9 and the x makes 11 bytes.
    std::string withNul = WriteTempFile(std::string("print(1);\0x", 11));
    ProcessResult nul = RunRunner({good, withNul});
    EXPECT_EQ(nul.exitCode, 2);
    EXPECT_EQ(nul.out, "");
    EXPECT_EQ(nul.err, "fennimarch: " + withNul + ": holds a NUL byte at offset 9\n");

    ProcessResult directory = RunRunner({"/"});
    EXPECT_EQ(directory.exitCode, 2);
    EXPECT_NE(directory.err.find("fennimarch: /: "), std::string::npos);
}

TEST(Runner, CommandLineErrors) {
    // Each list must be refused with status 2, nothing on standard output and the hint to --help.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit number can hold.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus"},
                                               {"--timeout"},
                                               {"--timeout", "0"},
                                               {"--timeout", "x"},
                                               // Byte counts are digits only: no sign, no white space, no overflow.
                                               {"--memory-limit", "-5"},
                                               {"--memory-limit", " -5"},
                                               {"--memory-limit", " 5"},
                                               {"--memory-limit", "5 "},
                                               {"--memory-limit", "+5"},
                                               {"--memory-limit", "0"},
                                               {"--memory-limit", "0x10"},
                                               {"--memory-limit", ""},
                                               {"--memory-limit", "18446744073709551616"},
                                               {"-e"},
                                               // Values after '=': only long options that take one.
                                               {"--timeout="},
                                               {"--timeout=0"},
                                               {"--memory-limit=-5"},
                                               {"--raw=1"},
                                               {"--check=yes"},
                                               {"--help=1"},
                                               {"-e=x"},
                                               {"-v"},
                                               {"--check", "-i"}}) {
        ProcessResult r = RunRunner(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " '" << args.back() << "'";
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try 'fennimarch --help'"), std::string::npos) << r.err;
    }
    // The value is quoted as it was given, its leading space included.
    EXPECT_EQ(RunRunner({"--memory-limit", " -5"}).err,
              "fennimarch: invalid --memory-limit ' -5': give a positive number of bytes\n"
              "Try 'fennimarch --help' for more information.\n");
    EXPECT_EQ(RunRunner({"--bogus"}).err,
              "fennimarch: unknown option '--bogus'\nTry 'fennimarch --help' for more information.\n");
}

TEST(Runner, HelpAndVersion) {
    ProcessResult help = RunRunner({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 can match only at the very start, so this tests a prefix and leaves
    // the rest of the text free to change.
    EXPECT_EQ(help.out.rfind("Usage: fennimarch", 0), 0u);
    ProcessResult version = RunRunner({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("fennimarch 2.0.0\n", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("MIT License"), std::string::npos) << version.out;
}

TEST(Runner, ShortHelpAndVersionAndValuesAfterAnEqualsSign) {
    EXPECT_EQ(RunRunner({"-h"}).out, RunRunner({"--help"}).out);
    EXPECT_EQ(RunRunner({"-V"}).out, RunRunner({"--version"}).out);
    EXPECT_EQ(RunRunner({"-V"}).exitCode, 0);
    EXPECT_EQ(RunRunner({"--raw=1"}).err,
              "fennimarch: option '--raw' takes no value\nTry 'fennimarch --help' for more information.\n");
    EXPECT_EQ(RunScripts({"while (1) ;"}, {"--timeout=0.2"}).exitCode, 3);
    // The ceiling bounds what the run builds: a text past it ends the run.
    const std::string grow = "t = \"aaaaaaaaaa\"; while (1) t = t + t;";
    // The text starts at 10 characters and doubles: 13 doublings make 81920, the 14th would make
    // 163840, past the limit of 100000. The loop has no other end, and the status is 1, not the 3
    // of a timeout.
    ProcessResult limited = RunScripts({grow}, {"--memory-limit=100000"});
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_NE(limited.out.find("out of memory"), std::string::npos) << limited.out;
}

TEST(Runner, CheckReadsTheSyntaxAndRunsNothing) {
    struct Case {
        std::vector<std::string> args;  // "FILE:..." stands for a file holding the rest
        std::string input;
        std::string err;  // "FILE" in it stands for the last file's name
        int exitCode;
    };
    const Case cases[] = {
        {{"FILE:x = 1; print(x); while (1) print(2);"}, "", "", 0},
        // The error's true line: the engine's own counter skips the line
        // ends in the text literal.
        {{"FILE:print(\"a\nb\");\nwhile (1) {\n  x = ;\n}\n"},
         "",
         "fennimarch: FILE:4: <Error Line3:\";\">parse error\n",
         1},
        {{"-e", "print(1);", "FILE:}"}, "", "fennimarch: FILE:1: <Error Line1:\"}\">parse error, expecting `$'\n", 1},
        {{"-e", "x = 1"}, "", "fennimarch: -e:1: <Error Line1:\"\">parse error\n", 1},
        // Raw, the stray line feeds are not counted by the engine, nor echoed.
        {{"--raw", "FILE:x = 1;\n\ny = ;\n"}, "", "fennimarch: FILE:3: <Error Line1:\";\">parse error\n", 1},
        {{}, "y = 1;\n\nz = ;", "fennimarch: standard input:3: <Error Line3:\";\">parse error\n", 1},
        {{"-"}, "print(3);", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--check"};
        std::string file;
        for (const std::string& arg : c.args) {
            // An argument with the five-character prefix "FILE:" becomes a temporary file holding
            // the rest, and its path takes the argument's place; others pass unchanged.
            if (arg.rfind("FILE:", 0) == 0) {
                file = WriteTempFile(arg.substr(5));
                args.push_back(file);
            } else {
                args.push_back(arg);
            }
        }
        std::string err = c.err;
        // The path is known only once the loop above has written the file, so the name is filled
        // in here, on a copy because the case is const. Messages without "FILE" stay as they are.
        if (std::size_t at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, file);
        ProcessResult r = RunRunner(args, c.input);
        // Empty for --raw too, where a real run would echo the stray line feeds.
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_EQ(r.err, err) << args.back();
        EXPECT_EQ(r.exitCode, c.exitCode) << args.back();
    }
}

TEST(Runner, ScriptsOnTheCommandLineRunInOrderWithTheFiles) {
    // x goes from 5 in the first -e to 4 in the file, and the last -e prints 4 + 10 = 14. Any
    // other order of the three would change the output.
    std::string file = WriteTempFile("x = x - 1; print(x);");
    ProcessResult r = RunRunner({"-e", "x = 5;", file, "-e", "print(x + 10);"}, "print(99);");
    EXPECT_EQ(r.out, kEnd + Num("4") + kEnd + Num("14") + kEnd);  // standard input is not read
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(RunRunner({"-e", "x = 1"}).exitCode, 1);
}

TEST(Runner, DashDashEndsOptions) {
    std::string file = WriteTempFile("print(3);");
    EXPECT_EQ(RunRunner({"--", file}).out, Num("3") + kEnd);
}

TEST(Runner, TraceGoesToStandardError) {
    ProcessResult r = RunScripts({";"}, {"--trace"});
    EXPECT_EQ(r.out, kEnd);
    // The whole trace is compared, with its state, rule and grammar line numbers, so a change to
    // the grammar that renumbers them must update this text. A lone ';' keeps it short: one token
    // shifted, then reduced up to the program.
    EXPECT_EQ(r.err,
              "Starting parse\n"
              "Entering state 0\n"
              "Reducing via rule 3 (line 64),  -> statement_list\n"
              "state stack now 0\n"
              "Entering state 1\n"
              "Reading a token: Next token is 59 (';')\n"
              "Shifting token 59 (';'), Entering state 12\n"
              "Reducing via rule 4 (line 69), ';'  -> statement\n"
              "state stack now 0 1\n"
              "Entering state 15\n"
              "Reducing via rule 2 (line 63), statement_list statement  -> statement_list\n"
              "state stack now 0\n"
              "Entering state 1\n"
              "Reading a token: Now at end of input.\n"
              "Reducing via rule 1 (line 58), statement_list  -> program\n"
              "state stack now 0\n"
              "Entering state 73\n"
              "Now at end of input.\n"
              "Shifting token 0 ($), Entering state 74\n"
              "Now at end of input.\n");
}

TEST(Runner, TimeoutStopsARunThatNeverEnds) {
    // The limit ends the first run only: the second script still runs, and its success does not
    // lower the status from 3.
    ProcessResult r = RunScripts({"print(1); while (1) ;", "print(2);"}, {"--timeout", "0.3"});
    EXPECT_EQ(r.exitCode, 3);
    // Where the loop is stopped, and so the quoted token, varies.
    const std::string stopped = "\">run stopped\r\n";
    ASSERT_EQ(r.out.rfind(Num("1") + "<Error Line1:\"", 0), 0u) << r.out;
    // Comparing from the end of the error message on skips the quoted token. The stopped run adds
    // no kEnd of its own; the 2 of the next run follows directly.
    EXPECT_EQ(r.out.substr(r.out.find(stopped)), stopped + Num("2") + kEnd);
}

}  // namespace
}  // namespace fennimarch::testing
