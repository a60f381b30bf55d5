// SIGINT, SIGHUP and SIGTERM while scripts run: the run in progress is
// stopped, what it printed is written out (a write that waits on a reader
// gets a short grace, so a stalled reader cannot hold the exit), and the
// runner then ends by that same signal, as its caller expects of a program
// that was interrupted (a shell reports 130, 129 and 143).
#pragma once

// Installs the handlers.
void CatchTerminationSignals();

// The signal that arrived, or 0.
int TerminationSignal();

// Ends the process by `signal`, its handler put back to the default. Safe
// in a signal handler.
[[noreturn]] void EndBySignal(int signal);
