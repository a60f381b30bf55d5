// Micro-benchmarks of the front end: the scanner in bytes per second, the
// parser (driving the scanner, with no actions' work to do) in tokens per
// second, and the tokenizer hosts colour scripts with.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "builtins.h"
#include "engine_state.h"
#include "fennimarch.hpp"
#include "parser.h"
#include "scanner.h"

namespace {

// A script of every kind of token, `statements` statements long, with
// "\r\n" line breaks.
std::string SampleScript(int statements) {
    std::string script;
    for (int i = 0; i < statements; ++i) {
        script += "total = total + value_" + std::to_string(i % 97) + " * 3.25 - (count / 2);\r\n";
        script += "if (total > 100 && !done) { name = \"text \" + total; } else print(total); // note\r\n";
    }
    return script;
}

void Discard(void*, const char*, std::size_t) {}

void BM_Scanner(benchmark::State& state) {
    const std::string script = SampleScript(static_cast<int>(state.range(0)));
    fennimarch::SetOutputSink(Discard, nullptr);
    fennimarch::RegisterBuiltins();
    std::size_t tokens = 0;
    for (auto _ : state) {
        fennimarch::ScanText(script);
        // Positions are scanned directly so the token cache does not help.
        std::uint32_t position = 0;
        for (;;) {
            fennimarch::Lexeme lexeme = fennimarch::ScanAt(position);
            ++tokens;
            if (lexeme.code == fennimarch::END_OF_INPUT) break;
            position = lexeme.end;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scanner)->Arg(1000);

// Tokenize as a C++ host calls it (one vector of spans a call), the way an
// editor colours a script.
void BM_Tokenize(benchmark::State& state) {
    const std::string script = SampleScript(static_cast<int>(state.range(0)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        const std::vector<fennimarch::TokenSpan> spans = fennimarch::Tokenize(script);
        tokens += spans.size();
        benchmark::DoNotOptimize(spans.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenize)->Arg(1000);

// Counts the steps a step observer is told of, and does nothing else.
void CountStep(void* context, const fennimarch::Step&) { ++*static_cast<std::size_t*>(context); }

// Argument 0: no step observer; 1: one that only counts, to show what
// observing costs (and that having the call sites costs nothing without).
void BM_Parser(benchmark::State& state) {
    // Every statement sits in a branch that is never taken, so the parser
    // recognises it all while the actions do almost nothing.
    std::size_t steps = 0;
    fennimarch::SetStepObserver(state.range(1) != 0 ? CountStep : nullptr, &steps);
    const std::string script = "if (0) {\r\n" + SampleScript(static_cast<int>(state.range(0))) + "}\r\n";
    fennimarch::SetOutputSink(Discard, nullptr);
    fennimarch::RegisterBuiltins();
    std::size_t tokens = 0;
    fennimarch::ScanText(script);
    for (std::uint32_t position = 0;;) {
        fennimarch::Lexeme lexeme = fennimarch::ScanAt(position);
        ++tokens;
        if (lexeme.code == fennimarch::END_OF_INPUT) break;
        position = lexeme.end;
    }
    for (auto _ : state) fennimarch::RunScript(script);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["tokens/s"] =
        benchmark::Counter(static_cast<double>(tokens * state.iterations()), benchmark::Counter::kIsRate);
    fennimarch::SetStepObserver(nullptr, nullptr);
}
BENCHMARK(BM_Parser)->ArgNames({"statements", "observed"})->Args({1000, 0})->Args({1000, 1});

}  // namespace

BENCHMARK_MAIN();
