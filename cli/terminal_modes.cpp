#include "terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

termios kept{};
volatile sig_atomic_t keeping = 0;
struct sigaction before[NSIG];  // the actions in place before ours, by signal
bool installed[NSIG];

void PutBack() {
    if (keeping) tcsetattr(STDIN_FILENO, TCSANOW, &kept);
}

void OnEndingSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    PutBack();
    const struct sigaction& earlier = before[signal];
    if ((earlier.sa_flags & SA_SIGINFO) != 0) {
        earlier.sa_sigaction(signal, info, context);
    } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
        earlier.sa_handler(signal);
    } else {
        // The default action, as soon as this handler returns and the
        // signal is no longer blocked.
        sigaction(signal, &earlier, nullptr);
        raise(signal);
    }
    errno = savedErrno;
}

void OnStop(int) {
    const int savedErrno = errno;
    termios editing{};
    const bool haveEditing = keeping && tcgetattr(STDIN_FILENO, &editing) == 0;
    PutBack();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // the process stops here
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    if (haveEditing) tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    errno = savedErrno;
}

// Installs `action` for `signal` unless the signal is ignored. An ending
// signal's action keeps the mask and the restarting of the handler it
// passes the signal on to.
void Catch(int signal, struct sigaction action) {
    sigaction(signal, nullptr, &before[signal]);
    if ((before[signal].sa_flags & SA_SIGINFO) == 0 && before[signal].sa_handler == SIG_IGN) return;
    if (signal == SIGTSTP && before[signal].sa_handler != SIG_DFL) return;
    if (signal != SIGTSTP) {
        action.sa_mask = before[signal].sa_mask;
        action.sa_flags = SA_SIGINFO | (before[signal].sa_flags & SA_RESTART);
    }
    sigaction(signal, &action, nullptr);
    installed[signal] = true;
}

}  // namespace

TerminalModesGuard::TerminalModesGuard() {
    keeping = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &kept) == 0 ? 1 : 0;
    if (!keeping) return;
    struct sigaction ending {};
    ending.sa_sigaction = OnEndingSignal;
    ending.sa_flags = SA_SIGINFO;
    sigemptyset(&ending.sa_mask);
    for (int signal : kEndingSignals) Catch(signal, ending);
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    Catch(SIGTSTP, stop);
}

TerminalModesGuard::~TerminalModesGuard() {
    if (!keeping) return;
    PutBack();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!installed[signal]) continue;
        sigaction(signal, &before[signal], nullptr);
        installed[signal] = false;
    }
    keeping = 0;
}
