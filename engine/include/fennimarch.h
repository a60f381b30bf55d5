// Fennimarch script engine: the whole surface a host sees.
//
// The engine keeps one process-wide state (variables, temporaries, the
// registered functions) that lives until the process ends, so every run sees
// what earlier runs left. One run at a time: RunScript must not be called
// while another run is in progress, nor from inside the output sink.
#pragma once

#include <cstddef>
#include <string_view>

namespace fennimarch {

// Receives every text the engine produces (printed lines, error lines, the
// end marker), in order, each complete, on the thread that runs the script.
// `text` holds `length` bytes followed by a NUL byte.
using OutputSink = void (*)(void* context, const char* text, std::size_t length);

// Installs the one sink that receives the engine's output; a null sink
// discards it. Install it before a run, not during one.
void SetOutputSink(OutputSink sink, void* context);

// Makes "print", "sin" and "cos" callable. Call it before every run.
void RegisterBuiltins();

// How a run ended. Only the output tells the user; hosts may look at this.
enum class RunResult : int {
    Accepted = 0,       // the whole script was parsed and executed
    SyntaxError = 1,    // abandoned at a syntax error
    StackOverflow = 2,  // nesting passed the parser's stack limit
    Stopped = 3,        // RequestStop ended it
    OutOfMemory = 4,    // the memory ceiling was reached
};

// Scans, parses and executes one script. The text ends at its first NUL
// byte; the engine copies it before it starts.
RunResult RunScript(const char* script);
RunResult RunScript(std::string_view script);

// Asks the run in progress to end at its next token; it then reports
// "run stopped". Safe to call from any thread at any time; a request made
// while no run is in progress is dropped when the next run starts.
void RequestStop();

// Ceiling, in bytes, on what the engine's texts and temporaries may hold.
// A run that would pass it ends with "out of memory". The default is half
// of the machine's physical memory.
void SetMemoryLimit(std::size_t bytes);
std::size_t MemoryLimit();

// Writes the parser's trace to standard error while on.
void SetParseTrace(bool on);

// Loop passes after the first are normally replayed from a record of the
// first, which gives the same output much faster. Off, every pass is
// scanned and parsed afresh; for checking the replay against the plain
// mechanism.
void SetLoopReplay(bool on);

// The engine's version, as "major.minor.patch".
const char* Version();

}  // namespace fennimarch
