#include "interactive_session.h"

#include <histedit.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "fennimarch.hpp"
#include "history_location.h"
#include "input_completeness.h"
#include "interrupt_relay.h"
#include "standard_output.h"
#include "terminal_modes.h"

namespace {

constexpr int kHistorySize = 1000;

volatile std::sig_atomic_t interrupted = 0;
InterruptRelay* relay = nullptr;  // the session's, while it lasts
bool continuing = false;          // lines of an incomplete input have been read
std::string question;             // asked instead of the prompt, while not empty

char* Prompt(EditLine*) {
    static char first[] = "> ";
    static char more[] = ">> ";
    if (!question.empty()) return question.data();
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
        Save();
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

    // Remembers a line in the history.
    void Remember(const std::string& line) {
        std::string entry = line.substr(0, line.find_last_not_of("\r\n") + 1);
        if (entry.find_first_not_of(" \t") == std::string::npos) return;
        HistEvent event;
        history(history_, &event, H_ENTER, entry.c_str());
        unsaved_ = true;
    }

    // Writes the history to its file once no typed or pasted input is
    // waiting: rewriting the file costs milliseconds, which a paste of
    // thousands of lines would pay for every line.
    void SaveWhenIdle() {
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        if (unsaved_ && poll(&waiting, 1, 0) == 0) Save();
    }

    void Reset() { el_reset(editLine_); }

    // Asks `text` and reads the answer, kept out of the history: true for
    // one that starts with y. Ctrl+C or the end of input is no.
    bool AskYesNo(const char* text) {
        question = text;
        interrupted = 0;
        CatchInterrupts(false);
        std::string answer;
        const bool answered = ReadLine(answer);
        question.clear();
        if (!answered && interrupted) {
            Reset();
            std::fputc('\n', stderr);
        }
        return answered && (answer[0] == 'y' || answer[0] == 'Y');
    }

private:
    void Save() {
        HistEvent event;
        if (unsaved_ && !historyPath_.empty()) history(history_, &event, H_SAVE, historyPath_.c_str());
        unsaved_ = false;
    }

    // First, so that running out of memory for it leaves no editor behind.
    std::string historyPath_ = HistoryFilePath();
    EditLine* editLine_;
    History* history_;
    bool unsaved_ = false;
};

// The prompt goes to standard error: after output that did not end its
// line (a syntax error) on the same terminal, it starts on a line of its
// own.
void StartPromptLine() {
    if (!OutputAtLineStart() && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
}

void ShowBanner() {
    std::fprintf(stderr,
                 "Fennimarch %s. Each complete input is one run; an if at its end waits\n"
                 "for an else, which an empty line declines. Ctrl+C stops a run or clears\n"
                 "the input, Ctrl+D leaves.\n",
                 fennimarch::Version());
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

// What the session says of input that Ctrl+D (the end of input) leaves
// unfinished: its first line and how many lines it had.
void ReportDiscarded(const std::string& input) {
    std::size_t begin = input.find_first_not_of(" \t\r\n");
    std::size_t end = input.find_first_of("\r\n", begin);
    std::string first = input.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::size_t lines = 1;
    for (std::size_t at = input.find('\n', begin); at != std::string::npos && at + 1 < input.size();
         at = input.find('\n', at + 1)) {
        ++lines;
    }
    std::fprintf(stderr, "fennimarch: incomplete input discarded (%zu line%s): %s\n", lines, lines == 1 ? "" : "s",
                 first.c_str());
}

// Runs one input; Ctrl+C from here on stops the run.
ExitStatus RunInput(ScriptRuns& runs, InterruptRelay& stops, const std::string& input) {
    CatchInterrupts(true);
    stops.RunStarted();
    // Ctrl+C right after Enter on a complete input stops its run.
    if (interrupted) stops.StopCurrentRun();
    ExitStatus status = runs.Run(input);
    stops.RunEnded();
    StartPromptLine();
    return status;
}

// A run found the memory limit reached, which what earlier runs left counts
// against: starting afresh forgets it. Asked on a terminal only; elsewhere
// the way is said.
void OfferFreshStart(LineEditor& editor) {
    constexpr const char* kFull =
        "The memory limit is reached; the variables and temporaries of earlier runs count against it.";
    if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s To start afresh, end this session and start a new one.\n", kFull);
        return;
    }
    std::fprintf(stderr, "%s\n", kFull);
    if (editor.AskYesNo("Start afresh, forgetting every variable and temporary? [y/N] ")) {
        fennimarch::ResetEngine();
        std::fputs("Started afresh: no variables, temporaries numbered from 1.\n", stderr);
    }
}

}  // namespace

ExitStatus RunInteractiveSession(ScriptRuns& runs) {
    TerminalModesGuard terminal;
    InterruptRelay stops;
    relay = &stops;
    struct Unset {
        ~Unset() { relay = nullptr; }
    } unset;
    LineEditor editor;
    StartPromptLine();
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) ShowBanner();
    InputCompleteness completeness;
    std::string pending;
    std::string line;
    auto clear = [&] {
        pending.clear();
        completeness.Clear();
    };
    for (;;) {
        continuing = !pending.empty();
        interrupted = 0;
        CatchInterrupts(false);
        editor.SaveWhenIdle();
        if (!editor.ReadLine(line)) {
            if (!interrupted) break;
            // Ctrl+C at the prompt: the input typed so far is dropped.
            clear();
            editor.Reset();
            std::fputc('\n', stderr);
            continue;
        }
        editor.Remember(line);
        pending += line;
        InputState state = completeness.Add(line);
        if (state == InputState::Empty) clear();
        // An empty line after an if declines the else it waits for.
        bool runsNow = state == InputState::Complete || (state == InputState::OpenToElse && IsBlank(line));
        if (!runsNow) {
            // Ctrl+C right after Enter on an unfinished input clears it.
            if (interrupted) clear();
            continue;
        }
        ExitStatus status = RunInput(runs, stops, pending);
        clear();
        if (status == kOutputFailed) return kOutputFailed;
        if (runs.LastResult() == fennimarch::RunResult::OutOfMemory) OfferFreshStart(editor);
    }
    if (isatty(STDERR_FILENO)) std::fputc('\n', stderr);  // Ctrl+D leaves the cursor after the prompt
    if (!pending.empty()) {
        // The end of input ends the input too: what is complete runs.
        std::size_t whole =
            completeness.State() == InputState::Incomplete ? completeness.CompleteLength() : pending.size();
        std::string rest = pending.substr(whole);
        if (whole > 0 && RunInput(runs, stops, pending.substr(0, whole)) == kOutputFailed) return kOutputFailed;
        if (ClassifyInput(rest) != InputState::Empty) ReportDiscarded(rest);
    }
    return kAllAccepted;
}
