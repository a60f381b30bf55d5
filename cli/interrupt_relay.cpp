/*
 * Repeats a stop request from a thread of its own: the caller records the phase it saw and posts a
 * semaphore, and the thread asks the engine again every 2 ms while that phase lasts.
 */
#include "interrupt_relay.h"

#include <signal.h>

#include <cerrno>
#include <chrono>

#include "fennimarch.hpp"

InterruptRelay::InterruptRelay() {
    sem_init(&wake_, 0, 0);
    sigset_t interrupt, before;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // A new thread inherits its creator's signal mask, so SIGINT is blocked just across the
    // creation.
    pthread_sigmask(SIG_BLOCK, &interrupt, &before);
    thread_ = std::thread([this] { Relay(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

InterruptRelay::~InterruptRelay() {
    quit_.store(true);
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
}

void InterruptRelay::StopCurrentRun() {
    std::uint64_t phase = phase_.load();
    if (!Running(phase)) return;
    fennimarch::RequestStop();
    target_.store(phase);
    sem_post(&wake_);
}

void InterruptRelay::Relay() {
    for (;;) {
        while (sem_wait(&wake_) != 0 && errno == EINTR) {
        }
        if (quit_.load()) return;
        const std::uint64_t target = target_.load();
        while (!quit_.load() && phase_.load() == target) {
            fennimarch::RequestStop();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}
