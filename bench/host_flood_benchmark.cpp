// The dialog under an output flood: a script that prints numbers as fast as
// the engine can, run for some seconds, then stopped. Prints how many lines
// per second the output box shows (beside what the engine alone produces),
// how long Stop and closing take, and the process's memory. Figures only;
// it fails only if the dialog does not show or a run does not end.
//
//   QT_QPA_PLATFORM=offscreen brindlecombe_flood_benchmark [--seconds N]
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "window/brindlecombe_app.h"
#include "dialog_driver.h"
#include "run/engine_script.h"
#include "fennimarch.hpp"
#include "temporary_xdg.h"

using namespace Qt::StringLiterals;

namespace {

const QString kFlood = u"i = 0; while (1) { i = i + 1; print(i); }"_s;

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

void CountLines(void* context, const char* text, std::size_t length) {
    auto& lines = *static_cast<long long*>(context);
    for (std::size_t i = 0; i < length; ++i) {
        lines += text[i] == '\n';
    }
}

// Lines per second the engine produces with a sink that only counts them.
double EngineLinesPerSecond(double seconds) {
    long long lines = 0;
    fennimarch::SetOutputSink(&CountLines, &lines);
    fennimarch::RegisterBuiltins();
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        while (!done) {
            fennimarch::RequestStop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QElapsedTimer clock;
    clock.start();
    fennimarch::RunScript(ToEngineScript(kFlood));
    const double elapsed = clock.nsecsElapsed() / 1e9;
    done = true;
    stopper.join();
    fennimarch::SetOutputSink(nullptr, nullptr);
    return lines / elapsed;
}

long long LinesShown(CBrindlecombeDlg& dialog) {
    return dialog.OutputText->HiddenLines() + dialog.OutputText->ShownLines();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        }
    }
    const auto xdgRoot = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    auto dialog = ShowDialog();
    if (!dialog) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    std::printf("flood script: %s\n", qPrintable(kFlood));
    std::printf("memory before the flood: %.0f MB resident\n", StatusMegabytes("VmRSS"));

    const double engineRate = EngineLinesPerSecond(std::min(seconds, 1.0));

    dialog->ScriptText->setPlainText(kFlood);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
    QTest::qWait(int(seconds * 1000));
    const double flooded = clock.nsecsElapsed() / 1e9;
    const long long shown = LinesShown(*dialog);
    const double rssAtStop = StatusMegabytes("VmRSS");

    QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
    clock.restart();
    QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
    const bool stopped = ended.wait(60000) && dialog->RunButton->text() == u"Run"_s;
    const double stopMs = clock.nsecsElapsed() / 1e6;

    std::printf("lines shown: %lld in %.1f s = %.0f lines/s (engine alone %.0f lines/s, %.1f%%)\n",
                shown, flooded, shown / flooded, engineRate, 100.0 * shown / flooded / engineRate);
    std::printf("lines in the box after Stop: %lld (limit %lld)\n", (long long)dialog->OutputText->ShownLines(),
                (long long)dialog->OutputText->MaxLines());
    std::printf("Stop latency (until the button reads Run): %.1f ms\n", stopMs);
    std::printf("memory after %.0f s of flood: %.0f MB resident, %.0f MB peak\n", seconds,
                rssAtStop, StatusMegabytes("VmHWM"));

    // Clean with the box as full as the flood left it, then during a flood.
    const long long linesBeforeClean = dialog->OutputText->ShownLines();
    clock.restart();
    QTest::mouseClick(dialog->CleanButton, Qt::LeftButton);
    std::printf("Clean latency (%lld lines in the box): %.1f ms\n", linesBeforeClean,
                clock.nsecsElapsed() / 1e6);
    QTest::keyClick(dialog->ScriptText, Qt::Key_Z, Qt::ControlModifier);

    // Closing during a flood, as Escape does.
    dialog->ScriptText->setPlainText(kFlood);
    QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
    QTest::qWait(int(std::min(seconds, 1.0) * 1000));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    clock.restart();
    QTest::keyClick(dialog->ScriptText, Qt::Key_Escape);
    const bool closed = finished.count() > 0 || finished.wait(60000);
    std::printf("close latency (Escape during a flood): %.1f ms\n", clock.nsecsElapsed() / 1e6);

    if (!stopped || !closed) {
        std::printf("a run did not end\n");
        return 1;
    }
    return 0;
}
