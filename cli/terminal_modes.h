// The terminal's modes as the interactive session found them, put back on
// every way out: the session's end, and the signals that end or stop the
// process while the line editor has the terminal in its own modes.
#pragma once

// While it lives, SIGTERM, SIGHUP, SIGQUIT and SIGABRT first put the modes
// back and then take their course (the handler that was in place, or the
// default action); SIGTSTP puts them back for as long as the process is
// stopped and takes the editor's up again when it continues. Signals that
// were ignored stay ignored. Only one may live at a time.
class TerminalModesGuard {
public:
    TerminalModesGuard();
    ~TerminalModesGuard();  // puts the modes and the signal actions back
    TerminalModesGuard(const TerminalModesGuard&) = delete;
    TerminalModesGuard& operator=(const TerminalModesGuard&) = delete;
};
