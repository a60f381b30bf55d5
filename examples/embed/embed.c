/* A host for the Fennimarch engine, in C: runs a script, collects what it
 * prints through its own sink, and lists the variables it left. Build it
 * against an installed engine (see CMakeLists.txt, or
 * cc -std=c11 embed.c $(pkg-config --cflags --libs fennimarch), with
 * pkg-config --static when only the static library is installed). */
#include <fennimarch.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The host's output: the engine hands over each text complete (printed
 * lines, error lines, the end marker), valid only during the call. */
typedef struct output {
    char* text;
    size_t length;
} output;

static void collect_output(void* user, const char* text, size_t length) {
    output* into = user;
    char* grown = realloc(into->text, into->length + length + 1);
    if (grown == NULL) return;
    memcpy(grown + into->length, text, length);
    into->text = grown;
    into->length += length;
    into->text[into->length] = '\0';
}

static bool show_variable(void* user, const fennimarch_named_variable* variable) {
    (void)user;
    printf("%s = %.*s\n", variable->name, (int)variable->value_length, variable->value);
    return true;
}

int main(void) {
    static const char script[] =
        "x = 3;\r\nwhile (x) {\r\n  print(\"x is \" + x);\r\n  x = x - 1;\r\n}\r\nlast = \"done\";\r\n";
    output printed = {NULL, 0};
    fennimarch_set_output_sink(collect_output, &printed);
    /* The engine's line end is "\r\n"; a bare line feed in a script is
     * echoed, and this way into the sink, not onto standard output. */
    fennimarch_set_line_feed_echo(FENNIMARCH_ECHO_TO_SINK);
    fennimarch_register_builtins(); /* print, sin and cos, before every run */
    fennimarch_run_result result = fennimarch_run_script(script, strlen(script));
    fputs(printed.text != NULL ? printed.text : "", stdout);
    free(printed.text);
    fennimarch_list_variables(show_variable, NULL);
    printf("engine %s (header %d.%d.%d), run %s\n", fennimarch_version(), FENNIMARCH_VERSION_MAJOR,
           FENNIMARCH_VERSION_MINOR, FENNIMARCH_VERSION_PATCH,
           result == FENNIMARCH_RUN_ACCEPTED ? "accepted" : "not accepted");
    return result == FENNIMARCH_RUN_ACCEPTED ? 0 : 1;
}
