// How late a stop is seen while a run works on long texts: a stop is asked
// for part way through joining, comparing or converting 256 MiB texts, and
// the time until the run has returned is taken. Prints the median and the
// longest of each, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fennimarch.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The time from a stop asked for `delay` into the run of `script` to the
// run's return; negative when the run ended before the stop.
double Lateness(const std::string& script, std::chrono::milliseconds delay) {
    Clock::time_point asked;
    std::thread stopper([&] {
        std::this_thread::sleep_for(delay);
        asked = Clock::now();
        fennimarch::RequestStop();
    });
    fennimarch::RegisterBuiltins();
    const fennimarch::RunResult result = fennimarch::RunScript(script);
    const Clock::time_point ended = Clock::now();
    stopper.join();
    return result == fennimarch::RunResult::Stopped ? Milliseconds(ended - asked) : -1.0;
}

}  // namespace

int main() {
    fennimarch::SetOutputSink(nullptr, nullptr);
    // s and u: 256 MiB alike in separate buffers; d: 256 MiB of digits.
    fennimarch::RegisterBuiltins();
    fennimarch::RunScript(
        "s = \"abcdefgh\"; u = \"abcdefgh\"; d = \"11111111\"; i = 0;"
        "while (i < 25) { s = s + s; u = u + u; d = d + d; i = i + 1; }");
    struct Work {
        const char* what;
        const char* script;
    };
    const Work works[] = {
        {"t = s + s (512 MiB joined)", "t = s + s; t = 0;"},
        {"s == u (256 MiB compared)", "while (s == u) { }"},
        {"n = d (256 MiB of digits to a number)", "while (1) { n = 0; n = d; }"},
    };
    std::printf("%-40s %10s %10s %6s\n", "stop asked during", "median ms", "max ms", "runs");
    for (const Work& work : works) {
        std::vector<double> late;
        for (int delay = 5; delay <= 95; delay += 10) {
            const double ms = Lateness(work.script, std::chrono::milliseconds(delay));
            if (ms >= 0) late.push_back(ms);
        }
        std::sort(late.begin(), late.end());
        if (late.empty()) {
            std::printf("%-40s %10s\n", work.what, "no stop");
            continue;
        }
        std::printf("%-40s %10.2f %10.2f %6zu\n", work.what, late[late.size() / 2], late.back(), late.size());
    }
    return 0;
}
