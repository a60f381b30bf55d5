// Measures how long printed lines take to appear in the output box, for two
// sizes, so that growth with the amount of output can be read off. Prints
// figures only; machines differ too much for limits on time. Fails only if
// a line is lost.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "window/brindlecombe_app.h"
#include "dialog_driver.h"
#include "run/engine_script.h"
#include "fennimarch.hpp"
#include "temporary_xdg.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineCounts[] = {50000, 100000};

QString CountingScript(int lines) { return u"i = 0; while (i < %1) { print(i); i = i + 1; }"_s.arg(lines); }

void CountBytes(void* context, const char*, std::size_t length) { *static_cast<std::size_t*>(context) += length; }

// The engine alone, with a sink that only counts: the floor under the dialog's figure.
double EngineOnlyMilliseconds(int lines) {
    std::size_t bytes = 0;
    fennimarch::SetOutputSink(&CountBytes, &bytes);
    fennimarch::RegisterBuiltins();
    QElapsedTimer clock;
    clock.start();
    fennimarch::RunScript(ToEngineScript(CountingScript(lines)));
    const double elapsed = clock.nsecsElapsed() / 1e6;
    fennimarch::SetOutputSink(nullptr, nullptr);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const auto xdgRoot = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    auto dialog = ShowDialog();
    if (!dialog) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    bool allArrived = true;
    for (const int lines : kLineCounts) {
        const double engineOnly = EngineOnlyMilliseconds(lines);

        dialog->OnClean();
        // The longest the event loop went without turning: how long input
        // would have waited.
        QElapsedTimer sinceTick;
        qint64 longestPause = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
        ticker.start(1);
        sinceTick.start();
        QElapsedTimer clock;
        clock.start();
        const bool ended = RunScript(*dialog, CountingScript(lines), 600000);
        dialog->repaint();  // until the last line is on screen
        const double shown = clock.nsecsElapsed() / 1e6;
        ticker.stop();

        const auto arrived = dialog->OutputText->ShownLines() - 1;  // and the end marker
        allArrived = allArrived && ended && arrived == lines;
        std::printf(
            "%6d lines: %8.1f ms until all are shown (%.2f us a line, "
            "longest event loop pause %lld ms); engine alone %7.1f ms\n",
            lines, shown, shown * 1000.0 / lines, static_cast<long long>(longestPause), engineOnly);
    }
    if (!allArrived) {
        std::printf("lines were lost\n");
    }
    return allArrived ? 0 : 1;
}
