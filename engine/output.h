// The engine's one channel to its host: every printed line, error line and
// the end marker go through here to the installed output sink.
#pragma once

#include <cstdint>
#include <string_view>

namespace fennimarch {

// Formats with the standard formatted-print rules and hands the text to the
// sink whole, however long it is. Returns 1.
int AppendOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hands a finished text to the sink unaltered (percent signs included).
void AppendText(std::string_view text);

// "<Error Line%d:\"%s\">%s" with the line counter, the text of the token
// scanned last and the message.
void ReportError(std::string_view message);

// The same when memory has run out: needs none, and so cuts a quoted token
// too long for its buffer. For a short message only.
void ReportErrorWithoutMemory(std::string_view message);

// Appends the end marker "<Fennimarch>End\r\n". Returns 1: no input follows.
int ReportEnd();

// Echoes `count` line feeds that end no "\r\n": to standard output, or to
// the sink when the host chose so. Cold, so that the scanner's hot path
// that calls it stays small enough to be inlined.
[[gnu::cold]] void EchoLineFeeds(std::int32_t count);
// Flushes what the echo wrote to standard output; called at each run's end.
void FlushEcho();

}  // namespace fennimarch
