// Runs the fennimarch runner as a child process and collects what it wrote.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fennimarch::testing {

struct ProcessResult {
    std::string out;         // standard output, byte for byte
    std::string err;         // standard error
    int exitCode = -1;       // -1 when the child did not exit normally
    long peakKilobytes = 0;  // the child's peak resident memory
};

// Limits the child runs under.
struct ChildLimits {
    std::size_t addressSpace = 0;  // bytes of RLIMIT_AS; 0: none
};

// The runner program under test.
std::string RunnerPath();

// Runs the runner with `args`; `input` is its standard input.
ProcessResult RunRunner(const std::vector<std::string>& args, const std::string& input = "", ChildLimits limits = {});

// Runs `command` (a program, found on PATH, and its arguments) the same way.
ProcessResult RunProgram(const std::vector<std::string>& command, const std::string& input = "",
                         ChildLimits limits = {});

// Writes each script to a file of its own and runs the runner on them all
// in one process, after `options`.
ProcessResult RunScripts(const std::vector<std::string>& scripts, const std::vector<std::string>& options = {},
                         ChildLimits limits = {});

// A fresh file holding `content`, removed when the test program ends.
std::string WriteTempFile(const std::string& content);

// "\r\n" shown as "\r\n" and other control bytes escaped, for messages.
std::string Printable(const std::string& bytes);

}  // namespace fennimarch::testing
