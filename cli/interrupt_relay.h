// Carries a Ctrl+C to the run it was meant for. The engine drops a stop
// request made before a run has begun, and a Ctrl+C typed right after Enter
// can come in that instant; the relay's thread repeats the request until
// that run ends. Runs are told apart by a phase that changes as each run
// starts and ends, so a late request never reaches the next run.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <thread>

class InterruptRelay {
public:
    // The relay's thread blocks SIGINT: Ctrl+C goes on interrupting the
    // thread that reads the terminal.
    InterruptRelay();
    ~InterruptRelay();
    InterruptRelay(const InterruptRelay&) = delete;
    InterruptRelay& operator=(const InterruptRelay&) = delete;

    void RunStarted() { phase_.fetch_add(1); }
    void RunEnded() { phase_.fetch_add(1); }

    // Stops the run in progress, if any, until it ends. Safe in a signal
    // handler: atomics and sem_post only.
    void StopCurrentRun();

private:
    static bool Running(std::uint64_t phase) { return (phase & 1) != 0; }
    void Relay();

    std::atomic<std::uint64_t> phase_{0};  // odd while a run is in progress
    std::atomic<std::uint64_t> target_{0};
    std::atomic<bool> quit_{false};
    sem_t wake_{};
    std::thread thread_;  // last: it starts once the members above exist
};
