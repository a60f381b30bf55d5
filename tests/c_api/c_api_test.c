/* The engine's interface used from C: callbacks with their user pointers,
 * text as pointer and length, the variable listing, the tokenizer, and
 * where echoed line feeds go. Each case is run by name (one CTest test per
 * case) and starts from a reset engine. */
#define _POSIX_C_SOURCE 200809L

#include <fennimarch.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Failed checks of the whole process; main turns a count other than 0 into exit status 1. */
static int failures;

/* Counts a failure and goes on with the case. Unlike assert, the condition is evaluated whatever
   NDEBUG says, so the engine calls the cases depend on can stand inside it. */
#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

/* On a mismatch both arguments are evaluated a second time for the message, so they should have no
   side effects. */
#define CHECK_TEXT(actual, expected)                                                                             \
    do {                                                                                                         \
        if (strcmp((actual), (expected)) != 0) {                                                                 \
            fprintf(stderr, "%s:%d: got \"%s\"\n  expected \"%s\"\n", __FILE__, __LINE__, (actual), (expected)); \
            ++failures;                                                                                          \
        }                                                                                                        \
    } while (0)

/* What a sink collects; the user pointer of every callback points to one. */
typedef struct collected {
    /* Kept NUL-terminated after each piece, so that it can be compared as a string. */
    char text[4096];
    size_t length;
    int unterminated; /* texts handed over without their NUL byte */
} collected;

/* Reads the byte at text[length] to look for the NUL, so that byte must be readable. The strict
   comparison keeps room for the buffer's own NUL, and a piece that does not fit is dropped whole. */
static void collect(void* user, const char* text, size_t length) {
    collected* into = (collected*)user;
    if (text[length] != '\0') ++into->unterminated;
    if (into->length + length < sizeof into->text) {
        memcpy(into->text + into->length, text, length);
        into->length += length;
        into->text[into->length] = '\0';
    }
}

/* Registers the builtins before each run, since main only resets the engine. The length comes from
   strlen, so a script with a NUL inside has to be passed to the engine directly. */
static fennimarch_run_result run(const char* script) {
    fennimarch_register_builtins();
    return fennimarch_run_script(script, strlen(script));
}

static void run_and_sink(void) {
    collected out = {0};
    CHECK(fennimarch_set_output_sink(collect, &out));
    CHECK(run("print(\"50% of \" + 3);") == FENNIMARCH_RUN_ACCEPTED);
    CHECK_TEXT(out.text, "<STR>50% of 3\r\n<Fennimarch>End\r\n");

    /* The length bounds the script, which needs no NUL of its own, and a
     * NUL among its bytes ends it there. */
    static const char bytes[] = "print(1);print(2);";
    /* Nine bytes are exactly `print(1);`, in a block of their own without a NUL. Reading on would
       leave the block, and a 2 in the output would show that the length was ignored. */
    char* exact = malloc(9);
    memcpy(exact, bytes, 9);
    /* Resetting the length is enough here: the next piece is written from the start of the text
       and brings its own NUL. */
    out.length = 0;
    CHECK(fennimarch_run_script(exact, 9) == FENNIMARCH_RUN_ACCEPTED);
    free(exact);
    /* The length 19 covers both prints (9 + 1 + 9 bytes), yet only the 3 is expected, as the NUL
       between them ends the script. */
    CHECK(fennimarch_run_script("print(3);\0print(4);", 19) == FENNIMARCH_RUN_ACCEPTED);
    /* A null script counts as an empty one even with a length of 5: the run is accepted and writes
       just its End line. */
    CHECK(fennimarch_run_script(NULL, 5) == FENNIMARCH_RUN_ACCEPTED);
    CHECK(fennimarch_run_script("x = ;", 5) == FENNIMARCH_RUN_SYNTAX_ERROR);
    /* The syntax error's line comes last, with neither a line end nor an End line after it. */
    CHECK_TEXT(out.text,
               "<NUM>1\r\n<Fennimarch>End\r\n"
               "<NUM>3\r\n<Fennimarch>End\r\n"
               "<Fennimarch>End\r\n"
               "<Error Line1:\";\">parse error");
    CHECK(out.unterminated == 0);

    /* A null sink discards the output. */
    CHECK(fennimarch_set_output_sink(NULL, NULL));
    CHECK(run("print(5);") == FENNIMARCH_RUN_ACCEPTED);
    CHECK(out.length == strlen(out.text) && strstr(out.text, "<NUM>5") == NULL);
}

/* From inside the sink, the calls that use the engine's state are refused
 * and the run goes on; a stop request is taken. */
typedef struct inside_sink {
    /* First member, filled through collect just as in the other cases. */
    collected out;
    int calls;
    /* 1 only if every call tried from inside the sink was refused. */
    int refused;
} inside_sink;

/* A working receiver for the listing tried inside the sink, so that its refusal cannot be put down
   to a missing one. */
static bool accept_variable(void* user, const fennimarch_named_variable* variable) {
    (void)user;
    (void)variable;
    return true;
}

static void refuse_from_sink(void* user, const char* text, size_t length) {
    inside_sink* seen = (inside_sink*)user;
    collect(&seen->out, text, length);
    /* Only the first piece of output tries the calls; later ones, such as the line about the stop,
       are just collected. */
    if (seen->calls++ != 0) return;
    /* The chain ends at the first call that is not refused, which leaves `refused` at 0. */
    seen->refused = fennimarch_run_script("print(9);", 9) == FENNIMARCH_RUN_REFUSED && !fennimarch_reset_engine() &&
                    !fennimarch_register_builtins() && !fennimarch_set_output_sink(collect, &seen->out) &&
                    !fennimarch_set_line_feed_echo(FENNIMARCH_ECHO_TO_SINK) && !fennimarch_set_memory_limit(1000) &&
                    !fennimarch_list_variables(accept_variable, NULL);
    fennimarch_request_stop();
}

static void refusals_inside_callbacks(void) {
    inside_sink seen = {{{0}, 0, 0}, 0, 0};
    CHECK(fennimarch_set_output_sink(refuse_from_sink, &seen));
    CHECK(run("print(1); print(2); print(3);") == FENNIMARCH_RUN_STOPPED);
    CHECK(seen.refused);
    /* The 1 was already on its way to the sink when the stop was asked for. The run then ends
       before the 2 is printed, with an error line in place of the End line. No 9 appears, since
       the nested script did not run. */
    CHECK_TEXT(seen.out.text, "<NUM>1\r\n<Error Line1:\")\">run stopped\r\n");
}

/* The error observer sees the true place of the token the error line
 * quotes, before the line itself reaches the sink. */
typedef struct error_seen {
    collected* out;
    /* Length of the collected output when the observer was called; 0 means the error line had not
       yet reached the sink. */
    size_t output_before;
    fennimarch_error_position position;
    int calls;
} error_seen;

static void observe_error(void* user, const fennimarch_error_position* position) {
    error_seen* seen = (error_seen*)user;
    seen->output_before = seen->out->length;
    /* Copied whole, because the checks read it after the run has ended. */
    seen->position = *position;
    ++seen->calls;
}

static void error_observer(void) {
    collected out = {0};
    error_seen seen = {&out, 0, {0, 0, 0}, 0};
    CHECK(fennimarch_set_output_sink(collect, &out));
    CHECK(fennimarch_set_error_observer(observe_error, &seen));
    static const char script[] = "x = 1;\r\nprint(y);";
    /* An undefined variable is reported but does not end the run: y prints as 0 and the result is
       still accepted. */
    CHECK(run(script) == FENNIMARCH_RUN_ACCEPTED);
    CHECK(seen.calls == 1);
    CHECK(seen.output_before == 0);
    /* The token quoted is the `)` after y, not y itself. Both bytes of the \r\n count, so its
       offset is 15: 8 bytes for the first line, then 7 for `print(y`. */
    CHECK(seen.position.offset == (size_t)(strchr(script, ')') - script) && seen.position.length == 1);
    CHECK(seen.position.line == 2);
    CHECK_TEXT(out.text, "<Error Line2:\")\">use undefined varible\r\n<NUM>0\r\n<Fennimarch>End\r\n");
    CHECK(fennimarch_set_error_observer(NULL, NULL));
    CHECK(run("print(y);") == FENNIMARCH_RUN_ACCEPTED);
    /* The same error once more, with the observer removed, must leave the count at 1. */
    CHECK(seen.calls == 1);
}

/* The step observer: every field of the C struct reaches the host. */
typedef struct steps_seen {
    char rows[2048];
    /* Count from the latest listing that succeeded; it starts at -1, so a value of 0 or more shows
       that one did. */
    int variables_listed;
} steps_seen;

static bool count_variable(void* user, const fennimarch_named_variable* variable) {
    (void)variable;
    ++*(int*)user;
    return true;
}

/* Adds one row per step. A token gives symbol@start+length:line, a `*` if it starts a statement,
   then its kind and the stack depth; any other step gives its rule and state. */
static void observe_step(void* user, const fennimarch_step* step) {
    steps_seen* seen = (steps_seen*)user;
    char row[128];
    if (step->kind == FENNIMARCH_STEP_TOKEN_READ) {
        snprintf(row, sizeof row, "%s@%zu+%zu:%d%s kind%d d%d;", step->symbol, step->start, step->length, step->line,
                 step->statement_start ? "*" : "", (int)step->token, step->stack_depth);
        CHECK(step->rule == NULL);
    } else {
        snprintf(row, sizeof row, "%s s%d;", step->rule, (int)step->state);
    }
    /* A row that does not fit is left out whole, with room kept for the NUL. */
    if (strlen(seen->rows) + strlen(row) < sizeof seen->rows) strcat(seen->rows, row);
    /* Paused in the observer, the variables can be listed. */
    int listed = 0;
    if (fennimarch_list_variables(count_variable, &listed)) seen->variables_listed = listed;
}

static void step_observer(void) {
    steps_seen seen = {{0}, -1};
    CHECK(fennimarch_set_step_observer(observe_step, &seen));
    CHECK(run("a = 1;\nif (0)\n  b = 2;") == FENNIMARCH_RUN_ACCEPTED);
    CHECK(fennimarch_set_step_observer(NULL, NULL));
    CHECK_TEXT(seen.rows,
               "EmptyStatementList s0;"
               "ID@0+1:1* kind1 d2;'='@2+1:1 kind6 d3;NUMBER@4+1:1 kind3 d4;NumberLiteral s0;';'@5+1:1 kind6 d5;"
               "Assignment s0;ExpressionStatement s0;AppendStatement s0;"
               "IF@7+2:2* kind0 d2;'('@10+1:2 kind6 d3;NUMBER@11+1:2 kind3 d4;NumberLiteral s0;')'@12+1:2 kind6 d5;"
               "IfCondition s1;"
               "ID@16+1:3* kind1 d7;'='@18+1:3 kind6 d8;NUMBER@20+1:3 kind3 d9;NumberLiteral s1;';'@21+1:3 kind6 d10;"
               "Assignment s1;ExpressionStatement s1;ThenEnd s0;NoElse s0;IfStatement s0;IfAsStatement s0;"
               "AppendStatement s0;$@22+0:3* kind6 d2;Program s0;");
    /* Only a is listed at the last step, since the assignment to b was skipped. */
    CHECK(seen.variables_listed == 1);
}

/* The listing: name order, types, values as print writes them, and a
 * receiver that ends it early. */
typedef struct listing {
    char rows[512];
    int stop_after; /* receive this many, then stop (0: all) */
    int received;
    int refused_inside;
} listing;

static bool list_into(void* user, const fennimarch_named_variable* variable) {
    listing* into = (listing*)user;
    char row[128];
    /* Name and value are printed by their lengths, which "%.*s" takes as int, hence the casts. */
    snprintf(row, sizeof row, "%.*s:%d:%.*s;", (int)variable->name_length, variable->name, (int)variable->type,
             (int)variable->value_length, variable->value);
    CHECK(variable->name[variable->name_length] == '\0');
    if (strlen(into->rows) + strlen(row) < sizeof into->rows) strcat(into->rows, row);
    /* Adds 1 for each reset that is refused, so the sum equals `received` when all of them were. */
    into->refused_inside += !fennimarch_reset_engine();
    /* The count is at least 1 when compared, so a stop_after of 0 does not match and the listing
       goes on. With 2, the second call returns false and ends it. */
    return ++into->received != into->stop_after;
}

static void variable_listing(void) {
    CHECK(run("zeta = \"a b\"; alpha = 1.5; Beta = 10000000000; alpha = alpha - 3; "
              "script_inner_temp_varible_1 = 7; mid = \"\";") == FENNIMARCH_RUN_ACCEPTED);
    listing all = {{0}, 0, 0, 0};
    CHECK(fennimarch_list_variables(list_into, &all));
    /* Capitals sort before small letters, so Beta comes first. Numbers have type 1 and texts type
       2, and mid shows an empty value. The variable with the script_inner_temp_varible_ name is
       not listed. */
    CHECK_TEXT(all.rows, "Beta:1:1e+10;alpha:1:-1.5;mid:2:;zeta:2:a b;");
    CHECK(all.refused_inside == all.received);

    listing two = {{0}, 2, 0, 0};
    CHECK(fennimarch_list_variables(list_into, &two));
    /* Ending the listing early still counts as success, and the variable on which the receiver
       stopped is included. */
    CHECK_TEXT(two.rows, "Beta:1:1e+10;alpha:1:-1.5;");
    CHECK(fennimarch_list_variables(NULL, NULL));

    CHECK(fennimarch_reset_engine());
    listing none = {{0}, 0, 0, 0};
    /* With no variables left after the reset, the listing succeeds without calling the receiver. */
    CHECK(fennimarch_list_variables(list_into, &none));
    CHECK(none.received == 0);
}

/* The tokenizer reads exactly the bytes it is given and stops when asked. */
typedef struct tokens {
    char rows[256];
    int stop_after;
    int received;
} tokens;

/* Writes kind@start+length for each token and stops by the same count as list_into. */
static bool token_into(void* user, const fennimarch_token_span* token) {
    tokens* into = (tokens*)user;
    char row[32];
    snprintf(row, sizeof row, "%d@%zu+%zu;", (int)token->kind, token->start, token->length);
    if (strlen(into->rows) + strlen(row) < sizeof into->rows) strcat(into->rows, row);
    return ++into->received != into->stop_after;
}

static void tokenize(void) {
    static const char text[] = "while (x) // c\n{ print(\"t\"); }\0 y";
    /* A buffer of the text's bytes only, so that a read past its end shows
     * in the sanitizer build. */
    const size_t length = sizeof text - 1;
    char* exact = malloc(length);
    memcpy(exact, text, length);
    tokens all = {{0}, 0, 0};
    /* The twelfth token is the `}` at offset 29. The y lies within the length but after a NUL,
       which ends the reading. The comment's token is 5 bytes long because it takes in its line
       feed. */
    CHECK(fennimarch_tokenize(exact, length, token_into, &all) == 12);
    CHECK_TEXT(all.rows, "0@0+5;6@6+1;1@7+1;6@8+1;5@10+5;6@15+1;2@17+5;6@22+1;4@23+3;6@26+1;6@27+1;6@29+1;");
    tokens comment = {{0}, 5, 0};
    /* The returned count includes the token at which the receiver stopped. */
    CHECK(fennimarch_tokenize(exact, length, token_into, &comment) == 5);
    CHECK_TEXT(comment.rows, "0@0+5;6@6+1;1@7+1;6@8+1;5@10+5;");
    /* The first 3 bytes, `whi`, make one token, and without a receiver the tokens are still
       counted. */
    CHECK(fennimarch_tokenize(exact, 3, NULL, NULL) == 1);
    CHECK(fennimarch_tokenize(NULL, 4, token_into, &all) == 0);
    free(exact);
}

/* Standard output, caught in a file for the length of one run. */
static void run_catching_stdout(const char* script, collected* caught) {
    /* An array and not a pointer to a literal, because mkstemp writes the name it chose over the
       X's. */
    char name[] = "/tmp/fennimarch-c-api-XXXXXX";
    const int file = mkstemp(name);
    /* Text still buffered from before must go to the real standard output, not into the file. */
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    run(script);
    /* Flushed before the descriptor is put back, or the run's buffered output would miss the file. */
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    char bytes[256] = {0};
    /* The descriptors share one file position, which the run's writes have moved on; pread reads
       from offset 0 regardless. One byte is held back so that a NUL follows, which collect looks
       for. */
    const ssize_t got = pread(file, bytes, sizeof bytes - 1, 0);
    if (got > 0) collect(caught, bytes, (size_t)got);
    close(file);
    unlink(name);
}

static void line_feed_echo(void) {
    static const char script[] = "x = 1;\nprint(x);\n\n";
    collected out = {0};
    collected stdout_bytes = {0};
    CHECK(fennimarch_set_output_sink(collect, &out));
    run_catching_stdout(script, &stdout_bytes);
    CHECK_TEXT(out.text, "<NUM>1\r\n<Fennimarch>End\r\n");
    /* One line feed for each of the script's three, the last of which belongs to an empty line. */
    CHECK_TEXT(stdout_bytes.text, "\n\n\n");

    /* The texts are emptied as well as the lengths, because a run that sends nothing would leave
       the old text to be compared. */
    out.length = stdout_bytes.length = 0;
    out.text[0] = stdout_bytes.text[0] = '\0';
    CHECK(fennimarch_set_line_feed_echo(FENNIMARCH_ECHO_TO_SINK));
    CHECK(fennimarch_reset_engine()); /* keeps the mode */
    run_catching_stdout(script, &stdout_bytes);
    /* The line feeds keep their place among the output: one before the printed 1, two between it
       and the End line. */
    CHECK_TEXT(out.text, "\n<NUM>1\r\n\n\n<Fennimarch>End\r\n");
    CHECK_TEXT(stdout_bytes.text, "");

    /* Long runs of line feeds arrive whole. */
    char many[80];
    memset(many, '\n', sizeof many - 1);
    many[sizeof many - 1] = '\0';
    out.length = 0;
    out.text[0] = '\0';
    run(many);
    /* 79 line feeds and then the End line; the next check makes sure that they come first and
       unbroken. */
    CHECK(out.length == sizeof many - 1 + strlen("<Fennimarch>End\r\n"));
    CHECK(strspn(out.text, "\n") == sizeof many - 1);
    CHECK(out.unterminated == 0);

    CHECK(!fennimarch_set_line_feed_echo((fennimarch_line_feed_echo)2));
    /* Put back by hand, since a reset keeps the mode and later cases would inherit the echo to the
       sink. */
    CHECK(fennimarch_set_line_feed_echo(FENNIMARCH_ECHO_TO_STANDARD_OUTPUT));
}

static void version_and_settings(void) {
    char declared[32];
    snprintf(declared, sizeof declared, "%d.%d.%d", FENNIMARCH_VERSION_MAJOR, FENNIMARCH_VERSION_MINOR,
             FENNIMARCH_VERSION_PATCH);
    CHECK_TEXT(fennimarch_version(), declared);
    const size_t limit = fennimarch_memory_limit();
    /* A limit of 0 is refused and must leave the earlier limit in force. */
    CHECK(!fennimarch_set_memory_limit(0));
    CHECK(fennimarch_memory_limit() == limit);
    CHECK(fennimarch_set_memory_limit(1u << 20) && fennimarch_memory_limit() == 1u << 20);
    CHECK(fennimarch_set_memory_limit(limit));
    /* The order matters: replay is left switched on. */
    CHECK(fennimarch_set_loop_replay(false) && fennimarch_set_loop_replay(true));
    CHECK(fennimarch_set_parse_trace(false));
}

struct profile_seen {
    int rows;
    int line_sum;
    uint64_t count_sum;
};

static bool accept_row(void* user, const fennimarch_profile_line* row) {
    struct profile_seen* seen = user;
    ++seen->rows;
    seen->line_sum += row->line;
    seen->count_sum += row->count;
    return true;
}

static void observe_print(void* user, const fennimarch_print* print) {
    int* lines = user;
    *lines = *lines * 10 + print->line;
    CHECK(print->value_length == 1 && print->value == print->text + 5);
}

static void profile_prints_and_state(void) {
    CHECK(fennimarch_set_profile(true));
    int lines = 0;
    CHECK(fennimarch_set_print_observer(observe_print, &lines));
    CHECK(run("x = 2;\nwhile (x) {\n  print(x); x = x - 1;\n}\nprint(x);") == FENNIMARCH_RUN_ACCEPTED);
    CHECK(lines == 335);
    struct profile_seen seen = {0, 0, 0};
    fennimarch_profile_totals totals;
    CHECK(fennimarch_list_profile(accept_row, &seen, &totals));
    CHECK(seen.rows == 5 && seen.line_sum == 15 && seen.count_sum == 1 + 2 + 4 + 1);
    CHECK(totals.result == FENNIMARCH_RUN_ACCEPTED && totals.milliseconds >= 0.0);
    CHECK(fennimarch_set_profile(false) && fennimarch_set_print_observer(NULL, NULL));

    fennimarch_state* saved = NULL;
    /* Given a null state, the swap hands out the current one and leaves the engine with a fresh
       one, where x is undefined. */
    CHECK(fennimarch_swap_state(&saved) && saved != NULL);
    struct collected out = {{0}, 0, 0};
    CHECK(fennimarch_set_output_sink(collect, &out));
    CHECK(run("print(x);") == FENNIMARCH_RUN_ACCEPTED);
    CHECK(strstr(out.text, "use undefined varible") != NULL);
    /* The second swap brings x back with its value 0, and `saved` now holds the other state, which
       is freed below. The sink set in between goes on collecting, so it does not change with the
       state. */
    CHECK(fennimarch_swap_state(&saved));
    out.length = 0;
    CHECK(run("print(x);") == FENNIMARCH_RUN_ACCEPTED);
    CHECK_TEXT(out.text, "<NUM>0\r\n<Fennimarch>End\r\n");
    fennimarch_free_state(saved);
    fennimarch_free_state(NULL);
    /* A null state is fine to free, but the swap needs somewhere to put the state and refuses a
       null pointer. */
    CHECK(!fennimarch_swap_state(NULL));
    CHECK(fennimarch_set_output_sink(NULL, NULL));
}

/* The names are what the command line selects by; a new case needs a row here to run at all. */
static const struct {
    const char* name;
    void (*run)(void);
} cases[] = {
    {"run_and_sink", run_and_sink},
    {"refusals_inside_callbacks", refusals_inside_callbacks},
    {"error_observer", error_observer},
    {"step_observer", step_observer},
    {"variable_listing", variable_listing},
    {"tokenize", tokenize},
    {"line_feed_echo", line_feed_echo},
    {"version_and_settings", version_and_settings},
    {"profile_prints_and_state", profile_prints_and_state},
};

int main(int argc, char** argv) {
    int ran = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Without an argument all the cases run, one after another in this process. */
        if (argc > 1 && strcmp(argv[1], cases[i].name) != 0) continue;
        fennimarch_reset_engine();
        /* A case may leave its sink set, with a user pointer to a local variable that is gone once
           it returns. */
        fennimarch_set_output_sink(NULL, NULL);
        cases[i].run();
        ++ran;
    }
    /* The table is not empty, so nothing having run means that a name was given and argv[1] can be
       printed. */
    if (ran == 0) fprintf(stderr, "no case named %s\n", argv[1]);
    /* A name that matches no case fails too, so that a misspelt one does not pass for success. */
    return failures == 0 && ran != 0 ? 0 : 1;
}
