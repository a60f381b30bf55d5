/*
 * Runs a program in a forked child whose three standard streams are temporary files, then returns
 * what it wrote, its exit code and its peak memory. RunScripts puts each script in a file and
 * passes the paths to RunRunner, which puts the runner's path in front and hands over to
 * RunProgram. The files share one directory, made on first use and removed at exit by the process
 * that made it.
 */
#include "runner_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fennimarch::testing {
namespace {

// The process that made the directory; 0 until one exists.
pid_t temporaryOwner = 0;

void RemoveTempDirectory();

// One directory per test process, removed with whatever is left in it when
// that process exits, so test runs leave nothing behind.
std::string TempDirectory() {
    static const std::string directory = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/fennimarch-test-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the real name.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
        temporaryOwner = getpid();
        return pattern;
    }();
    // Registered after the name exists, so it runs before the name is destroyed.
    static const int removal = std::atexit(RemoveTempDirectory);
    (void)removal;
    return directory;
}

// A forked child that exits through exit() leaves the directory to its parent.
void RemoveTempDirectory() {
    if (getpid() != temporaryOwner) return;
    // With an error code, remove_all reports a failed removal without throwing out of the exit
    // handler.
    std::error_code ignored;
    std::filesystem::remove_all(TempDirectory(), ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened reads as an empty string, just like an empty one.
    content << file.rdbuf();
    return content.str();
}

}  // namespace

std::string WriteTempFile(const std::string& content) {
    static int counter = 0;
    // A forked child inherits both the directory and the counter, so the process id keeps its
    // names apart from the parent's.
    std::string path = TempDirectory() + "/file" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::ofstream file(path, std::ios::binary);
    file << content;
    return path;
}

std::string RunnerPath() { return FENNIMARCH_RUNNER; }

ProcessResult RunRunner(const std::vector<std::string>& args, const std::string& input, ChildLimits limits) {
    std::vector<std::string> command{RunnerPath()};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(command, input, limits);
}

ProcessResult RunProgram(const std::vector<std::string>& command, const std::string& input, ChildLimits limits) {
    std::string inPath = WriteTempFile(input);
    // Created empty here because the child opens it without O_CREAT. Output to a file, unlike a
    // pipe, cannot block the child while the parent waits.
    std::string outPath = WriteTempFile("");
    std::string errPath = WriteTempFile("");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (limits.addressSpace != 0) {
            // Soft and hard limit alike, set before execvp because the new program inherits them.
            rlimit space{limits.addressSpace, limits.addressSpace};
            if (setrlimit(RLIMIT_AS, &space) != 0) _exit(126);
        }
        std::vector<std::string> copies(command);
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers
        // copied from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ProcessResult result;
    result.peakKilobytes = usage.ru_maxrss;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    // A child killed by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

ProcessResult RunScripts(const std::vector<std::string>& scripts, const std::vector<std::string>& options,
                         ChildLimits limits) {
    std::vector<std::string> args(options);
    std::vector<std::string> paths;
    for (const std::string& script : scripts) {
        paths.push_back(WriteTempFile(script));
        args.push_back(paths.back());
    }
    ProcessResult result = RunRunner(args, "", limits);
    for (const std::string& path : paths) std::remove(path.c_str());
    return result;
}

std::string Printable(const std::string& bytes) {
    std::string shown;
    // Unsigned, so that byte 0xE9 compares as 233 and is shown as \xE9 instead of turning
    // negative.
    for (unsigned char c : bytes) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            // The real line break after the visible \n keeps long output readable line by line.
            shown += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace fennimarch::testing
