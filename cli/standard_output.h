// Standard output as the engine's output sink. The C stream stdout, which
// the engine's scanner also writes its line-feed echo to, is replaced by a
// buffered stream of our own whose every write(2) is checked, so the two
// keep their order and no failure goes unseen: the first one is reported
// once on standard error, the run in progress is asked to stop, and
// everything after it is dropped.
#pragma once

// Installs the sink. With `flushEachText` every text is written at once
// (for a terminal); otherwise when the 64 KiB buffer fills and at
// FlushOutput.
void InstallOutputSink(bool flushEachText);

// Writes out what is buffered; false once any write has failed.
bool FlushOutput();

bool OutputFailed();

// A write that has to wait for the reader past the run's deadline (see
// run_watchdog.h) gives up the rest of that run's output, once said on
// standard error. ResumeOutput lets the next run write again.
void ResumeOutput();
bool OutputAbandoned();

// Whether the last byte written ended a line (true before any output).
bool OutputAtLineStart();

// A closed standard stream would be taken by the next file opened, and the
// run's output would go into it: each closed one of the three gets
// /dev/null opened read-only, so that reading gives end of input and every
// write to it fails.
void OccupyClosedStandardStreams();
