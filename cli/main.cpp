// fennimarch: runs script files through the engine, one run per file, in
// one process, so later files see the variables of earlier ones.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fennimarch.h"
#include "run_watchdog.h"

namespace {

constexpr const char* kUsage =
    "Usage: fennimarch [OPTION]... [FILE]...\n"
    "Run each FILE as one script run, in order, in one process; variables\n"
    "carry over from run to run. With no FILE, or when FILE is -, read\n"
    "standard input.\n"
    "\n"
    "  --raw                  hand the bytes over unchanged (by default every\n"
    "                         line feed not preceded by a carriage return\n"
    "                         becomes a carriage return and line feed)\n"
    "  --trace                write the parser's trace to standard error\n"
    "  --no-replay            scan and parse every loop pass afresh instead of\n"
    "                         replaying the first (slower; the output is the same)\n"
    "  --timeout SECONDS      stop a run that lasts longer (exit status 3)\n"
    "  --memory-limit BYTES   ceiling on what a script's values may hold\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Exit status: 0 when every run was accepted, 1 when a run ended with a\n"
    "syntax error, the stack limit or out of memory, 2 for a bad command line\n"
    "or an unreadable FILE, 3 when a run was stopped by --timeout.\n";

struct Options {
    bool raw = false;
    bool trace = false;
    bool replay = true;
    std::optional<double> timeoutSeconds;
    std::optional<std::size_t> memoryLimit;
    std::vector<std::string> files;
};

[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "fennimarch: %s\nTry 'fennimarch --help' for more information.\n", message.c_str());
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.push_back(arg);
            continue;
        }
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) UsageError(std::string("option '") + name + "' needs a value");
            return argv[++i];
        };
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--no-replay") {
            options.replay = false;
        } else if (arg == "--timeout") {
            std::string text = value("--timeout");
            char* end = nullptr;
            double seconds = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9)
                UsageError("invalid --timeout '" + text + "': give a positive number of seconds");
            options.timeoutSeconds = seconds;
        } else if (arg == "--memory-limit") {
            std::string text = value("--memory-limit");
            char* end = nullptr;
            errno = 0;
            unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || bytes == 0)
                UsageError("invalid --memory-limit '" + text + "': give a positive number of bytes");
            options.memoryLimit = static_cast<std::size_t>(bytes);
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("fennimarch %s\n", fennimarch::Version());
            std::exit(0);
        } else {
            UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.files.empty()) options.files.push_back("-");
    return options;
}

// Reads a whole file, or standard input for "-". Returns false with a
// reason in `error`.
bool ReadInput(const std::string& name, std::string& content, std::string& error) {
    FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, got);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    if (file != stdin) std::fclose(file);
    if (failed) {
        error = std::strerror(readErrno);
        return false;
    }
    if (std::size_t nul = content.find('\0'); nul != std::string::npos) {
        error = "holds a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    return true;
}

// Line breaks as the dialog's edit box delivers them: "\r\n".
std::string WithCarriageReturns(const std::string& text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted.push_back('\r');
        converted.push_back(text[i]);
    }
    return converted;
}

void WriteToStandardOutput(void*, const char* text, std::size_t length) { std::fwrite(text, 1, length, stdout); }

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);

    std::vector<std::string> scripts;
    for (const std::string& name : options.files) {
        std::string content;
        std::string error;
        if (!ReadInput(name, content, error)) {
            std::fprintf(stderr, "fennimarch: %s: %s\n", name == "-" ? "standard input" : name.c_str(), error.c_str());
            return 2;
        }
        scripts.push_back(options.raw ? std::move(content) : WithCarriageReturns(content));
    }

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    fennimarch::SetOutputSink(WriteToStandardOutput, nullptr);
    fennimarch::SetParseTrace(options.trace);
    fennimarch::SetLoopReplay(options.replay);
    if (options.memoryLimit) fennimarch::SetMemoryLimit(*options.memoryLimit);
    std::optional<RunWatchdog> watchdog;
    if (options.timeoutSeconds) watchdog.emplace();
    const auto timeLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.timeoutSeconds.value_or(0)));

    int status = 0;
    for (const std::string& script : scripts) {
        fennimarch::RegisterBuiltins();
        if (watchdog) watchdog->RunStarted(timeLimit);
        fennimarch::RunResult result = fennimarch::RunScript(std::string_view(script));
        bool overdue = watchdog && watchdog->RunEnded();
        if (result == fennimarch::RunResult::Stopped && overdue) {
            status = 3;
        } else if (result != fennimarch::RunResult::Accepted && status == 0) {
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
