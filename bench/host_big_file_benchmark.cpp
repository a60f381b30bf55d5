// The script box with a big script: a 20 MB file of 360,000 lines opened in
// the dialog, then keys typed into its middle. Prints the time to open (to
// the first screen drawn), to the whole text in the box and the longest
// the window's thread was held meanwhile, how long a key typed at once
// waits (the rest goes in first), the median and slowest time for a key to be handled and drawn, the memory,
// and fixed measures that do not depend on the machine: how many characters
// (bytes, in this ASCII script) the colouring cut into tokens again, and how
// many the lines laid out again hold, for each key.
//
//   QT_QPA_PLATFORM=offscreen brindlecombe_big_file_benchmark [--lines N] [--keys K]
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialog_driver.h"
#include "editor/script_highlighter.h"
#include "files/recovery_file.h"
#include "files/script_codec.h"
#include "files/script_keeper.h"
#include "temporary_xdg.h"
#include "window/brindlecombe_app.h"

using namespace Qt::StringLiterals;

namespace {

double StatusMegabytes(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression pattern(u"^%1:\\s+(\\d+) kB"_s.arg(QLatin1StringView(field)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

// A script of `lines` lines of about 56 bytes: names, numbers, a text and a
// comment on each, as a long generated script would have.
QByteArray BigScript(int lines) {
    QByteArray script;
    script.reserve(static_cast<qsizetype>(lines) * 60);
    for (int i = 0; i < lines; ++i) {
        script += "value_" + QByteArray::number(i % 1000) + " = value_" + QByteArray::number((i + 1) % 1000) +
                  " + 12.5; s = \"a text\"; // line " + QByteArray::number(i) + "\r\n";
    }
    return script;
}

// Lets every posted event and timer due now run, then draws.
void SettleAndDraw(CBrindlecombeDlg& dialog) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    dialog.ScriptText->viewport()->repaint();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const auto xdg = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    int lines = 360000;
    int keys = 40;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--lines"_s) lines = args[i + 1].toInt();
        if (args[i] == u"--keys"_s) keys = args[i + 1].toInt();
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(u"big.fm"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(BigScript(lines)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    auto dialog = ShowDialog();
    if (!dialog) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    SettleAndDraw(*dialog);
    const double idle = StatusMegabytes("VmRSS");

    QElapsedTimer clock;
    clock.start();
    if (!dialog->Files->Open(path)) {
        std::fprintf(stderr, "the dialog did not open %s\n", qPrintable(path));
        return 1;
    }
    SettleAndDraw(*dialog);
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The rest of the text goes in while the window answers: the longest
    // turn of its event loop is how late a key typed meanwhile would be.
    double loadHeldMs = 0;
    while (dialog->ScriptText->Loading()) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents();
        loadHeldMs = std::max(loadHeldMs, static_cast<double>(step.nsecsElapsed()) / 1e6);
    }
    const double loadedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double opened = StatusMegabytes("VmRSS");

    // A key typed just after the first screen waits for the rest to go in
    // first: opened again, the file gets one key at once.
    dialog->Files->Open(path);
    SettleAndDraw(*dialog);
    clock.restart();
    QTest::keyClick(dialog->ScriptText, Qt::Key_Home);
    SettleAndDraw(*dialog);
    const double keyMidLoadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    // The first jump far down has the colouring cut the lines passed.
    clock.restart();
    dialog->ScriptText->GoToLine(lines / 2, 10);
    SettleAndDraw(*dialog);
    const double jumpMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    auto* highlighter = dialog->findChild<ScriptHighlighter*>();
    const qint64 tokenizedBefore = highlighter != nullptr ? highlighter->CharactersTokenized() : 0;
    // Every change the document reports, of text or of colours, has the
    // lines it touches laid out again.
    qint64 laidOut = 0;
    QTextDocument* document = dialog->ScriptText->document();
    QObject::connect(document, &QTextDocument::contentsChange, [&](int position, int, int added) {
        for (QTextBlock block = document->findBlock(position); block.isValid() && block.position() <= position + added;
             block = block.next()) {
            laidOut += block.length();
        }
    });
    std::vector<double> keyMs;
    for (int i = 0; i < keys; ++i) {
        clock.restart();
        // Letters, a quote that turns the rest of the script into a text
        // and back, and Backspace.
        const char key = qEnvironmentVariableIsSet("BIG_FILE_LETTERS_ONLY") ? "xyz"[i % 3] : "x\"y\"z"[i % 5];
        QTest::keyClick(dialog->ScriptText, key);
        SettleAndDraw(*dialog);
        keyMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const qint64 tokenized = highlighter != nullptr ? highlighter->CharactersTokenized() - tokenizedBefore : -1;

    // The pause after typing keeps the changes (in the file's recovery
    // file): the longest the window's thread is held meanwhile is how late
    // a key typed then would be.
    double pauseHeldMs = 0;
    clock.restart();
    while (clock.elapsed() < 3 * ScriptKeeper::kSaveDelayMs || (!LoadRecoveryFor(path) && clock.elapsed() < 20000)) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents();
        pauseHeldMs = std::max(pauseHeldMs, static_cast<double>(step.nsecsElapsed()) / 1e6);
        QThread::msleep(1);
    }
    const bool kept = LoadRecoveryFor(path).has_value();
    const double memoryPeak = StatusMegabytes("VmHWM");

    // What the text document alone takes to build these lines, for scale.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = DecodeScript(file.readAll()).text;
    QTextDocument bare;
    clock.restart();
    bare.setPlainText(text);
    const double bareMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    std::printf("big file: %d lines, %.1f MB\n", lines, static_cast<double>(QFile(path).size()) / 1e6);
    std::printf(
        "open: %.0f ms (target under 1000 ms) to the first screen drawn; a bare text document builds the "
        "lines in %.0f ms\n",
        openMs, bareMs);
    std::printf("whole text in: %.0f ms after the open began; the window's thread held at most %.1f ms meanwhile\n",
                loadedMs, loadHeldMs);
    std::printf("a key typed just after the first screen: %.0f ms (the rest of the text goes in first)\n",
                keyMidLoadMs);
    std::printf("go to line %d: %.0f ms\n", lines / 2, jumpMs);
    std::printf("key: median %.1f ms, slowest %.1f ms over %d keys (target median under 50 ms)\n", Median(keyMs),
                *std::max_element(keyMs.begin(), keyMs.end()), keys);
    std::printf("characters cut into tokens again per key: %.0f (the script: %lld)\n",
                static_cast<double>(tokenized) / keys, static_cast<long long>(QFile(path).size()));
    std::printf("characters laid out again per key: %.0f\n", static_cast<double>(laidOut) / keys);
    std::printf("pause after typing: the window's thread held at most %.1f ms while the changes were kept (%s)\n",
                pauseHeldMs, kept ? "recovery file written" : "no recovery file");
    std::printf("memory: idle %.0f MB, opened %.0f MB, peak before the bare document %.0f MB\n", idle, opened,
                memoryPeak);
    return 0;
}
