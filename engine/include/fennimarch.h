/* Fennimarch script engine: the whole surface a host sees, in C.
 *
 * This header compiles as C (C11 and later) and as C++; it uses only plain
 * C types, so a host built with any compiler or standard library links
 * against the engine. C++ hosts may include <fennimarch.hpp> instead, a
 * header-only layer with the engine's C++ names over these functions.
 *
 * Text crosses in both directions as a pointer and a length in bytes.
 * Every callback receives the `user` pointer given when it was installed.
 * A callback must return to the engine: leaving it with longjmp or a C++
 * exception leaves the engine held (every later call is refused); in C++
 * such an exception ends the process, as the functions are noexcept.
 *
 *
 * ONE ENGINE PER PROCESS
 *
 * The engine is not an object: it keeps one state for the whole process,
 * in the library's own variables. That state is the variables, the
 * temporaries, the registered functions and recorded loops (they carry
 * over from run to run until fennimarch_reset_engine), the installed output
 * sink, error, step and print observers, the memory ceiling, the echo mode
 * and the trace, loop-replay and profile settings, and the last profile. There is no handle to pass and no
 * way to have two engines in one copy of the library.
 *
 * Two plugins in one process that both use the shared library
 * (libfennimarch.so.2) therefore share one engine:
 *  - the sink and the observers are the ones installed last, by either
 *    plugin: each plugin installs its own before each of its runs;
 *  - a plugin's script sees the variables the other's scripts left, with
 *    their types fixed, and fennimarch_reset_engine by one of them clears
 *    the other's variables too;
 *  - while one plugin's run is in progress, the other's calls that use the
 *    state are refused (see below), so they must not take a refusal for an
 *    error of their own;
 *  - the settings (memory ceiling, echo mode, trace, loop replay) of one
 *    apply to the other's runs.
 * A plugin that needs an engine of its own links the static library
 * (libfennimarch.a) and keeps its symbols to itself, for instance with
 * -Wl,--exclude-libs,libfennimarch.a, so that the engine's functions are
 * neither exported from the plugin nor taken from another module.
 *
 *
 * THREADS AND THE WRONG MOMENT
 *
 * Any thread may call any function. The calls that use the engine's state
 * (fennimarch_run_script, fennimarch_check_script,
 * fennimarch_register_builtins, fennimarch_reset_engine,
 * fennimarch_swap_state, fennimarch_list_variables, fennimarch_list_profile
 * and the fennimarch_set_... functions) proceed one at a time: such a call made
 * while another is in progress -- from another thread, or from inside a
 * callback during a run -- is refused. It then changes nothing and returns
 * at once (fennimarch_run_script with FENNIMARCH_RUN_REFUSED, the others
 * with false), and the call in progress goes on unharmed. A host that runs
 * scripts on a worker thread makes its other calls while no run is in
 * progress (before starting the worker, or after the run has returned);
 * each call that proceeds sees everything the calls before it did, on
 * whatever thread they ran. fennimarch_request_stop,
 * fennimarch_memory_limit, fennimarch_tokenize, fennimarch_free_state and
 * fennimarch_version are safe on any thread at any moment, also during a
 * run.
 *
 *
 * WHAT THE ENGINE DOES OUTSIDE THE SINK
 *
 * Everything a script shows (printed lines, error lines, the end marker)
 * goes to the output sink, with these exceptions:
 *  - A line feed that is not part of "\r\n", met between tokens, is echoed:
 *    by default the engine writes it to the process's standard output with
 *    the C library's stdout, at the moment the scanner reads past it, and
 *    flushes stdout at the end of every run. A script with Unix line ends
 *    therefore writes one line feed to standard output per line.
 *    fennimarch_set_line_feed_echo(FENNIMARCH_ECHO_TO_SINK) hands these
 *    line feeds to the sink instead, in their place among the other texts,
 *    and the engine then never touches standard output.
 *  - While the parse trace is on (fennimarch_set_parse_trace), the parser
 *    writes its trace to the process's standard error. It is off unless a
 *    host switches it on.
 * Nothing else is written anywhere: no files, no log, no environment read.
 * During a run the engine switches the running thread's locale to "C" (the
 * process's locale is not touched) and restores it before returning.
 *
 * Line numbers. The line an error line quotes ("<Error Line%d:...") is the
 * engine's line counter: it starts at 1 with each run and counts each
 * "\r\n" outside string literals and comments, and each comment; a bare
 * line feed is echoed, not counted, so in a script with Unix line ends
 * every error quotes line 1 (plus one per comment above it). The text of a
 * loop is counted again on every pass. The error observer's
 * fennimarch_error_position.offset, and fennimarch_step.line, which counts
 * line feeds, give the true place.
 */
#ifndef FENNIMARCH_H
#define FENNIMARCH_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The version of this header; fennimarch_version gives the library's. */
#define FENNIMARCH_VERSION_MAJOR 2
#define FENNIMARCH_VERSION_MINOR 0
#define FENNIMARCH_VERSION_PATCH 0

#if defined(__GNUC__)
#define FENNIMARCH_API __attribute__((visibility("default")))
#else
#define FENNIMARCH_API
#endif

#ifdef __cplusplus
#define FENNIMARCH_NOEXCEPT noexcept
extern "C" {
#else
#define FENNIMARCH_NOEXCEPT
#endif

/* Receives every text the engine produces (printed lines, error lines, the
 * end marker), in order, each complete, on the thread that runs the script,
 * and only while fennimarch_run_script is running. `text` holds `length`
 * bytes followed by a NUL byte, valid only during the call: copy what is to
 * be kept. The sink may block (the run then waits); from inside it,
 * fennimarch_request_stop works and the engine's other calls are refused. */
typedef void (*fennimarch_output_sink)(void* user, const char* text, size_t length);

/* Installs the one sink that receives the engine's output; a null sink
 * discards it. The engine keeps the two pointers only: the sink and `user`
 * must stay valid until they are replaced, or until the last run that may
 * call them has returned. Refused (returns false, the sink in place stays)
 * during a run; true otherwise. */
FENNIMARCH_API bool fennimarch_set_output_sink(fennimarch_output_sink sink, void* user) FENNIMARCH_NOEXCEPT;

/* Where the line feeds the scanner echoes go (see above). */
typedef enum fennimarch_line_feed_echo {
    FENNIMARCH_ECHO_TO_STANDARD_OUTPUT = 0, /* the default */
    FENNIMARCH_ECHO_TO_SINK = 1,            /* each as a text "\n" (or several) */
} fennimarch_line_feed_echo;

/* Chooses where echoed line feeds go, from the next run on. Refused
 * (returns false, the mode stays) during a run, and for a value that is no
 * fennimarch_line_feed_echo; true otherwise. */
FENNIMARCH_API bool fennimarch_set_line_feed_echo(fennimarch_line_feed_echo echo) FENNIMARCH_NOEXCEPT;

/* Makes "print", "sin" and "cos" callable. Call it before every run.
 * Refused (returns false) during a run, which keeps the functions it has;
 * true otherwise. The memory ceiling never refuses it: the three names are
 * part of the engine's fixed footprint; only when the process itself has
 * no memory left does it return false. It writes no output. */
FENNIMARCH_API bool fennimarch_register_builtins(void) FENNIMARCH_NOEXCEPT;

/* How a run ended. Only the output tells the user; hosts may look at this. */
typedef enum fennimarch_run_result {
    FENNIMARCH_RUN_ACCEPTED = 0,       /* the whole script was parsed and executed */
    FENNIMARCH_RUN_SYNTAX_ERROR = 1,   /* abandoned at a syntax error */
    FENNIMARCH_RUN_STACK_OVERFLOW = 2, /* nesting passed the parser's stack limit */
    FENNIMARCH_RUN_STOPPED = 3,        /* fennimarch_request_stop ended it */
    FENNIMARCH_RUN_OUT_OF_MEMORY = 4,  /* the memory ceiling was reached, or memory ran out */
    FENNIMARCH_RUN_REFUSED = 5,        /* another call was in progress: nothing ran, no output */
} fennimarch_run_result;

/* Scans, parses and executes one script of `length` bytes; the script ends
 * earlier at a NUL byte among them. The engine copies the text before it
 * starts. A null `script` is the empty script (the end marker only).
 * Refused while another run (or another call that uses the engine's state)
 * is in progress, including from inside a callback: FENNIMARCH_RUN_REFUSED. */
FENNIMARCH_API fennimarch_run_result fennimarch_run_script(const char* script, size_t length) FENNIMARCH_NOEXCEPT;

/* Reads a script as fennimarch_run_script does, up to its first syntax
 * error, with nothing executed: no variable or temporary is made and
 * nothing is printed, as in a branch not taken. The sink and the error
 * observer get what a run reports of the script's syntax: the end marker
 * once the end is read, and the syntax error ("parser stack overflow",
 * "out of memory") that ends it. Refused as fennimarch_run_script is. */
FENNIMARCH_API fennimarch_run_result fennimarch_check_script(const char* script, size_t length) FENNIMARCH_NOEXCEPT;

/* Asks the run in progress to end at its next token; it then reports
 * "run stopped". Safe to call from any thread at any time; a request made
 * while no run is in progress is dropped when the next run starts. */
FENNIMARCH_API void fennimarch_request_stop(void) FENNIMARCH_NOEXCEPT;

/* Ceiling, in bytes, on what the engine's texts and temporaries may hold.
 * A run that would pass it ends with "out of memory". The default is half
 * of the machine's physical memory, or half of the process's address-space
 * limit (RLIMIT_AS) when that is smaller. fennimarch_set_memory_limit
 * refuses 0 and is refused during a run: it then returns false and the
 * ceiling stays. The ceiling applies from the next run on;
 * fennimarch_memory_limit gives the one in force. */
FENNIMARCH_API bool fennimarch_set_memory_limit(size_t bytes) FENNIMARCH_NOEXCEPT;
FENNIMARCH_API size_t fennimarch_memory_limit(void) FENNIMARCH_NOEXCEPT;

/* Writes the parser's trace to standard error while on. Refused (false)
 * during a run. */
FENNIMARCH_API bool fennimarch_set_parse_trace(bool on) FENNIMARCH_NOEXCEPT;

/* Loop passes after the first are normally replayed from a record of the
 * first, which gives the same output much faster. Off, every pass is
 * scanned and parsed afresh; for checking the replay against the plain
 * mechanism. Refused (false) during a run. */
FENNIMARCH_API bool fennimarch_set_loop_replay(bool on) FENNIMARCH_NOEXCEPT;

/* Where an error line stands in the script. The error line itself quotes
 * the engine's line counter (see "Line numbers" above); `offset` says where
 * the quoted token really is. */
typedef struct fennimarch_error_position {
    size_t offset; /* byte offset, in the run's script text, of the quoted token */
    size_t length; /* its length in bytes; 0 after the end of the input */
    int64_t line;  /* the line counter, as the error line quotes it */
} fennimarch_error_position;

/* Receives the position of every error line, on the thread that runs the
 * script, just before the error line itself goes to the output sink;
 * `position` is valid only during the call. */
typedef void (*fennimarch_error_observer)(void* user, const fennimarch_error_position* position);

/* Installs the one error observer; a null observer receives nothing. Like
 * the sink, it must stay valid while it is installed. Refused (returns
 * false, the observer in place stays) during a run; true otherwise. */
FENNIMARCH_API bool fennimarch_set_error_observer(fennimarch_error_observer observer, void* user) FENNIMARCH_NOEXCEPT;

/* What a piece of script text is to the scanner. */
typedef enum fennimarch_token_kind {
    FENNIMARCH_TOKEN_KEYWORD = 0,      /* if, else, while, break, continue */
    FENNIMARCH_TOKEN_NAME = 1,         /* a variable's name */
    FENNIMARCH_TOKEN_BUILTIN_NAME = 2, /* the name of a built-in function */
    FENNIMARCH_TOKEN_NUMBER = 3,       /* a number literal */
    FENNIMARCH_TOKEN_TEXT = 4,         /* a string literal, both quotes included */
    FENNIMARCH_TOKEN_COMMENT = 5,      /* from "//" up to and including its line feed */
    FENNIMARCH_TOKEN_OPERATOR = 6,     /* operators and punctuation */
    FENNIMARCH_TOKEN_UNKNOWN = 7,      /* a byte that starts no token: the run stops at it */
} fennimarch_token_kind;

typedef struct fennimarch_token_span {
    fennimarch_token_kind kind;
    size_t start;  /* byte offset of the first byte */
    size_t length; /* in bytes */
} fennimarch_token_span;

/* Receives one token, valid only during the call; returns true to go on,
 * false to end the tokenizing there. */
typedef bool (*fennimarch_token_receiver)(void* user, const fennimarch_token_span* token);

/* Cuts the `length` bytes at `text` into tokens by the rules the engine
 * reads scripts with, without running them, and hands each to `receiver`
 * in text order; white space and line ends are left out. As in a run, the
 * text ends at its first NUL byte. Names are classified as a run reads them
 * after fennimarch_register_builtins. Returns the number of tokens handed
 * over (with a null receiver, the number there are). Reads no engine state
 * and allocates nothing: safe on any thread, also while a run is in
 * progress. */
FENNIMARCH_API size_t fennimarch_tokenize(const char* text, size_t length, fennimarch_token_receiver receiver,
                                          void* user) FENNIMARCH_NOEXCEPT;

/* Returns the engine to its state at program start: no variables, no
 * temporaries (the next one made is number 1), no registered functions, no
 * recorded loops. The output sink, the observers, the memory limit, the
 * echo mode and the trace and loop-replay settings stay as they are.
 * Refused while a run is in progress (also from inside one, or from another
 * thread), and when the process has no memory left for it: it then changes
 * nothing and returns false; otherwise true. */
FENNIMARCH_API bool fennimarch_reset_engine(void) FENNIMARCH_NOEXCEPT;

/* The execution state: whether the rule actions being reduced do their work. */
typedef enum fennimarch_execution_state {
    FENNIMARCH_EXECUTION_RUN = 0,      /* actions execute */
    FENNIMARCH_EXECUTION_SKIP = 1,     /* a false branch, or a finished then-branch, is read without effect */
    FENNIMARCH_EXECUTION_BREAK = 2,    /* skipping to the end of the innermost loop, which then ends */
    FENNIMARCH_EXECUTION_CONTINUE = 3, /* skipping to the end of the innermost loop, which repeats */
} fennimarch_execution_state;

typedef enum fennimarch_step_kind {
    FENNIMARCH_STEP_TOKEN_READ = 0, /* the parser read a token from the script text */
    FENNIMARCH_STEP_REDUCTION = 1,  /* the parser reduced a rule and ran its action */
} fennimarch_step_kind;

/* One step of a run, as the step observer sees it. */
typedef struct fennimarch_step {
    fennimarch_step_kind kind;
    /* The token read (for a reduction: the token read last): its kind, its
     * name in the grammar ("WHILE", "ID", "';'"; "$" at the end of the
     * input, with length 0) and its bytes in the run's script text. */
    fennimarch_token_kind token;
    const char* symbol;
    size_t start;
    size_t length;
    /* A reduction: the rule's name ("Assignment", "WhileStatement"); null
     * for a token. */
    const char* rule;
    /* A token read where a statement can begin (the parser is between
     * statements), so the token starts a statement or closes a block. */
    bool statement_start;
    fennimarch_execution_state state; /* as the step leaves it */
    /* Entries on the parser's stack: for a read, before the token is
     * shifted; for a reduction, once the rule's right side is popped. */
    int stack_depth;
    /* The line (from 1) of `start` in the script text, counting line feeds:
     * every pass of a loop reads its text at the same lines, unlike the
     * error lines' counter. */
    int line;
} fennimarch_step;

/* Called on the run's thread at every step; `step` and its texts are valid
 * only during the call. It may block: the run waits (that is how a host
 * pauses it). From inside it fennimarch_list_variables works (the run is
 * paused at a consistent point) and fennimarch_request_stop works from any
 * thread (a stopped run ends at its next token read); the engine's other
 * calls are refused, as from inside the output sink. */
typedef void (*fennimarch_step_observer)(void* user, const fennimarch_step* step);

/* Installs the one step observer; a null observer turns observation off.
 * The pointers must stay valid as the output sink's do. While one is
 * installed, loop passes are not replayed (as with the parse trace), so
 * every step of every pass is real; the output is the same either way.
 * Refused (returns false, the observer in place stays) during a run; true
 * otherwise. */
FENNIMARCH_API bool fennimarch_set_step_observer(fennimarch_step_observer observer, void* user) FENNIMARCH_NOEXCEPT;

/* The type a variable's first value gave it. */
typedef enum fennimarch_variable_type {
    FENNIMARCH_VARIABLE_NONE = 0, /* assigned only a value-less expression so far */
    FENNIMARCH_VARIABLE_NUMBER = 1,
    FENNIMARCH_VARIABLE_STRING = 2,
} fennimarch_variable_type;

typedef struct fennimarch_named_variable {
    const char* name; /* followed by a NUL byte */
    size_t name_length;
    fennimarch_variable_type type;
    /* As print writes it: a text's bytes, a number as "%g" does; empty for
     * FENNIMARCH_VARIABLE_NONE. Not followed by a NUL byte. */
    const char* value;
    size_t value_length;
} fennimarch_named_variable;

/* Receives one variable, valid only during the call; returns true to go
 * on, false to end the listing there. */
typedef bool (*fennimarch_variable_receiver)(void* user, const fennimarch_named_variable* variable);

/* Hands the script's named variables to `receiver` in name order (names
 * compared byte by byte as unsigned values). Temporaries are left out, and
 * so are names written in the temporary form, since they are temporaries.
 * Allowed between runs, from any thread, and while a run is paused: from
 * inside the step observer, on the run's thread. Refused otherwise (while a
 * run is in progress anywhere else), and when memory for putting the names
 * in order runs out: the receiver is then not called and the result is
 * false. Inside the receiver the engine's other calls are refused. */
FENNIMARCH_API bool fennimarch_list_variables(fennimarch_variable_receiver receiver, void* user) FENNIMARCH_NOEXCEPT;

/* PROFILE OF A RUN
 *
 * While the profile is on, every fennimarch_run_script counts, line by line,
 * how many times statements ran, and samples where its time goes: a thread
 * of the engine's own looks, about every 100 microseconds, at the line the
 * run is on; the run itself reads no clock. Loop passes are still replayed
 * from their records, and counted exactly as the plain mechanism counts
 * them. A profiled run takes somewhat longer than a plain one: its counts,
 * the thread's start, and its rows, made at its end from all of the
 * script's tokens. fennimarch_check_script is not profiled. */

/* Switches the profile on or off from the next run on (off at program
 * start). Refused (false, the setting stays) during a run. */
FENNIMARCH_API bool fennimarch_set_profile(bool on) FENNIMARCH_NOEXCEPT;

/* One line of the profiled script. */
typedef struct fennimarch_profile_line {
    int line; /* from 1, counting line feeds, as fennimarch_step.line */
    /* How many times a statement whose first token is on this line ran (a
     * statement in a branch not taken, or skipped by break or continue, did
     * not run). A while statement counts the passes that ran its body: a
     * loop of 5 passes counts 5 on its line. A block in braces is no
     * statement of its own: the statements in it count. */
    uint64_t count;
    /* The run's time on this line: statements are charged from their first
     * token on until the next statement starts. */
    double milliseconds; /* the run's time times `share` */
    double share;        /* of the time samples taken on this line, 0 to 1 */
} fennimarch_profile_line;

/* The profiled run as a whole. */
typedef struct fennimarch_profile_totals {
    double milliseconds;          /* the run's wall time */
    uint64_t samples;             /* time samples taken during it */
    fennimarch_run_result result; /* how it ended */
} fennimarch_profile_totals;

/* Receives one row, valid only during the call; returns true to go on,
 * false to end the listing there. */
typedef bool (*fennimarch_profile_receiver)(void* user, const fennimarch_profile_line* row);

/* Hands the rows of the last profiled run to `receiver` (which may be null),
 * one for each line where a token starts (comments included), in line
 * order, and writes its totals into `totals` (unless it is null). The
 * profile is kept until the next profiled run, also when the run was
 * stopped, ran out of memory or ended at a syntax error: the counts are
 * then what ran until it ended. Refused (false) during a run, and when no
 * run has been profiled, or the profile found no memory for its counts
 * when its run began; true otherwise. Inside the receiver the engine's
 * other calls are refused. */
FENNIMARCH_API bool fennimarch_list_profile(fennimarch_profile_receiver receiver, void* user,
                                            fennimarch_profile_totals* totals) FENNIMARCH_NOEXCEPT;

/* One printed line, as the print observer sees it. */
typedef struct fennimarch_print {
    /* The line (from 1, counting line feeds) of the token read last when
     * print ran: the closing parenthesis of its call. 0 when there was no
     * memory for finding it. */
    int line;
    const char* text; /* the printed line as the sink receives it: "<NUM>3\r\n" */
    size_t length;
    const char* value; /* its value part, between the tag and "\r\n": "3" */
    size_t value_length;
} fennimarch_print;

/* Called on the run's thread for each line print writes, just before the
 * line goes to the output sink; `print` and its texts are valid only during
 * the call. The engine's other calls are refused from inside it, as from
 * inside the sink. */
typedef void (*fennimarch_print_observer)(void* user, const fennimarch_print* print);

/* Installs the one print observer; a null observer receives nothing. It
 * must stay valid as the output sink does. Refused (returns false, the
 * observer in place stays) during a run; true otherwise. */
FENNIMARCH_API bool fennimarch_set_print_observer(fennimarch_print_observer observer, void* user) FENNIMARCH_NOEXCEPT;

/* SWAPPING THE STATE OUT AND BACK
 *
 * The engine's script state (the variables, the temporaries with their
 * counter, the registered functions) can be taken out and put back, so
 * that a host runs scripts on a fresh state and then returns to the one it
 * had. The settings stay with the engine: the sink and the observers, the
 * memory ceiling, the echo mode, trace, loop replay and profile. A state
 * taken out shares nothing with the engine. */
typedef struct fennimarch_state fennimarch_state;

/* Exchanges the engine's state with `*state`; a null `*state` stands for a
 * fresh one, as at program start (no variables, no temporaries, the next
 * one made is number 1, no registered functions). On success `*state`
 * holds the state taken out, which the caller owns, and the result is
 * true. Refused while a run is in progress (also from inside one, or from
 * another thread), and when the process has no memory left for a fresh
 * state: it then changes nothing and returns false. */
FENNIMARCH_API bool fennimarch_swap_state(fennimarch_state** state) FENNIMARCH_NOEXCEPT;

/* Frees a state taken out by fennimarch_swap_state; null is ignored. Safe on
 * any thread at any time, also during a run, as long as no other call is
 * given the same state at the same time. */
FENNIMARCH_API void fennimarch_free_state(fennimarch_state* state) FENNIMARCH_NOEXCEPT;

/* The library's version, as "major.minor.patch". */
FENNIMARCH_API const char* fennimarch_version(void) FENNIMARCH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
