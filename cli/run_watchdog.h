// Ends runs on time. A timer sends SIGALRM to the thread that runs the
// scripts: at a run's deadline it asks the engine to stop, and from then on
// every few milliseconds until the run has ended, since a request made just
// before a run starts is dropped. Each of those signals also interrupts a
// write to standard output that waits on a reader, which then gives up
// once the write deadline has passed, so a stalled reader cannot hold a run
// past its time. The timer needs no thread, so it starts where memory is
// too tight for one.
#pragma once

#include <chrono>
#include <optional>
#include <string>

// Creates the timer for the calling thread, the one that runs the scripts.
// False, with the reason, when the system has none to give; the functions
// below then still work, but nothing ends a run on time.
bool StartWatchdog(std::string& error);

// Call right before a run, with its time limit if it has one.
void WatchRun(std::optional<std::chrono::steady_clock::duration> limit);

// Call once the run and the flush of its output are over; returns whether
// its deadline passed.
bool EndWatch();

// Whether a run is in progress, from WatchRun to EndWatch.
bool Watching();

// For a signal handler: stops the run in progress and every later one, and
// leaves writes to standard output `grace` more before a waiting one gives
// up (none when there is no timer to interrupt it).
void StopForGood(std::chrono::milliseconds grace);

// Whether a write to standard output that had to wait must give up now.
bool WriteDeadlinePassed();
