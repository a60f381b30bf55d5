// The dialog under an output flood, against the box's targets. Prints
// figures and ratios only; it fails only if the dialog does not show or a
// run does not end.
//   - lines shown per second against the runner writing to /dev/null
//     (target: at least 25%), and during an endless flood;
//   - resident memory of a box holding 1,000,000 lines above the idle
//     dialog's (target: at most 64 MB);
//   - Stop, Clean, Clear Output and closing during a flood, median of
//     20 trials (target: under 100 ms each);
//   - a short failing run after a 1 MiB line against the same run after
//     Clean, median ratio of 20 trials (target: at most 1.2).
//
//   QT_QPA_PLATFORM=offscreen brindlecombe_flood_benchmark [--seconds N] [--trials N]
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "window/brindlecombe_app.h"
#include "dialog_driver.h"
#include "temporary_xdg.h"

using namespace Qt::StringLiterals;

namespace {

const QString kFlood = u"i = 0; while (1) { i = i + 1; print(i); }"_s;
constexpr int kCountedLines = 3'000'000;
constexpr int kMemoryLines = 1'000'000;
const QString kLongLine = u"s = \"0123456789abcdef\"; i = 0; while (i < 16) { s = s + s; i = i + 1; } print(s);"_s;
const QString kFailsAtOnce = u"a = 1;\nb = missing;\nc = 3;\n"_s;

QString CountTo(int lines) { return u"i = 0; while (i < %1) { print(i); i = i + 1; }"_s.arg(lines); }

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM"), -1 if unknown.
double StatusMegabytes(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression pattern(u"^%1:\\s+(\\d+) kB"_s.arg(QLatin1StringView(field)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long long LinesShown(const CBrindlecombeDlg& dialog) {
    return dialog.OutputText->HiddenLines() + dialog.OutputText->ShownLines();
}

// Seconds the runner takes for `script` with its output to /dev/null.
double RunnerSeconds(const QString& script) {
    QProcess runner;
    runner.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    runner.start(QStringLiteral(FENNIMARCH_RUNNER), {u"-e"_s, script});
    runner.waitForFinished(600000);
    return clock.nsecsElapsed() / 1e9;
}

// Milliseconds from pressing Run until the run has ended with all its
// output in the box.
double TimedRun(CBrindlecombeDlg& dialog, const QString& script) {
    dialog.ScriptText->setPlainText(script);
    QElapsedTimer clock;
    clock.start();
    PressRunAndWait(dialog, 600000);
    return clock.nsecsElapsed() / 1e6;
}

void StartFlood(CBrindlecombeDlg& dialog) {
    dialog.ScriptText->setPlainText(kFlood);
    QTest::mouseClick(dialog.RunButton, Qt::LeftButton);
    QTest::qWait(300);
}

// Median milliseconds of `action` during a flood until `done` says it is over.
double FloodLatency(CBrindlecombeDlg& dialog, int trials, const std::function<bool()>& action) {
    std::vector<double> times;
    bool ok = true;
    for (int trial = 0; trial < trials; ++trial) {
        StartFlood(dialog);
        QElapsedTimer clock;
        clock.start();
        ok = action() && ok;
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (dialog.IsRunning()) {
            PressRunAndWait(dialog, 60000);
        }
    }
    return ok ? Median(times) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int trials = 20;
    const bool longLineOnly = argc > 1 && std::strcmp(argv[argc - 1], "--long-line-only") == 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--trials") == 0) {
            trials = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const auto xdgRoot = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    auto dialog = ShowDialog();
    if (!dialog) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    bool allEnded = true;
    if (longLineOnly) {
        goto longLine;
    }
    {
        // Memory first, from the idle dialog (after one tiny run, so that the
        // engine's and the box's code and fonts are in).
        allEnded = RunScript(*dialog, u"print(1);"_s) && allEnded;
        dialog->ClearOutput();
        const double idle = StatusMegabytes("VmRSS");
        TimedRun(*dialog, CountTo(kMemoryLines));
        const double full = StatusMegabytes("VmRSS");
        std::printf("memory: idle %.1f MB; holding %lld lines %.1f MB; above idle %.1f MB (target <= 64)\n", idle,
                    static_cast<long long>(dialog->OutputText->ShownLines()), full, full - idle);
        dialog->ClearOutput();

        // Lines shown per second, the same script through the runner to /dev/null.
        const double runner = kCountedLines / RunnerSeconds(CountTo(kCountedLines));
        const double shownMs = TimedRun(*dialog, CountTo(kCountedLines));
        allEnded = LinesShown(*dialog) == kCountedLines + 1 && allEnded;
        const double shown = kCountedLines / (shownMs / 1000);
        std::printf("%d lines: box %.0f lines/s, runner to /dev/null %.0f lines/s: %.1f%% (target >= 25%%)\n",
                    kCountedLines, shown, runner, 100 * shown / runner);

        // An endless flood for `seconds`: what the box keeps up with.
        dialog->ClearOutput();
        dialog->ScriptText->setPlainText(kFlood);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QTest::qWait(int(seconds * 1000));
        const double flooded = clock.nsecsElapsed() / 1e9;
        const long long floodLines = LinesShown(*dialog);
        allEnded = PressRunAndWait(*dialog, 60000) && allEnded;
        std::printf("endless flood: %lld lines shown in %.1f s = %.0f lines/s; %.0f MB resident, %.0f MB peak\n",
                    floodLines, flooded, floodLines / flooded, StatusMegabytes("VmRSS"), StatusMegabytes("VmHWM"));

        // Commands during a flood.
        const double stopMs = FloodLatency(*dialog, trials, [&] { return PressRunAndWait(*dialog, 60000); });
        const double cleanMs = FloodLatency(*dialog, trials, [&] {
            QTest::mouseClick(dialog->CleanButton, Qt::LeftButton);
            dialog->OutputText->viewport()->repaint();
            QTest::keyClick(dialog->ScriptText, Qt::Key_Z, Qt::ControlModifier);  // the flood script back
            return true;
        });
        const double clearMs = FloodLatency(*dialog, trials, [&] {
            dialog->ClearOutput();
            dialog->OutputText->viewport()->repaint();
            return true;
        });
        std::printf("during a flood, median of %d: Stop %.1f ms, Clean %.1f ms, Clear Output %.1f ms (target < 100)\n",
                    trials, stopMs, cleanMs, clearMs);
        dialog.reset();

        std::vector<double> closeTimes;
        for (int trial = 0; trial < trials; ++trial) {
            auto closing = ShowDialog();
            StartFlood(*closing);
            QSignalSpy finished(closing.get(), &QDialog::finished);
            QElapsedTimer closeClock;
            closeClock.start();
            QTest::keyClick(closing->ScriptText, Qt::Key_Escape);
            allEnded = (finished.count() > 0 || finished.wait(60000)) && allEnded;
            closeTimes.push_back(closeClock.nsecsElapsed() / 1e6);
        }
        std::printf("closing (Escape) during a flood, median of %d: %.1f ms (target < 100)\n", trials,
                    Median(closeTimes));

        dialog = ShowDialog();
    }
longLine:
    // A short failing run after a 1 MiB line, against the same after Clean.
    std::vector<double> afterLong;
    std::vector<double> afterClean;
    // The long line is printed right before both, so that only what the
    // box holds differs (the engine keeps the long text in both).
    for (int trial = 0; trial < 2 * trials; ++trial) {
        const bool clean = trial % 2 == 1;
        dialog->ClearOutput();
        TimedRun(*dialog, kLongLine);
        if (clean) {
            dialog->OnClean();
        }
        (clean ? afterClean : afterLong).push_back(TimedRun(*dialog, kFailsAtOnce));
    }
    std::printf(
        "short failing run, median of %d: after a 1 MiB line %.2f ms, after Clean %.2f ms: ratio %.2f "
        "(target <= 1.2)\n",
        trials, Median(afterLong), Median(afterClean), Median(afterLong) / Median(afterClean));

    if (!allEnded) {
        std::printf("a run did not end, or lines were lost\n");
        return 1;
    }
    return 0;
}
