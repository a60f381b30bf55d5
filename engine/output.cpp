#include "output.h"

#include <cstdarg>
#include <cstdio>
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

void ReportError(std::string_view message) {
    if (Engine.output.errorObserver != nullptr) {
        // Replayed loop passes set the token's place as they set its text.
        const ScannerState& scanner = Engine.scanner;
        Engine.output.errorObserver(Engine.output.errorContext,
                                    ErrorPosition{scanner.tokenStart, scanner.tokenLength, Engine.lineCounter});
    }
    std::string line = "<Error Line";
    line += std::to_string(Engine.lineCounter);
    line += ":\"";
    line += CurrentTokenText();
    line += "\">";
    line += message;
    AppendText(line);
}

int ReportEnd() {
    AppendText("<Fennimarch>End\r\n");
    return 1;
}

}  // namespace fennimarch
