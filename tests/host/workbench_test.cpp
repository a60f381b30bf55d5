// The dialog as a script workbench, used as a user would: errors tied to
// their true script line, the status line, files, find, colouring, Restart,
// the menus and the keys overlay.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QClipboard>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include "dialog_driver.h"
#include "editor/find_bar.h"
#include "host_test_main.h"
#include "files/file_dialogs.h"
#include "files/recent_files.h"
#include "files/script_file.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"
#include "look/workbench_colours.h"

using namespace Qt::StringLiterals;

namespace {

// Opened without the Text flag, so CRLF line ends reach the comparison as they are on disk. A file
// that cannot be opened reads as empty bytes, which a comparison with non-empty bytes then reports
// as a mismatch.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so one path can be reused for several contents. The file is
// closed, and so flushed, when `file` goes out of scope, before the caller hands the path to the
// dialog. A failed QVERIFY in here returns from this helper alone; the calling test goes on,
// already marked as failed.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Where the output box holds `needle` (the first time).
OutputPos OutputPosOf(const CBrindlecombeDlg& dialog, const QString& needle) {
    // The search is over UTF-8 bytes, and the offset found counts from the first byte the box
    // holds, so FirstPos() has to be added to make it a position. A missing needle gives the end
    // position instead of an error.
    const std::size_t at = dialog.OutputText->Bytes().find(needle.toStdString());
    return at == std::string::npos ? dialog.OutputText->Lines().EndPos() : dialog.OutputText->Lines().FirstPos() + at;
}

// The colour the output box paints the first characters of `needle` in,
// read off the screen: the pixel that stands out most from the background.
QColor OutputColourAt(const CBrindlecombeDlg& dialog, const QString& needle) {
    OutputView& view = *dialog.OutputText;
    const OutputPos at = OutputPosOf(dialog, needle);
    const QRect first = view.RectOf(at);
    // Only the left edge of this rectangle is used: it ends the scan after the first four
    // characters. The needle must therefore have at least four ASCII characters on one line, and
    // must be scrolled into view, since the picture is of the viewport.
    const QRect last = view.RectOf(at + 4);
    const QImage shot = view.viewport()->grab().toImage();
    const QColor background = view.palette().base().color();
    QColor ink = background;
    // Antialiasing blends the edges of the letters with the background, so the pixel furthest from
    // the background is the best sample of the pure text colour. If no pixel differs, the
    // background colour itself is returned.
    int most = 0;
    for (int y = first.top(); y <= first.bottom(); ++y) {
        for (int x = first.left(); x < last.left(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - background.red()) +
                                 std::abs(pixel.green() - background.green()) +
                                 std::abs(pixel.blue() - background.blue());
            if (distance > most) {
                most = distance;
                ink = pixel;
            }
        }
    }
    return ink;
}

// The three channel differences are summed, out of at most 765, which leaves room for the blending
// of drawn text. White against (236, 236, 236) gives 57 and counts as near; against (235, 235,
// 235) it gives 60 and does not.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

// The format the script box's colouring gives the character at `position`.
QTextCharFormat ScriptFormatAt(const CBrindlecombeDlg& dialog, int position) {
    const QTextBlock block = dialog.ScriptText->document()->findBlock(position);
    // These ranges lie in the block's layout, not in the document's own character formats, and
    // they count from the start of the block. For position 22 in a block that starts at 20 the
    // offset is 2, which a range with start 0 and length 5 covers; offset 5 would be just past it.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.start <= position - block.position() && position - block.position() < range.start + range.length) {
            return range.format;
        }
    }
    // A character that no range covers has the default format.
    return {};
}

// Answers the next question box through the button whose Alt+letter is
// `letter`; a box with no such button is cancelled, which the test sees.
void PressInNextMessageBox(Qt::Key letter) {
    // Must be called before the action that opens the box. That action blocks in the box's own
    // event loop, and the zero timer fires inside that loop, when the box is already the active
    // modal widget.
    QTimer::singleShot(0, [letter] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        for (QAbstractButton* button : box->buttons()) {
            // mnemonic() turns the letter after the & in a button's text into Alt+letter, so the
            // check is on the key a user would press and not on the wording of the button.
            if (QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | letter)) {
                button->click();
                return;
            }
        }
        // The box has to be closed before QFAIL, which returns from the lambda. Left open, the box
        // would keep its event loop running and the test would hang instead of failing.
        box->done(QMessageBox::Cancel);
        QFAIL(qPrintable(u"No button has Alt+%1"_s.arg(QKeySequence(letter).toString())));
    });
}

// Relative luminance contrast, as readability guidelines measure it.
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        // Undoes the sRGB encoding of one channel: a straight line near black, a power curve above
        // it. Only then may the channels be added with their weights, green counting most and blue
        // least.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The 0.05 keeps the ratio finite for black. White on black gives 1.05 / 0.05 = 21, and a
    // colour on itself gives 1. The lighter colour is divided by the darker, so the order of the
    // arguments does not matter.
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

const QString kLoopScript =
    u"x = 0;\n"
    u"while (x < 3) {\n"
    u"  x = x + 1;\n"
    u"  if (x == 3) { print(undefined_name); }\n"
    u"}\n"
    u"print(\"after\");\n"_s;

}  // namespace

// Drives the whole dialog the way a user does, with key presses, clicks, drops and menus, and
// reads the result back from its boxes, its status line and the files it writes. Each test that
// needs a dialog shows one of its own, after init() has given it empty state and configuration
// folders and a reset engine. A script goes through RunScript, and the output, the error mark and
// the status message are then checked against each other. The helpers above cover what the widgets
// do not tell directly: colours on the screen, highlighter formats and answers to modal boxes.
class WorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of a test with data. The
    // variables must be set before a dialog is shown, or the dialog could find settings and a kept
    // script from elsewhere. The engine is reset without reference to a dialog, because its
    // variables would otherwise carry over from one test to the next.
    void init() {
        // The new folder is made before the old one is dropped, and dropping it deletes the
        // previous test's files from the disk.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", (home_->path() + u"/state"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home_->path() + u"/config"_s).toLocal8Bit());
        fennimarch::ResetEngine();
    }

    void errorInALaterLoopPassMarksTheLoopsOwnLine() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, kLoopScript));
        // The engine's counter says line 10 (three passes); the error is on 4.
        QVERIFY2(Output(*dialog).contains(u"<Error Line10:\")\">use undefined varible"_s), qPrintable(Output(*dialog)));
        // The output text keeps the engine's own number, 10; the mark in the script box has to be
        // on the line the user sees, 4.
        QCOMPARE(dialog->ScriptText->ErrorLine(), 4);
        QVERIFY(Near(OutputColourAt(*dialog, u"<Error Line10"_s), ErrorColour(dialog->OutputText->palette())));
        // The output after the error line must be back in the ordinary text colour.
        QVERIFY(Near(OutputColourAt(*dialog, u"<STR>after"_s), dialog->OutputText->palette().text().color()));
        // An error met while the script runs does not stop it from being accepted. The four lines
        // counted below are the error, the <NUM>0 that the failed print still writes, <STR>after
        // and the End line.
        QVERIFY(dialog->Status->Message().startsWith(u"Accepted"_s));
        QVERIFY2(dialog->Status->Message().contains(u"4 lines"_s), qPrintable(dialog->Status->Message()));

        // Double-click on the error line, and F4 from elsewhere, go to line 4.
        dialog->ScriptText->GoToLine(1);
        const QRect at = dialog->OutputText->RectOf(OutputPosOf(*dialog, u"<Error"_s) + 2);
        QTest::mouseDClick(dialog->OutputText->viewport(), Qt::LeftButton, {}, at.center());
        QCOMPARE(dialog->ScriptText->CursorLine(), 4);
        dialog->ScriptText->GoToLine(1);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F4);
        QCOMPARE(dialog->ScriptText->CursorLine(), 4);
        QVERIFY(dialog->ScriptText->hasFocus());

        // After another run, F4 goes to that run's first error, and on.
        QVERIFY(RunScript(*dialog, u"a = b;\nc = d;\n\n\n\n"_s));
        QTest::keyClick(dialog->ScriptText, Qt::Key_F4);
        QCOMPARE(dialog->ScriptText->CursorLine(), 1);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F4);
        QCOMPARE(dialog->ScriptText->CursorLine(), 2);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F4);  // wraps to the first run's error
        QCOMPARE(dialog->ScriptText->CursorLine(), 4);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(dialog->ScriptText->CursorLine(), 2);
        QVERIFY(RunScript(*dialog, kLoopScript));

        // Editing the script takes the mark away; so does the next run.
        QTest::keyClicks(dialog->ScriptText, u" "_s);
        QCOMPARE(dialog->ScriptText->ErrorLine(), 0);
    }

    void literalsSpanningLinesAndSyntaxErrorsPointAtTheirTrueLine() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"s = \"one\ntwo\nthree\";\nprint(missing);\n"_s));
        QVERIFY(Output(*dialog).contains(u"<Error Line2:"_s));
        QCOMPARE(dialog->ScriptText->ErrorLine(), 4);

        QVERIFY(RunScript(*dialog, u"x = 1;\n\ny = = 2;\n"_s));
        QCOMPARE(dialog->ScriptText->ErrorLine(), 3);
        // Only the first field is compared, because the run time further on in the message differs
        // from run to run.
        QCOMPARE(dialog->Status->Message().section(u" \u00b7 "_s, 0, 0), u"Syntax error at line 3"_s);

        // A run without errors clears the mark left by the run before; 0 stands for no marked
        // line.
        QVERIFY(RunScript(*dialog, u"print(1);"_s));
        QCOMPARE(dialog->ScriptText->ErrorLine(), 0);
    }

    // Every run starts on a line of its own, "parse error" (which has no
    // line break) included; the break is shown, not added: Copy and Save
    // Output As give the engine's bytes.
    void eachRunStartsOnAFreshLineUnderASeparator() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"print(\"a\");"_s));
        QVERIFY(RunScript(*dialog, u"z = q;"_s));
        QVERIFY(RunScript(*dialog, u"print(\"c\"); x = ;"_s));
        QVERIFY(RunScript(*dialog, u"print(\"d\");"_s));
        // The third run ends in "parse error" with no line break and no End line, yet <STR>d is
        // shown on a line of its own. This text has LF line ends, whereas the bytes compared next
        // have the engine's CRLF.
        QCOMPARE(Output(*dialog),
                 u"<STR>a\n<Fennimarch>End\n"
                 u"<Error Line1:\";\">use undefined varible\n<Fennimarch>End\n"
                 u"<STR>c\n<Error Line1:\";\">parse error\n<STR>d\n<Fennimarch>End\n"_s);
        // Here "parse error<STR>d" stands unbroken: the break seen in the box is not part of the
        // output.
        const QString bytes =
            u"<STR>a\r\n<Fennimarch>End\r\n"
            u"<Error Line1:\";\">use undefined varible\r\n<Fennimarch>End\r\n"
            u"<STR>c\r\n<Error Line1:\";\">parse error<STR>d\r\n<Fennimarch>End\r\n"_s;
        // Without the focus, Ctrl+A and Ctrl+C could act on the script box.
        dialog->OutputText->setFocus();
        QTest::keyClick(dialog->OutputText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog->OutputText, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), bytes);
        QTemporaryDir files;
        const QString saved = files.filePath(u"output.txt"_s);
        QVERIFY(dialog->SaveOutputAs(saved));
        QCOMPARE(FileBytes(saved), bytes.toUtf8());

        // A separator above each later run's first line; "<STR>d" is not
        // coloured as the error line it follows in the bytes.
        const QList<std::int64_t> starts = dialog->OutputText->RunStartLines();
        QCOMPARE(starts, QList<std::int64_t>({2, 4, 6}));
        QCOMPARE(dialog->OutputText->LineText(6), u"<STR>d"_s);
        const OutputPos end = dialog->OutputText->Lines().EndPos();
        // Drops the selection left by Ctrl+A. Its highlight would change the background and the
        // text colour that OutputColourAt reads from the screen.
        dialog->OutputText->Select(end, end);
        QVERIFY(Near(OutputColourAt(*dialog, u"<STR>d"_s), dialog->OutputText->palette().text().color()));
        QVERIFY(Near(OutputColourAt(*dialog, u"<Error Line1:\";\">use"_s), ErrorColour(dialog->OutputText->palette())));
        QVERIFY(!dialog->OutputText->grab().isNull());
    }

    void statusLineTellsHowRunsEnd() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Status->CursorText(), u"Ln 1, Col 1"_s);
        dialog->ScriptText->setPlainText(u"ab\ncdé\n"_s);
        // Columns count characters, not bytes. "cdé" has three characters, so the end of the line
        // is column 4, although é takes two bytes in UTF-8.
        dialog->ScriptText->GoToLine(2, 4);
        QCOMPARE(dialog->Status->CursorText(), u"Ln 2, Col 4"_s);

        dialog->ScriptText->setPlainText(u"while (1) { }"_s);
        // The same button starts a run and stops it. The endless loop makes sure that the second
        // click finds the run still going.
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QTRY_VERIFY(dialog->Status->Message().startsWith(u"Running"_s));
        // Connected before the click that stops the run, so that it is already listening when the
        // run ends. wait() keeps the event loop going and gives up after five seconds.
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(ended.wait(5000));
        QVERIFY2(dialog->Status->Message().startsWith(u"Stopped \u00b7 "_s), qPrintable(dialog->Status->Message()));

        struct Case {
            RunSummary summary;
            QString text;
        };
        using fennimarch::RunResult;
        // The numbers are, in order, the error's line, the milliseconds, the output lines and,
        // where given, the errors. So {Accepted, 0, 3, 7, 2} reads as 2 errors, 3 ms and 7 lines.
        // 2500 ms turns into 2.5 s, a single line is not written as a plural, and a syntax error
        // is reported as 1 error although its case gives no count.
        const Case cases[] = {
            {{RunResult::Accepted, 0, 12, 1}, u"Accepted \u00b7 12 ms \u00b7 1 line"_s},
            {{RunResult::Accepted, 0, 3, 7, 2}, u"Accepted \u00b7 2 errors \u00b7 3 ms \u00b7 7 lines"_s},
            {{RunResult::SyntaxError, 7, 2500, 0},
             u"Syntax error at line 7 \u00b7 1 error \u00b7 2.5 s \u00b7 0 lines"_s},
            {{RunResult::StackOverflow, 0, 1, 3}, u"Stack limit reached \u00b7 1 ms \u00b7 3 lines"_s},
            {{RunResult::OutOfMemory, 0, 1, 3}, u"Out of memory \u00b7 1 ms \u00b7 3 lines"_s},
        };
        for (const Case& c : cases) QCOMPARE(DescribeRunEnd(c.summary), c.text);
    }

    // Save As writes "two" as two.fm while the scripts' filter is chosen, and
    // Open starts in the folder of the current file, else of a recent one.
    void saveAsAddsTheExtensionAndOpenStartsNearTheFiles() {
        QTemporaryDir files;
        const auto saved = [&](const QString& filter) {
            std::unique_ptr<QFileDialog> dialog(NewScriptSaveDialog(nullptr, files.path()));
            // A native dialog has no child widgets to reach. Qt's own has the filter box and the
            // name field, found below by their object names.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->show();
            auto* filters = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            // The lambda returns a string, so it cannot use QVERIFY, which returns nothing. The
            // text comes back as the file name instead and shows up in the failed comparison.
            if (filters == nullptr || name == nullptr) return u"no dialog controls"_s;
            filters->setCurrentIndex(filters->findText(filter));
            // setCurrentIndex() does not send these two signals, since a combo box sends them when
            // a user picks an entry. They are sent by hand so that the dialog takes the filter as
            // chosen.
            emit filters->activated(filters->currentIndex());
            emit filters->textActivated(filters->currentText());
            name->setText(u"two"_s);
            // accept() is protected in QFileDialog, but as a slot it can be called by name.
            QMetaObject::invokeMethod(dialog.get(), "accept");
            return QFileInfo(dialog->selectedFiles().value(0)).fileName();
        };
        QCOMPARE(saved(u"Fennimarch scripts (*.fm *.txt)"_s), u"two.fm"_s);
        QCOMPARE(saved(u"All files (*)"_s), u"two"_s);

        const QString folder = QFileInfo(files.path()).absoluteFilePath();
        // The current file decides even when there are recent ones. Without a current file, a
        // recent one whose folder does not exist is passed over for the next, and with neither the
        // home folder is used.
        QCOMPARE(OpenStartFolder(folder + u"/a.fm"_s, {u"/elsewhere/b.fm"_s}), folder);
        QCOMPARE(OpenStartFolder(QString(), {u"/no/such/folder/b.fm"_s, folder + u"/c.fm"_s}), folder);
        QCOMPARE(OpenStartFolder(QString(), {}), QDir::homePath());
    }

    // The line is as tall as its text needs at every zoom of the font, a
    // long message is cut in the middle with the whole of it as tooltip and
    // in the log, and a run's summary counts its error lines.
    void statusLineFitsItsTextAndKeepsLongMessagesWhole() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        StatusLine* status = dialog->Status;
        for (int points : {9, 14, 24}) {
            QFont font = status->font();
            font.setPointSize(points);
            status->setFont(font);
            const QFontMetrics metrics(font);
            QVERIFY(status->sizeHint().height() >= metrics.height());
            // The letters gjy_ reach below the baseline. Their box is measured from the baseline,
            // so the ascent plus its bottom edge plus one is the number of pixel rows the text
            // needs.
            QVERIFY(status->sizeHint().height() >= metrics.ascent() + metrics.boundingRect(u"gjy_"_s).bottom() + 1);
        }
        // Back to the normal font, since how much of a message fits in 420 pixels depends on it.
        status->setFont(dialog->font());

        const QString path = u"/home/someone/projects/with/a/rather/deep/folder/does_not_exist.fm"_s;
        const QString message = u"Cannot open %1: No such file or directory"_s.arg(path);
        status->resize(420, status->height());
        status->ShowMessage(message);
        // Message() gives the whole text, ShownMessage() what is painted after cutting. Both ends
        // must survive the cut: they say what went wrong and why.
        QCOMPARE(status->Message(), message);
        QVERIFY(status->ShownMessage().contains(u"…"_s));
        QVERIFY(status->ShownMessage().startsWith(u"Cannot"_s));
        QVERIFY(status->ShownMessage().endsWith(u"directory"_s));
        QCOMPARE(status->MessageToolTip(), message);
        QCOMPARE(status->Log().back().text, message);
        status->ShowMessage(u"Saved x.fm"_s);
        // A message that fits has no tooltip, and the one from the long message must not linger.
        QCOMPARE(status->MessageToolTip(), QString());

        // Of the three prints only a and b are undefined. The separator after "2 errors" in the
        // check makes sure that the count ends there.
        QVERIFY(RunScript(*dialog, u"print(a); print(1); print(b);"_s));
        QVERIFY2(status->Message().startsWith(u"Accepted \u00b7 2 errors \u00b7 "_s), qPrintable(status->Message()));
    }

    void filesOpenSaveAndRefuse() {
        QTemporaryDir files;
        const QString script = files.filePath(u"count.fm"_s);
        // The file has CRLF line ends and an é written as its two UTF-8 bytes. The box must show
        // plain line breaks and one character, and saving must bring back the same bytes.
        WriteBytes(script, "x = 1;\r\nprint(\"\xC3\xA9\");\r\n");
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        // Text for the unnamed script, which Ctrl+N has to bring back near the end of the test.
        dialog->ScriptText->setPlainText(u"scratch = 1;"_s);
        QVERIFY(dialog->Files->Open(script));
        QCOMPARE(dialog->ScriptText->toPlainText(), u"x = 1;\nprint(\"é\");\n"_s);
        // Qt shows an asterisk in place of [*] while the window is marked as modified;
        // windowTitle() returns the text with the placeholder still in it.
        QCOMPARE(dialog->windowTitle(), u"count.fm[*] \u2014 Brindlecombe"_s);
        QVERIFY(!dialog->isWindowModified());
        QVERIFY(RunScript(*dialog, dialog->ScriptText->toPlainText()));
        QVERIFY(Output(*dialog).contains(u"<STR>é"_s));

        QTest::keyClicks(dialog->ScriptText, u"y = 2; "_s);
        QVERIFY(dialog->isWindowModified());
        QTest::keyClick(dialog->ScriptText, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!dialog->isWindowModified());
        // The file keeps its CRLF line ends.
        QCOMPARE(FileBytes(script), QByteArray("y = 2; x = 1;\r\nprint(\"\xC3\xA9\");\r\n"));
        // Written through a temporary renamed over the file: nothing else left.
        QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{u"count.fm"_s});

        // Refused files leave the box and the file name as they were.
        struct Refused {
            QByteArray bytes;
            QString says;
        };
        const Refused refused[] = {
            {QByteArray("a = 1;\nb\0c", 10), u"NUL byte (line 2)"_s},
            {QByteArray("\n\n\0", 3), u"NUL byte (line 3)"_s},
        };
        const QString bad = files.filePath(u"bad.fm"_s);
        for (const Refused& r : refused) {
            WriteBytes(bad, r.bytes);
            QVERIFY(!dialog->Files->Open(bad));
            QVERIFY2(dialog->Status->Message().contains(r.says), qPrintable(dialog->Status->Message()));
            // The edited text and the name of the open file must outlast each refusal, or a later
            // Ctrl+S could write to the wrong file.
            QCOMPARE(dialog->ScriptText->toPlainText(), u"y = 2; x = 1;\nprint(\"é\");\n"_s);
            QCOMPARE(dialog->Files->CurrentFile(), script);
        }
        QVERIFY(!dialog->Files->Open(files.filePath(u"missing.fm"_s)));

        // Save As to a new name; both are recent, newest first.
        const QString copy = files.filePath(u"copy.fm"_s);
        QVERIFY(dialog->Files->SaveAs(copy));
        QCOMPARE(dialog->windowTitle(), u"copy.fm[*] \u2014 Brindlecombe"_s);
        QSettings settings(SettingsFilePath(), QSettings::IniFormat);
        // Read back from the settings file, not from the dialog. bad.fm was tried between the two,
        // so if a refused file were remembered it would stand between them here.
        QCOMPARE(RecentFiles(settings).mid(0, 2), (QStringList{copy, script}));
        QVERIFY(!dialog->Files->SaveAs(files.filePath(u"no/such/dir/x.fm"_s)));
        QVERIFY(dialog->Status->Message().startsWith(u"Cannot save x.fm"_s));

        // Back to the unnamed script, as it was kept when the file was opened.
        QTest::keyClick(dialog->ScriptText, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(dialog->ScriptText->toPlainText(), u"scratch = 1;"_s);
        QCOMPARE(dialog->windowTitle(), u"Brindlecombe"_s);
        QVERIFY(dialog->Files->CurrentFile().isEmpty());
        QTest::keyClicks(dialog->ScriptText, u"more "_s);
        // The typed text reaches the kept file with some delay, so the check is repeated until it
        // matches or the time runs out.
        QTRY_COMPARE(LoadKeptScript(KeptScriptPath()).script.text, u"more scratch = 1;"_s);
        QVERIFY(dialog->Files->Open(copy));

        // The unnamed script is not overwritten by the file's text.
        dialog.reset();
        // The first dialog is gone, and copy.fm was its open file when it closed. The new one must
        // start with the unnamed script, which shows that neither opening the file nor closing the
        // dialog put the file's text in its place.
        auto again = ShowDialog(false);
        QVERIFY(again);
        QCOMPARE(again->ScriptText->toPlainText(), u"more scratch = 1;"_s);
    }

    void recentFilesKeepTheLastTen() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.conf"_s), QSettings::IniFormat);
        // Twelve names overflow the ten places, so f0 and f1 drop out and f2 to f11 stay. f5 is
        // then remembered again and must move to the front, not appear twice: f5, f11, f10 and so
        // on.
        for (int i = 0; i < 12; ++i) RememberRecentFile(settings, dir.filePath(u"f%1"_s.arg(i)));
        RememberRecentFile(settings, dir.filePath(u"f5"_s));
        const QStringList recent = RecentFiles(settings);
        QCOMPARE(recent.size(), kRecentFileCount);
        QCOMPARE(recent.first(), dir.filePath(u"f5"_s));
        QCOMPARE(recent.count(dir.filePath(u"f5"_s)), 1);
        QCOMPARE(recent.at(1), dir.filePath(u"f11"_s));
    }

    void closingWithUnsavedChangesAsks() {
        QTemporaryDir files;
        const QString script = files.filePath(u"s.fm"_s);
        WriteBytes(script, "a = 1;\n");
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->Files->Open(script));
        // The cursor is at the start of the opened file, so the typed text comes before its first
        // line.
        QTest::keyClicks(dialog->ScriptText, u"b = 2; "_s);

        // Alt+C cancels, Alt+D discards (Alt+S saves).
        PressInNextMessageBox(Qt::Key_C);
        // close() does not return until the question is answered, which is why each answer is
        // arranged beforehand. After Cancel the dialog must still be there, its change not yet
        // saved.
        dialog->close();
        QVERIFY(dialog->isVisible());
        PressInNextMessageBox(Qt::Key_S);
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(FileBytes(script), QByteArray("b = 2; a = 1;\n"));

        auto second = ShowDialog();
        QVERIFY(second->Files->Open(script));
        QTest::keyClicks(second->ScriptText, u"lost "_s);
        PressInNextMessageBox(Qt::Key_D);
        // Escape has to ask the same question as closing the window. After Discard the file still
        // holds what the first dialog saved.
        QTest::keyClick(second->ScriptText, Qt::Key_Escape);
        QVERIFY(!second->isVisible());
        QCOMPARE(FileBytes(script), QByteArray("b = 2; a = 1;\n"));

        // The unnamed script never asks: it is kept anyway.
        auto third = ShowDialog();
        QTest::keyClicks(third->ScriptText, u"kept"_s);
        // No answer is arranged here: a question box would wait for one and hold up the test.
        third->close();
        QVERIFY(!third->isVisible());
    }

    void droppedFilesOpen() {
        QTemporaryDir files;
        const QString script = files.filePath(u"dropped.fm"_s);
        WriteBytes(script, "print(\"dropped\");\n");
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        // Drops go to the viewport of a scroll area, not to its frame. The casts give both
        // viewports one type, which the braced list needs.
        for (QWidget* target : {static_cast<QWidget*>(dialog->ScriptText->viewport()),
                                static_cast<QWidget*>(dialog->OutputText->viewport())}) {
            // Puts other text in the box, so that the second pass has to load the file again and
            // cannot pass on the text left by the first.
            dialog->ScriptText->setPlainText(u"other"_s);
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(script)});
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            // A real drag delivers a drop only where the enter event was accepted. Events sent
            // directly skip that rule, so it is checked here.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QCOMPARE(dialog->ScriptText->toPlainText(), u"print(\"dropped\");\n"_s);
            QCOMPARE(dialog->Files->CurrentFile(), script);
            dialog->ScriptText->document()->setModified(false);
        }
    }

    void findInEitherBoxAndGoToLine() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"print(\"Alpha\");\nprint(\"beta\");\nprint(\"alpha\");\n"_s));
        // In the output box: Ctrl+F, the text, Enter; F3 goes on and wraps.
        dialog->OutputText->setFocus();
        QTest::keyClick(dialog->OutputText, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialog->Find->isVisible());
        // In lower case the search ignores case, so it finds both "Alpha" and "alpha" in the
        // output.
        QTest::keyClicks(dialog->Find->Input(), u"alpha"_s);
        QTest::keyClick(dialog->Find->Input(), Qt::Key_Return);
        QVERIFY(!dialog->IsRunning());  // Enter found, it did not press Run
        QCOMPARE(dialog->OutputText->SelectedText(), u"Alpha"_s);
        // With only two matches, the second F3 must come back to this position. The position
        // identifies the match, which the text alone would not do as surely.
        const OutputPos first = dialog->OutputText->SelectionStart();
        QTest::keyClick(dialog->Find->Input(), Qt::Key_F3);
        QCOMPARE(dialog->OutputText->SelectedText(), u"alpha"_s);
        QTest::keyClick(dialog->Find->Input(), Qt::Key_F3);
        QCOMPARE(dialog->OutputText->SelectionStart(), first);  // wrapped
        // From the first match the search backwards wraps to the last.
        QTest::keyClick(dialog->Find->Input(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(dialog->OutputText->SelectedText(), u"alpha"_s);
        // A capital letter makes the search exact.
        dialog->Find->Input()->setText(u"Beta"_s);
        QTest::keyClick(dialog->Find->Input(), Qt::Key_Return);
        // The output has only "beta", so the exact search for "Beta" finds nothing.
        QCOMPARE(dialog->Find->Note(), u"Not found"_s);
        // Escape closes the find bar but not the dialog, and the focus returns to the box that was
        // searched.
        QTest::keyClick(dialog->Find->Input(), Qt::Key_Escape);
        QVERIFY(!dialog->Find->isVisible());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->OutputText->hasFocus());

        // In the script box, F3 with the last text.
        dialog->Find->Input()->setText(u"beta"_s);
        // The find bar is hidden now. F3 still uses its text and searches the box that has the
        // focus.
        dialog->ScriptText->setFocus();
        dialog->ScriptText->GoToLine(1);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F3);
        QCOMPARE(dialog->ScriptText->textCursor().selectedText(), u"beta"_s);
        QCOMPARE(dialog->ScriptText->CursorLine(), 2);

        // Ctrl+G, a number, Enter.
        QTest::keyClick(dialog->ScriptText, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(dialog->Find->IsGoToLine());
        // The bar uses the same input field for searching and for line numbers, so what is already
        // in it is selected for the typed digit to replace.
        dialog->Find->Input()->selectAll();
        QTest::keyClicks(dialog->Find->Input(), u"3"_s);
        QTest::keyClick(dialog->Find->Input(), Qt::Key_Return);
        QCOMPARE(dialog->ScriptText->CursorLine(), 3);
        QVERIFY(dialog->ScriptText->hasFocus());
        QVERIFY(!dialog->Find->isVisible());
    }

    void colouringFollowsTheEnginesScanner() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        const QPalette& palette = dialog->ScriptText->palette();
        // The literal goes on over a line break, and its second line starts with what looks like a
        // comment. Colouring each line by itself would get that wrong.
        const QString text = u"while (x) { print(\"a\n// b\"); } // note\nsin 12 $"_s;
        dialog->ScriptText->setPlainText(text);
        // Compares only colour, weight and underline. An index in `text` serves as a document
        // position because a line break takes one place in both.
        auto kindAt = [&](const QString& needle, fennimarch::TokenKind kind) {
            const QTextCharFormat expected = TokenFormat(kind, palette);
            const QTextCharFormat shown = ScriptFormatAt(*dialog, static_cast<int>(text.indexOf(needle)));
            return shown.foreground() == expected.foreground() && shown.fontWeight() == expected.fontWeight() &&
                   shown.underlineStyle() == expected.underlineStyle();
        };
        using fennimarch::TokenKind;
        // The colouring may come after the text is set, so the first check waits for it.
        QTRY_VERIFY(kindAt(u"while"_s, TokenKind::Keyword));
        QVERIFY(kindAt(u"print"_s, TokenKind::BuiltinName));
        QVERIFY(kindAt(u"sin"_s, TokenKind::BuiltinName));
        QVERIFY(kindAt(u"12"_s, TokenKind::Number));
        QVERIFY(kindAt(u"// b"_s, TokenKind::Text));  // inside the literal, on its second line
        QVERIFY(kindAt(u"// note"_s, TokenKind::Comment));
        QVERIFY(kindAt(u"$"_s, TokenKind::Unknown));

        // Removing the closing quote far below turns the literal above into
        // an unknown byte and plain names.
        QTextCursor cursor(dialog->ScriptText->document());
        // The index is that of the closing quote, so deleteChar() removes just that. The places
        // checked afterwards lie before it, and their indexes in the old text stay right.
        cursor.setPosition(static_cast<int>(text.indexOf(u"\");"_s)));
        cursor.deleteChar();
        QTRY_VERIFY(ScriptFormatAt(*dialog, static_cast<int>(text.indexOf(u"// b"_s))).foreground() ==
                    TokenFormat(TokenKind::Comment, palette).foreground());
        // Without its partner the opening quote is no literal any more, and "// b" on the next
        // line becomes a real comment.
        QTRY_VERIFY(kindAt(u"\"a"_s, TokenKind::Unknown));
    }

    void restartResetsTheEngine() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"x = \"text\";"_s));
        QTest::keyClick(dialog->ScriptText, Qt::Key_F6, Qt::ControlModifier);
        QVERIFY(dialog->Status->Message().startsWith(u"Engine restarted"_s));
        QVERIFY(RunScript(*dialog, u"print(x); x = 5; print(x + 1);"_s));
        // The engine keeps variables from run to run, so without the restart the first print would
        // have shown the text. Instead x is undefined and prints as 0, then takes a number: 5 + 1
        // gives 6. Only the end is compared, as the box may still hold earlier output.
        QVERIFY2(
            Output(*dialog).endsWith(u"<Error Line1:\")\">use undefined varible\n<NUM>0\n<NUM>6\n<Fennimarch>End\n"_s),
            qPrintable(Output(*dialog)));

        // Refused during a run; the run goes on.
        dialog->ScriptText->setPlainText(u"y = 1; while (1) { y = y + 1; }"_s);
        // An endless loop, so the run is surely still going when Restart() is called.
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        dialog->Restart();
        QVERIFY(dialog->Status->Message().startsWith(u"Restart refused"_s));
        QVERIFY(dialog->IsRunning());
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        // The endless run is stopped and waited for before the dialog is destroyed.
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(ended.wait(5000));
    }

    void menusAndTheKeysOverlayListTheCommands() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QStringList listed;
        for (const QAction* action : dialog->Commands()) {
            // Joins name and shortcut into one string, so that a right name with a wrong key fails
            // too.
            listed << CommandText(action) + u" "_s + action->shortcut().toString(QKeySequence::NativeText);
        }
        for (const QString& expected :
             {u"Unnamed Script Ctrl+N"_s, u"Open\u2026 Ctrl+O"_s, u"Save Ctrl+S"_s, u"Save As\u2026 Ctrl+Shift+S"_s,
              u"Find\u2026 Ctrl+F"_s, u"Find Next F3"_s, u"Find Previous Shift+F3"_s, u"Go to Line\u2026 Ctrl+G"_s,
              u"Next Error F4"_s, u"Restart Engine Ctrl+F6"_s, u"Keys F1"_s}) {
            QVERIFY2(listed.contains(expected), qPrintable(expected + u" in "_s + listed.join(u", "_s)));
        }
        // Both boxes' context menus hold the commands, Restart among them.
        for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(dialog->ScriptText),
                                         static_cast<QAbstractScrollArea*>(dialog->OutputText)}) {
            // Sends the signal a right-click would cause. The extra parentheses below hold an
            // assignment, repeated until a menu is the active popup.
            emit box->customContextMenuRequested(box->viewport()->rect().center());
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
            QStringList texts;
            for (const QAction* action : menu->actions()) texts << CommandText(action);
            QVERIFY2(texts.contains(u"Restart Engine"_s) && texts.contains(u"Recent Files"_s),
                     qPrintable(texts.join(u","_s)));
            // An open menu would still be the active popup when the second box is tried, and would
            // take the key presses that follow.
            menu->close();
        }
        // F1 shows every key; any key closes it and gives the focus back.
        dialog->ScriptText->setFocus();
        QTest::keyClick(dialog->ScriptText, Qt::Key_F1);
        QWidget* overlay = dialog->findChild<ShortcutOverlay*>();
        QVERIFY(overlay->isVisible());
        QVERIFY(static_cast<ShortcutOverlay*>(overlay)->Text().contains(u"Ctrl+F6"_s));
        // The overlay has to cover the whole inside of the dialog.
        QCOMPARE(overlay->geometry(), dialog->rect());
        QTest::keyClick(overlay, Qt::Key_Space);
        QVERIFY(!overlay->isVisible());
        QVERIFY(dialog->ScriptText->hasFocus());
    }

    void errorColoursAreReadableOnLightAndDarkPalettes() {
        for (const QColor& base :
             {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e), QColor(Qt::black)}) {
            QPalette palette;
            palette.setColor(QPalette::Base, base);
            // 4.5 to 1 is the usual least contrast for normal text. The error colour has to adapt
            // to the base colour, since no single red need reach that on both white and black.
            QVERIFY2(Contrast(ErrorColour(palette), base) >= 4.5, qPrintable(base.name()));
            // Hue is an angle with red at 0, so red lies on both sides of the wrap: 10 and 350
            // both pass.
            QVERIFY2(ErrorColour(palette).hue() < 20 || ErrorColour(palette).hue() > 340, "error colour is red");
        }
    }

    // Two rows, so the test below runs once with each value of `dark`.
    void screenshotAfterARunWithAnError_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshotAfterARunWithAnError() {
        QFETCH(bool, dark);
        // The palette belongs to the whole application, so the old one is kept and put back at the
        // end for the tests that follow.
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
            palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
            palette.setColor(QPalette::ButtonText, QColor(0xdd, 0xdd, 0xdd));
            palette.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x88));
            // Set before the dialog is shown, so that the dialog is built with the dark colours.
            QApplication::setPalette(palette);
        }
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"print(\"first run\");"_s));
        QVERIFY(RunScript(*dialog, kLoopScript));
        dialog->ScriptText->GoToLine(2);
        // The first run has no error, so the first "<Error" in the box comes from the loop script.
        QVERIFY(Near(OutputColourAt(*dialog, u"<Error"_s), ErrorColour(dialog->OutputText->palette())));
        QString path = QStringLiteral(BRINDLECOMBE_WORKBENCH_SCREENSHOT);
        // Gives the dark picture a name of its own, so that it does not overwrite the light one.
        if (dark) path.replace(u".png"_s, u"-dark.png"_s);
        QVERIFY(dialog->grab().save(path));
        QApplication::setPalette(before);
    }

private:
    // Keeps the temporary home on disk as long as a test needs it; deleting the object deletes the
    // folder.
    std::unique_ptr<QTemporaryDir> home_;
};

BRINDLECOMBE_TEST_MAIN(WorkbenchTest)
#include "workbench_test.moc"
