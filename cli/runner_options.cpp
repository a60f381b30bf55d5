/*
 * Turns the command line into a RunnerOptions in one pass from left to right, adding files and -e
 * scripts to the same list, so that they keep their order. Each argument is first sorted into FILE
 * or option, then a long option is split from its attached value, and the branch for its name says
 * whether it wants one. Bad input, help and version end the process from here, so a caller gets
 * back only options that passed the checks.
 */
#include "runner_options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "exit_status.h"
#include "fennimarch.hpp"

namespace {

// Printed as plain text, not as a format, so a percent sign needs no doubling here. The defaults
// and exit statuses it tells are set in other code and must be kept in step with it.
constexpr const char* kUsage =
    "Usage: fennimarch [OPTION]... [FILE]...\n"
    "Run each FILE and each -e SCRIPT as one script run, in command-line\n"
    "order, in one process; variables carry over from run to run. When FILE\n"
    "is -, read standard input. With no FILE and no -e: an interactive\n"
    "session if standard input is a terminal, else standard input is run.\n"
    "\n"
    "  -e SCRIPT              run SCRIPT (may be given several times)\n"
    "  -i                     start an interactive session after the runs\n"
    "  --check                read each script for its syntax, executing\n"
    "                         nothing; report its first error on standard\n"
    "                         error as FILE:LINE: followed by the error line\n"
    "  --profile              after each FILE's or SCRIPT's run, write to standard\n"
    "                         error a table of its lines: how many times their\n"
    "                         statements ran and the time spent on them\n"
    "                         (columns line, count, ms, share; sampled time)\n"
    "  --raw                  hand the bytes over unchanged (by default every\n"
    "                         line feed not preceded by a carriage return\n"
    "                         becomes a carriage return and line feed)\n"
    "  --trace                write the parser's trace to standard error\n"
    "  --no-replay            scan and parse every loop pass afresh instead of\n"
    "                         replaying the first (slower; the output is the same)\n"
    "  --timeout=SECONDS      stop a run that lasts longer (exit status 3)\n"
    "  --memory-limit=BYTES   ceiling on all a run takes: the script's values,\n"
    "                         the inputs held and the engine's copy of one\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "The value of a long option follows it after '=' or as the next argument.\n"
    "\n"
    "In an interactive session each input is run once it is complete: its\n"
    "parentheses and braces balanced, no text literal open, ending with a\n"
    "whole statement. An if at the end waits for an else on the next line;\n"
    "an empty line runs it. Ctrl+C stops a run or clears the input; Ctrl+D\n"
    "runs what is complete and leaves. History is kept in\n"
    "$XDG_STATE_HOME/fennimarch/history.\n"
    "\n"
    "Exit status: 0 when every run was accepted, 1 when a run ended with a\n"
    "syntax error, the stack limit or out of memory (or the inputs did not\n"
    "fit in the memory limit; with --check: when a script has an error), 2\n"
    "for a bad command line or an unreadable FILE (nothing is run), 3 when a\n"
    "run was stopped by --timeout, 4 when standard output could not be\n"
    "written (the run is stopped and nothing more is run). Runs typed in an\n"
    "interactive session change the status only by a failed write. SIGINT,\n"
    "SIGHUP and SIGTERM stop the run, write out what it printed and end the\n"
    "runner by that signal (status 130, 129, 143).\n";

// A printf format: its one %s takes the engine's version, and a literal percent sign would have to
// be doubled.
constexpr const char* kVersion =
    "fennimarch %s\n"
    "Copyright (c) 2026 the Fennimarch developers.\n"
    "MIT License: you may use, copy, modify and distribute it freely;\n"
    "it comes with no warranty. See the LICENSE file.\n";

// Callers count on this not returning: after it they would go on to read an argument past the last
// one or a value that failed to parse.
[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "fennimarch: %s\nTry 'fennimarch --help' for more information.\n", message.c_str());
    std::exit(kBadInvocation);
}

}  // namespace

// Takes decimal digits only, and the text as a whole: "4096" gives 4096, while an empty text, "+5"
// and "4k" give nothing. Zero counts as a number here; the option that wants a positive one
// refuses it itself.
std::optional<std::size_t> ParseByteCount(const std::string& text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::size_t bytes = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, bytes);
    // Both tests are needed: "4k" is no error to from_chars, which just stops at the k, while a
    // number too large for size_t is read to its end and shows only in the error.
    if (error != std::errc() || stop != end) return std::nullopt;
    return bytes;
}

RunnerOptions ParseRunnerOptions(int argc, char** argv) {
    RunnerOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After -- even an argument such as -e is a FILE. A lone - and an empty argument are FILEs
        // anywhere, unless an option takes them as its value.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.sources.push_back({ScriptSource::Kind::File, arg});
            continue;
        }
        // A long option's value may follow it after '='.
        std::string name = arg;
        std::optional<std::string> attached;
        // Only an argument starting with -- is split, at its first '='; -e=x stays whole and ends
        // as an unknown option. With --timeout= the value is attached but empty, so the next
        // argument is not taken in its place.
        if (std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        // Moves i past the argument it takes, so a branch must call it once at most. That argument
        // is taken whatever it looks like: -e --raw runs the script "--raw".
        auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= argc) UsageError("option '" + name + "' needs a value");
            return argv[++i];
        };
        // Makes --raw=1 an error instead of silently dropping the 1.
        auto noValue = [&] {
            if (attached) UsageError("option '" + name + "' takes no value");
        };
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "-e") {
            options.sources.push_back({ScriptSource::Kind::Inline, value()});
        } else if (name == "-i") {
            options.interactive = true;
        } else if (name == "--check") {
            noValue();
            options.check = true;
        } else if (name == "--profile") {
            noValue();
            options.profile = true;
        } else if (name == "--raw") {
            noValue();
            options.raw = true;
        } else if (name == "--trace") {
            noValue();
            options.trace = true;
        } else if (name == "--no-replay") {
            noValue();
            options.replay = false;
        } else if (name == "--timeout") {
            std::string text = value();
            char* end = nullptr;
            double seconds = std::strtod(text.c_str(), &end);
            // The end pointer must have reached the terminator, which refuses "5s". Written as
            // !(seconds > 0), the test refuses NaN too, for which seconds <= 0 would be false;
            // infinity fails the upper bound.
            if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9)
                UsageError("invalid --timeout '" + text + "': give a positive number of seconds");
            options.timeoutSeconds = seconds;
        } else if (name == "--memory-limit") {
            std::string text = value();
            std::optional<std::size_t> bytes = ParseByteCount(text);
            if (!bytes || *bytes == 0)
                UsageError("invalid --memory-limit '" + text + "': give a positive number of bytes");
            options.memoryLimit = bytes;
        } else if (name == "-h" || name == "--help") {
            noValue();
            std::fputs(kUsage, stdout);
            // Buffered text may fail to be written only when it is flushed, so the flush decides
            // the exit status.
            std::exit(std::fflush(stdout) == 0 ? kAllAccepted : kOutputFailed);
        } else if (name == "-V" || name == "--version") {
            noValue();
            std::printf(kVersion, fennimarch::Version());
            std::exit(std::fflush(stdout) == 0 ? kAllAccepted : kOutputFailed);
        } else {
            UsageError("unknown option '" + name + "'");
        }
    }
    // Checked after the loop, so that --check -i and -i --check are refused alike.
    if (options.check && options.interactive) UsageError("--check reads scripts for their syntax only: no -i with it");
    if (options.check && options.profile) UsageError("--check executes nothing: no --profile with it");
    return options;
}
