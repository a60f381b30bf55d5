// Stops a run that outlasts its time. The stop request is repeated until
// the run ends, since a request made just before a run starts is dropped;
// runs are told apart by number, so a late request never reaches the next
// run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "fennimarch.hpp"

class ThreadWatchdog {
public:
    ThreadWatchdog() : thread_([this] { Watch(); }) {}
    ~ThreadWatchdog() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ThreadWatchdog(const ThreadWatchdog&) = delete;
    ThreadWatchdog& operator=(const ThreadWatchdog&) = delete;

    // Call right before RunScript.
    void RunStarted(std::chrono::steady_clock::duration limit) {
        std::lock_guard lock(mutex_);
        running_ = true;
        expired_ = false;
        deadline_ = std::chrono::steady_clock::now() + limit;
        changed_.notify_all();
    }
    // Call right after RunScript; returns whether the run was overdue.
    bool RunEnded() {
        std::lock_guard lock(mutex_);
        running_ = false;
        ++run_;
        changed_.notify_all();
        return expired_;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quit_ || running_; });
            if (quit_) return;
            const std::uint64_t run = run_;
            const auto deadline = deadline_;
            if (changed_.wait_until(lock, deadline, [&] { return quit_ || run_ != run; })) continue;
            expired_ = true;
            while (!quit_ && run_ == run) {
                fennimarch::RequestStop();
                changed_.wait_for(lock, std::chrono::milliseconds(5));
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t run_ = 0;
    bool running_ = false;
    bool expired_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: it starts once the members above exist
};
