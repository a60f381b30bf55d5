#include "termination_signals.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "run_watchdog.h"

namespace {

constexpr std::chrono::milliseconds kOutputGrace{1000};
constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

volatile std::sig_atomic_t received = 0;

// Between runs nothing waits to be written: the signal takes its course
// at once, also at the interactive session's prompt.
void OnTermination(int signal) {
    if (!Watching()) EndBySignal(signal);
    if (received == 0) received = signal;
    StopForGood(kOutputGrace);
}

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0;  // no restart: a write waiting on a reader must return
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

int TerminationSignal() { return received; }

void EndBySignal(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}
