#include "interactive_session.h"

#include <histedit.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "fennimarch.h"
#include "history_location.h"
#include "input_completeness.h"
#include "interrupt_relay.h"
#include "standard_output.h"

namespace {

constexpr int kHistorySize = 1000;

volatile std::sig_atomic_t interrupted = 0;
InterruptRelay* relay = nullptr;  // the session's, while it lasts
bool continuing = false;  // lines of an incomplete input have been read

char* Prompt(EditLine*) {
    static char first[] = "> ";
    static char more[] = ">> ";
    return continuing ? more : first;
}

// Ctrl+C: stops the run in progress, or interrupts the line being read.
void OnInterrupt(int) {
    interrupted = 1;
    if (relay != nullptr) relay->StopCurrentRun();
}

// At the prompt the read must be interrupted, so that the input can be
// cleared; during a run nothing else should be.
void CatchInterrupts(bool restartCalls) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restartCalls ? SA_RESTART : 0;
    sigaction(SIGINT, &action, nullptr);
}

class LineEditor {
public:
    LineEditor() : editLine_(el_init("fennimarch", stdin, stderr, stderr)), history_(history_init()) {
        HistEvent event;
        history(history_, &event, H_SETSIZE, kHistorySize);
        history(history_, &event, H_SETUNIQUE, 1);
        if (!historyPath_.empty()) history(history_, &event, H_LOAD, historyPath_.c_str());
        el_set(editLine_, EL_EDITOR, "emacs");
        el_set(editLine_, EL_HIST, history, history_);
        el_set(editLine_, EL_PROMPT, Prompt);
        el_source(editLine_, nullptr);  // the user's ~/.editrc
    }
    ~LineEditor() {
        history_end(history_);
        el_end(editLine_);
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The next line, with its line feed; nothing at the end of input or
    // when Ctrl+C interrupted the reading (then `interrupted` is set).
    bool ReadLine(std::string& line) {
        int count = 0;
        const char* read = el_gets(editLine_, &count);
        if (read == nullptr || count <= 0) return false;
        line.assign(read, static_cast<std::size_t>(count));
        if (line.back() != '\n') line.push_back('\n');
        return true;
    }

    // Remembers a line in the history, and the history in its file.
    void Remember(const std::string& line) {
        std::string entry = line.substr(0, line.find_last_not_of("\r\n") + 1);
        if (entry.find_first_not_of(" \t") == std::string::npos) return;
        HistEvent event;
        history(history_, &event, H_ENTER, entry.c_str());
        if (!historyPath_.empty()) history(history_, &event, H_SAVE, historyPath_.c_str());
    }

    void Reset() { el_reset(editLine_); }

private:
    EditLine* editLine_;
    History* history_;
    std::string historyPath_ = HistoryFilePath();
};

// The prompt goes to standard error: after a run whose output did not end
// a line (a syntax error), it starts on a line of its own.
void StartPromptLine() {
    if (!OutputAtLineStart() && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
}

}  // namespace

ExitStatus RunInteractiveSession(ScriptRuns& runs) {
    InterruptRelay stops;
    relay = &stops;
    struct Unset {
        ~Unset() { relay = nullptr; }
    } unset;
    LineEditor editor;
    std::string pending;
    std::string line;
    for (;;) {
        continuing = !pending.empty();
        interrupted = 0;
        CatchInterrupts(false);
        if (!editor.ReadLine(line)) {
            if (!interrupted) break;
            // Ctrl+C at the prompt: the input typed so far is dropped.
            pending.clear();
            editor.Reset();
            std::fputc('\n', stderr);
            continue;
        }
        editor.Remember(line);
        pending += line;
        InputState state = ClassifyInput(pending);
        if (state == InputState::Empty) pending.clear();
        if (state != InputState::Complete) {
            // Ctrl+C right after Enter on an unfinished input clears it.
            if (interrupted) pending.clear();
            continue;
        }
        CatchInterrupts(true);
        stops.RunStarted();
        // Ctrl+C right after Enter on a complete input stops its run.
        if (interrupted) stops.StopCurrentRun();
        ExitStatus status = runs.Run(pending);
        stops.RunEnded();
        pending.clear();
        if (status == kOutputFailed) return kOutputFailed;
        StartPromptLine();
    }
    if (isatty(STDERR_FILENO)) std::fputc('\n', stderr);  // Ctrl+D leaves the cursor after the prompt
    return kAllAccepted;
}
