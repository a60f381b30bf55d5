// Live mode on a 100-line script: after each edit, the time from the end of
// the pause to the results on screen (the output box and the inline values
// drawn), and the host's own part of it, beyond the engine's run. Prints
// the median, the fastest and the slowest of each against the 100 ms
// target for the host's part; asserts nothing about time.
//
//   QT_QPA_PLATFORM=offscreen brindlecombe_live_benchmark [--edits N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialog_driver.h"
#include "live/live_session.h"
#include "temporary_xdg.h"
#include "window/brindlecombe_app.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double kTargetMs = 100.0;

// Assignments, arithmetic, a loop of 20 passes and a print every fifth line.
QString HundredLines() {
    QStringList lines{u"n = 0;"_s, u"while (n < 20) {"_s, u"  n = n + 1;"_s, u"}"_s};
    for (int i = static_cast<int>(lines.size()); i < 100; ++i) {
        lines << (i % 5 == 0 ? u"print(v%1);"_s.arg(i - 1) : u"v%1 = %1 * 2 + n;"_s.arg(i));
    }
    return lines.join(u'\n');
}

struct Figures {
    double median, fastest, slowest;
};

Figures Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return {0, 0, 0};
    return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const auto xdg = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    int edits = 30;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--edits"_s) edits = args[i + 1].toInt();
    }
    const std::unique_ptr<CBrindlecombeDlg> dialog = ShowDialog();
    if (!dialog) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    LiveSession& live = *dialog->Live();
    std::vector<double> totals;
    std::vector<double> hosts;
    std::vector<double> runs;
    bool measuring = false;
    // Connected after the dialog's own slots: by now the output box and the
    // inline values hold the run's results; drawing them puts them on screen.
    QObject::connect(&live, &LiveSession::LiveRunEnded, dialog.get(), [&] {
        if (!measuring) return;
        dialog->OutputText->viewport()->repaint();
        dialog->ScriptText->viewport()->repaint();
        const double total = static_cast<double>(live.NanosecondsSinceDue()) / 1e6;
        const double run = dialog->RunMilliseconds();
        totals.push_back(total);
        runs.push_back(run);
        hosts.push_back(std::max(0.0, total - run));
    });
    dialog->ScriptText->setPlainText(HundredLines());
    QSignalSpy ended(&live, &LiveSession::LiveRunEnded);
    dialog->ToggleLive();
    if (!ended.wait(10000)) {
        std::fprintf(stderr, "the first live run did not end\n");
        return 1;
    }
    measuring = true;
    for (int i = 0; i < edits; ++i) {
        QTextCursor end(dialog->ScriptText->document());
        end.movePosition(QTextCursor::End);
        end.insertText(i % 2 == 0 ? u" "_s : u"\n"_s);
        if (!ended.wait(10000)) {
            std::fprintf(stderr, "live run %d did not end\n", i + 1);
            return 1;
        }
    }
    const Figures total = Summarise(totals);
    const Figures host = Summarise(hosts);
    const Figures run = Summarise(runs);
    std::printf("live mode, 100-line script, %d edits (ms: median, fastest, slowest)\n", edits);
    std::printf("  pause end to results on screen  %8.2f %8.2f %8.2f\n", total.median, total.fastest, total.slowest);
    std::printf("  of it the engine's run          %8.2f %8.2f %8.2f\n", run.median, run.fastest, run.slowest);
    std::printf("  of it the host's own time       %8.2f %8.2f %8.2f\n", host.median, host.fastest, host.slowest);
    std::printf("  host median / %.0f ms target     %8.3f\n", kTargetMs, host.median / kTargetMs);
    return 0;
}
