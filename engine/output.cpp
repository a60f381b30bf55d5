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

bool SetOutputSink(OutputSink sink, void* context) {
    EngineClaim claim;
    if (!claim) return false;
    Engine.output.sink = sink;
    Engine.output.context = context;
    return true;
}

bool SetErrorObserver(ErrorObserver observer, void* context) {
    EngineClaim claim;
    if (!claim) return false;
    Engine.output.errorObserver = observer;
    Engine.output.errorContext = context;
    return true;
}

void AppendText(std::string_view text) {
    // The sink receives terminated text; callers almost always hand over a
    // terminated buffer already, so only copy when they did not.
    if (Engine.output.sink == nullptr) return;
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
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return 1;
    }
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
std::string_view ComposeError(std::string_view token, std::string_view message, char (&small)[1024], std::string& large) {
    char digits[24];
    const auto counted = std::to_chars(digits, digits + sizeof digits, Engine.lineCounter);
    const std::string_view parts[] = {"<Error Line", std::string_view(digits, static_cast<std::size_t>(counted.ptr - digits)),
                                      ":\"", token, "\">", message};
    std::size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    char* line = small;
    if (length + 1 > sizeof small) {
        large.resize(length);
        line = large.data();
    }
    char* at = line;
    for (std::string_view part : parts) {
        if (!part.empty()) std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    *at = '\0';
    return std::string_view(line, length);
}

void SendError(std::string_view line) {
    if (Engine.output.errorObserver != nullptr) {
        // Replayed loop passes set the token's place as they set its text.
        const ScannerState& scanner = Engine.scanner;
        Engine.output.errorObserver(Engine.output.errorContext,
                                    ErrorPosition{scanner.tokenStart, scanner.tokenLength, Engine.lineCounter});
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
    const std::size_t room = sizeof small - 64 - message.size();
    SendError(ComposeError(token.substr(0, std::min(token.size(), room)), message, small, unused));
}

int ReportEnd() {
    AppendText("<Fennimarch>End\r\n");
    return 1;
}

}  // namespace fennimarch
