// Fennimarch script engine: the whole surface a host sees.
//
// The engine keeps one process-wide state (variables, temporaries, the
// registered functions) that lives until the process ends or ResetEngine
// clears it, so every run sees what earlier runs left.
//
// Threads and the wrong moment. Any thread may call any function. The calls
// that use the engine's state (RunScript, RegisterBuiltins, ResetEngine,
// ListVariables and the Set... functions) proceed one at a time: such a
// call made while another is in progress -- from another thread, or from inside the output
// sink or the error observer during a run -- is refused. It then changes
// nothing and returns at once (RunScript with RunResult::Refused, the others
// with false), and the call in progress goes on unharmed. A host that runs
// scripts on a worker thread makes its other calls while no run is in
// progress (before starting the worker, or after RunScript has returned);
// each call that proceeds sees everything the calls before it did, on
// whatever thread they ran. RequestStop, MemoryLimit, Tokenize and Version
// are safe on any thread at any moment, also during a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Everything declared here is the engine's exported interface; the rest of
// the engine is hidden from the shared library's symbol table.
#pragma GCC visibility push(default)

namespace fennimarch {

// Receives every text the engine produces (printed lines, error lines, the
// end marker), in order, each complete, on the thread that runs the script,
// and only while RunScript is running. `text` holds `length` bytes followed
// by a NUL byte, valid only during the call: copy what is to be kept. The
// sink may block (the run then waits); from inside it, RequestStop works and
// the engine's other calls are refused.
using OutputSink = void (*)(void* context, const char* text, std::size_t length);

// Installs the one sink that receives the engine's output; a null sink
// discards it. The engine keeps the two pointers only: the sink and its
// context must stay valid until they are replaced, or until the last run
// that may call them has returned. Refused (returns false, the sink in place
// stays) during a run; true otherwise.
bool SetOutputSink(OutputSink sink, void* context);

// Makes "print", "sin" and "cos" callable. Call it before every run.
// Refused (returns false) during a run, which keeps the functions it has;
// true otherwise. It never fails for lack of memory: the three names are
// part of the engine's fixed footprint, and it writes no output.
bool RegisterBuiltins();

// How a run ended. Only the output tells the user; hosts may look at this.
enum class RunResult : int {
    Accepted = 0,       // the whole script was parsed and executed
    SyntaxError = 1,    // abandoned at a syntax error
    StackOverflow = 2,  // nesting passed the parser's stack limit
    Stopped = 3,        // RequestStop ended it
    OutOfMemory = 4,    // the memory ceiling was reached, or memory ran out
    Refused = 5,        // another call was in progress: nothing ran, no output
};

// Scans, parses and executes one script. The text ends at its first NUL
// byte; the engine copies it before it starts. A null pointer and an empty
// view are the empty script (the end marker only). Refused while another
// run (or another call that uses the engine's state) is in progress,
// including from inside the output sink: RunResult::Refused.
RunResult RunScript(const char* script);
RunResult RunScript(std::string_view script);

// Asks the run in progress to end at its next token; it then reports
// "run stopped". Safe to call from any thread at any time; a request made
// while no run is in progress is dropped when the next run starts.
void RequestStop();

// Ceiling, in bytes, on what the engine's texts and temporaries may hold.
// A run that would pass it ends with "out of memory". The default is half
// of the machine's physical memory, or half of the process's address-space
// limit (RLIMIT_AS) when that is smaller. SetMemoryLimit refuses 0 and is
// refused during a run: it then returns false and the ceiling stays. The
// ceiling applies from the next run on; MemoryLimit gives the one in force.
bool SetMemoryLimit(std::size_t bytes);
std::size_t MemoryLimit();

// Writes the parser's trace to standard error while on. Refused (false)
// during a run.
bool SetParseTrace(bool on);

// Loop passes after the first are normally replayed from a record of the
// first, which gives the same output much faster. Off, every pass is
// scanned and parsed afresh; for checking the replay against the plain
// mechanism. Refused (false) during a run.
bool SetLoopReplay(bool on);

// Where an error line stands in the script. The error line itself quotes the
// engine's line counter, which counts the text of a loop again on every pass
// and skips the line ends inside string literals; `offset` says where the
// quoted token really is.
struct ErrorPosition {
    std::size_t offset;  // byte offset, in the run's script text, of the quoted token
    std::size_t length;  // its length in bytes; 0 after the end of the input
    std::int64_t line;   // the line counter, as the error line quotes it
};

// Receives the position of every error line, on the thread that runs the
// script, just before the error line itself goes to the output sink.
using ErrorObserver = void (*)(void* context, const ErrorPosition& position);

// Installs the one error observer; a null observer receives nothing. Like
// the sink, it must stay valid while it is installed. Refused (returns
// false, the observer in place stays) during a run; true otherwise.
bool SetErrorObserver(ErrorObserver observer, void* context);

// What a piece of script text is to the scanner.
enum class TokenKind : std::uint8_t {
    Keyword,      // if, else, while, break, continue
    Name,         // a variable's name
    BuiltinName,  // the name of a built-in function
    Number,       // a number literal
    Text,         // a string literal, both quotes included
    Comment,      // from "//" up to and including its line feed
    Operator,     // operators and punctuation
    Unknown,      // a byte that starts no token: the run stops at it
};

struct TokenSpan {
    TokenKind kind;
    std::size_t start;   // byte offset of the first byte
    std::size_t length;  // in bytes
};

// Cuts `text` into tokens by the rules the engine reads scripts with,
// without running it; white space and line ends are left out. Names are
// classified as a run reads them after RegisterBuiltins. Reads no engine
// state: safe on any thread, also while a run is in progress.
std::vector<TokenSpan> Tokenize(std::string_view text);

// Returns the engine to its state at program start: no variables, no
// temporaries (the next one made is number 1), no registered functions, no
// recorded loops. The output sink, the error observer, the memory limit and
// the trace and loop-replay settings stay as they are. Refused while a run
// is in progress (also from inside one, or from another thread): it then
// changes nothing and returns false; otherwise it returns true.
bool ResetEngine();

// The execution state: whether the rule actions being reduced do their work.
enum class ExecutionState : std::uint8_t {
    Run,       // actions execute
    Skip,      // a false branch, or a finished then-branch, is read without effect
    Break,     // skipping to the end of the innermost loop, which then ends
    Continue,  // skipping to the end of the innermost loop, which repeats
};

// One step of a run, as the step observer sees it.
struct Step {
    enum class Kind : std::uint8_t {
        TokenRead,  // the parser read a token from the script text
        Reduction,  // the parser reduced a rule and ran its action
    };
    Kind kind;
    // The token read (for a reduction: the token read last): its kind, its
    // name in the grammar ("WHILE", "ID", "';'"; "$" at the end of the
    // input, with length 0) and its bytes in the run's script text.
    TokenKind token;
    const char* symbol;
    std::size_t start;
    std::size_t length;
    // A reduction: the rule's name ("Assignment", "WhileStatement"); null
    // for a token.
    const char* rule;
    // A token read where a statement can begin (the parser is between
    // statements), so the token starts a statement or closes a block.
    bool statementStart;
    ExecutionState state;  // as the step leaves it
    // Entries on the parser's stack: for a read, before the token is
    // shifted; for a reduction, once the rule's right side is popped.
    int stackDepth;
    // The line (from 1) of `start` in the script text: every pass of a loop
    // reads its text at the same lines, unlike the error lines' counter.
    int line;
};

// Called on the run's thread at every step. It may block: the run waits
// (that is how a host pauses it). From inside it ListVariables works (the
// run is paused at a consistent point) and RequestStop works from any
// thread (a stopped run ends at its next token read); the engine's other
// calls are refused, as from inside the output sink.
using StepObserver = void (*)(void* context, const Step& step);

// Installs the one step observer; a null observer turns observation off.
// The pointers must stay valid as the output sink's do. While one is
// installed, loop passes are not replayed (as with the parse trace), so
// every step of every pass is real; the output is the same either way.
// Refused (returns false, the observer in place stays) during a run; true
// otherwise.
bool SetStepObserver(StepObserver observer, void* context);

// The type a variable's first value gave it.
enum class VariableType : std::uint8_t {
    None,    // assigned only a value-less expression so far
    Number,
    String,
};

struct NamedVariable {
    std::string name;
    VariableType type;
    std::string value;  // as print writes it: a text's bytes, a number as "%g" does; empty for None
};

// Fills `variables` with the script's named variables in name order (names
// compared byte by byte as unsigned values). Temporaries are left out, and
// so are names written in the temporary form, since they are temporaries.
// Allowed between runs, from any thread, and while a run is paused: from
// inside the step observer, on the run's thread. Refused otherwise (while a
// run is in progress anywhere else), and when memory for the copies runs
// out: `variables` is then left empty and the result is false.
bool ListVariables(std::vector<NamedVariable>& variables);

// The engine's version, as "major.minor.patch".
const char* Version();

}  // namespace fennimarch

#pragma GCC visibility pop
