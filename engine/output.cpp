/*
 * Carries printed text, error lines, the end marker and echoed line feeds to the host. The
 * formatting functions build a complete line and finish in AppendText, which drops it when no sink
 * is installed; only line feeds echoed to standard output bypass that path. An error goes to the
 * observer first, as a position, and then to the sink as text. The callbacks and the echo choice
 * live in Engine.output, and the setters at the end change them only while holding an EngineClaim,
 * returning false when they cannot get it.
 */
#include "output.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_state.h"
#include "fennimarch.h"
#include "scanner.h"

namespace fennimarch {

void AppendText(std::string_view text) {
    // The sink receives terminated text; callers almost always hand over a
    // terminated buffer already, so only copy when they did not.
    if (Engine.output.sink == nullptr) return;
    // This reads the byte just past the view, so callers must pass a view whose following byte is
    // readable; a view with null data does not qualify.
    if (text.data()[text.size()] == '\0') {
        Engine.output.sink(Engine.output.context, text.data(), text.size());
    } else {
        std::string copy(text);
        Engine.output.sink(Engine.output.context, copy.c_str(), copy.size());
    }
}

int AppendOutput(const char* format, ...) {
    char buffer[10000];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up `args`, so a second pass needs its own copy, and each path out
    // must end it.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // On a formatting failure nothing is sent, yet the result is still 1.
    if (length < 0) {
        va_end(again);
        return 1;
    }
    // The length excludes the terminator: 9999 characters still fit, 10000 take the second pass.
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        va_end(again);
        AppendText(std::string_view(buffer, static_cast<std::size_t>(length)));
        return 1;
    }
    // Too long for the buffer: format again into storage of the full size.
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    AppendText(std::string_view(large.data(), static_cast<std::size_t>(length)));
    return 1;
}

namespace {

// "<Error Line%d:\"%s\">%s" with the line counter, `token` and the message.
// The line is put together in `small` when it fits there, so that reporting
// needs no memory in the common case, and in `large` otherwise (which may
// throw std::bad_alloc before anything has been reported).
std::string_view ComposeError(std::string_view token, std::string_view message, char (&small)[1024],
                              std::string& large) {
    char digits[24];
    const auto counted = std::to_chars(digits, digits + sizeof digits, Engine.lineCounter);
    const std::string_view parts[] = {
        "<Error Line", std::string_view(digits, static_cast<std::size_t>(counted.ptr - digits)), ":\"", token, "\">",
        message};
    std::size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    char* line = small;
    // The extra one is the terminator: a line of 1023 bytes stays in `small`, one of 1024 goes to
    // `large`. A std::string has its own place for the terminator, so resizing to `length` is
    // enough.
    if (length + 1 > sizeof small) {
        large.resize(length);
        line = large.data();
    }
    char* at = line;
    for (std::string_view part : parts) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.empty()) std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    *at = '\0';
    // The view points into the caller's `small` or `large`, so both must outlive its use.
    return std::string_view(line, length);
}

void SendError(std::string_view line) {
    if (Engine.output.errorObserver != nullptr) {
        // Replayed loop passes set the token's place as they set its text.
        const ScannerState& scanner = Engine.scanner;
        const fennimarch_error_position position{scanner.tokenStart, scanner.tokenLength, Engine.lineCounter};
        Engine.output.errorObserver(Engine.output.errorContext, &position);
    }
    AppendText(line);
}

}  // namespace

void ReportError(std::string_view message) {
    char small[1024];
    std::string large;
    SendError(ComposeError(CurrentTokenText(), message, small, large));
}

void ReportErrorWithoutMemory(std::string_view message) {
    char small[1024];
    std::string unused;
    std::string_view token = CurrentTokenText();
    // The 64 bytes cover the fixed pieces (15), up to 24 digits and the terminator. A 20-byte
    // message leaves 940 for the token. A message over 960 bytes would wrap this unsigned
    // subtraction.
    const std::size_t room = sizeof small - 64 - message.size();
    SendError(ComposeError(token.substr(0, std::min(token.size(), room)), message, small, unused));
}

int ReportEnd() {
    AppendText("<Fennimarch>End\r\n");
    return 1;
}

void EchoLineFeeds(std::int32_t count) {
    if (Engine.output.lineFeedEcho == FENNIMARCH_ECHO_TO_STANDARD_OUTPUT) {
        for (std::int32_t i = 0; i < count; ++i) std::fputc('\n', stdout);
        return;
    }
    static constexpr char kLineFeeds[] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
    constexpr std::int32_t kAtOnce = sizeof kLineFeeds - 1;
    for (; count > 0; count -= kAtOnce) {
        const std::int32_t now = std::min(count, kAtOnce);
        // Taking the end of the literal keeps its terminator right behind the view, so AppendText
        // makes no copy. A count of 20 sends 16, then 4 starting at offset 12.
        AppendText(std::string_view(kLineFeeds + kAtOnce - now, static_cast<std::size_t>(now)));
    }
}

void FlushEcho() {
    if (Engine.output.lineFeedEcho == FENNIMARCH_ECHO_TO_STANDARD_OUTPUT) std::fflush(stdout);
}

}  // namespace fennimarch

bool fennimarch_set_output_sink(fennimarch_output_sink sink, void* user) noexcept {
    using fennimarch::Engine;
    fennimarch::EngineClaim claim;
    if (!claim) return false;
    // A null sink turns output off. `user` is kept as a bare pointer and handed back on each call,
    // so it must stay valid while installed.
    Engine.output.sink = sink;
    Engine.output.context = user;
    return true;
}

bool fennimarch_set_error_observer(fennimarch_error_observer observer, void* user) noexcept {
    using fennimarch::Engine;
    fennimarch::EngineClaim claim;
    if (!claim) return false;
    Engine.output.errorObserver = observer;
    Engine.output.errorContext = user;
    return true;
}

bool fennimarch_set_line_feed_echo(fennimarch_line_feed_echo echo) noexcept {
    // An unknown value is refused before the claim is tried, leaving the current choice in place.
    if (echo != FENNIMARCH_ECHO_TO_STANDARD_OUTPUT && echo != FENNIMARCH_ECHO_TO_SINK) return false;
    fennimarch::EngineClaim claim;
    if (!claim) return false;
    fennimarch::Engine.output.lineFeedEcho = echo;
    return true;
}
