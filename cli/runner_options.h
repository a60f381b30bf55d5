// The runner's command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One script to run: a FILE ("-" for standard input) or the text of -e.
struct ScriptSource {
    enum class Kind { File, Inline };
    Kind kind;
    std::string text;  // the file name, or the script itself
};

struct RunnerOptions {
    bool raw = false;
    bool trace = false;
    bool replay = true;
    bool interactive = false;  // -i: a session after the sources
    bool check = false;        // --check: syntax only, nothing executed
    bool profile = false;      // --profile: a table per run on standard error
    std::optional<double> timeoutSeconds;
    std::optional<std::size_t> memoryLimit;
    std::vector<ScriptSource> sources;  // in command-line order
};

// Parses argv; prints help or the version and exits, or exits with status 2
// after a message on standard error for a bad command line.
RunnerOptions ParseRunnerOptions(int argc, char** argv);

// Parses a byte count: decimal digits only, no sign, no white space, no
// overflow. Returns nothing for anything else.
std::optional<std::size_t> ParseByteCount(const std::string& text);
