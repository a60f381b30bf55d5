#include "syntax_check.h"

#include <algorithm>
#include <cstdio>

#include "fennimarch.hpp"

namespace {

// The first error line of a check and where it stands.
struct FirstError {
    bool expected = false;  // the observer has just announced it
    bool found = false;
    std::size_t offset = 0;
    std::string text;
};

void ObserveError(void* context, const fennimarch::ErrorPosition& position) {
    auto* error = static_cast<FirstError*>(context);
    if (error->found) return;
    error->expected = true;
    error->offset = position.offset;
}

void CollectError(void* context, const char* text, std::size_t length) {
    auto* error = static_cast<FirstError*>(context);
    if (!error->expected) return;
    error->expected = false;
    error->found = true;
    error->text.assign(text, length);
    while (!error->text.empty() && (error->text.back() == '\n' || error->text.back() == '\r')) error->text.pop_back();
}

std::string NameOf(const ScriptSource& source) {
    if (source.kind == ScriptSource::Kind::Inline) return "-e";
    return source.text == "-" ? "standard input" : source.text;
}

}  // namespace

ExitStatus CheckScripts(const std::vector<ScriptSource>& sources, const std::vector<std::string>& scripts) {
    // The scanner's echo of stray line feeds is output of a run, which a
    // check has none of: it goes to the sink, which drops it.
    fennimarch::SetLineFeedEcho(fennimarch::LineFeedEcho::Sink);
    ExitStatus status = kAllAccepted;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        FirstError error;
        fennimarch::SetOutputSink(CollectError, &error);
        fennimarch::SetErrorObserver(ObserveError, &error);
        fennimarch::RegisterBuiltins();
        const std::string& script = scripts[i];
        fennimarch::RunResult result = fennimarch::CheckScript(script);
        if (result == fennimarch::RunResult::Accepted) continue;
        status = kRunFailed;
        const std::size_t offset = std::min(error.offset, script.size());
        const auto line = 1 + std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
        std::fprintf(stderr, "fennimarch: %s:%td: %s\n", NameOf(sources[i]).c_str(), line, error.text.c_str());
    }
    fennimarch::SetOutputSink(nullptr, nullptr);
    fennimarch::SetErrorObserver(nullptr, nullptr);
    return status;
}
