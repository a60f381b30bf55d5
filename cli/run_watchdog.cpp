#include "run_watchdog.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "fennimarch.hpp"

// Older C libraries name the target thread of a timer signal only by the
// union member.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace {

constexpr std::int64_t kNever = INT64_MAX;
constexpr long kRepeatNanoseconds = 5'000'000;

timer_t timer{};
bool haveTimer = false;
// Times on the monotonic clock, in nanoseconds; all of it is read by the
// signal handlers, hence lock-free atomics only.
std::atomic<std::int64_t> runDeadline{kNever};
std::atomic<std::int64_t> graceDeadline{kNever};
std::atomic<bool> stoppedForGood{false};
std::atomic<bool> overdue{false};
std::atomic<bool> watching{false};

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Fires at `at` and every few milliseconds after; kNever disarms.
void Arm(std::int64_t at) {
    if (!haveTimer) return;
    itimerspec when{};
    if (at != kNever) {
        const std::int64_t wait = at - Now() > 0 ? at - Now() : 1;
        when.it_value = {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        when.it_interval = {0, kRepeatNanoseconds};
    }
    timer_settime(timer, 0, &when, nullptr);
}

void OnTimer(int) {
    const int saved = errno;
    if (Now() >= runDeadline.load()) overdue.store(true);
    if (overdue.load() || stoppedForGood.load()) fennimarch::RequestStop();
    errno = saved;
}

// Keeps the timer and the termination signals out while the timer is set,
// so that a signal's setting is not overwritten.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGALRM, SIGINT, SIGHUP, SIGTERM}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

}  // namespace

bool StartWatchdog(std::string& error) {
    struct sigaction action {};
    action.sa_handler = OnTimer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a write waiting on a reader must return
    sigaction(SIGALRM, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event.sigev_notify_thread_id = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        error = std::strerror(errno);
        return false;
    }
    haveTimer = true;
    return true;
}

void WatchRun(std::optional<std::chrono::steady_clock::duration> limit) {
    SignalsHeld held;
    watching.store(true);
    overdue.store(false);
    if (limit) {
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(*limit).count();
        runDeadline.store(nanoseconds < kNever - Now() ? Now() + nanoseconds : kNever);
    }
    if (!stoppedForGood.load()) Arm(runDeadline.load());
}

bool EndWatch() {
    SignalsHeld held;
    runDeadline.store(kNever);
    if (!stoppedForGood.load()) Arm(kNever);
    watching.store(false);
    return overdue.exchange(false);
}

bool Watching() { return watching.load(); }

void StopForGood(std::chrono::milliseconds grace) {
    stoppedForGood.store(true);
    fennimarch::RequestStop();
    const std::int64_t now = Now();
    const std::int64_t until = haveTimer ? now + std::chrono::nanoseconds(grace).count() : now;
    if (until < graceDeadline.load()) graceDeadline.store(until);
    Arm(now);
}

bool WriteDeadlinePassed() {
    const std::int64_t now = Now();
    return now >= runDeadline.load() || now >= graceDeadline.load();
}
