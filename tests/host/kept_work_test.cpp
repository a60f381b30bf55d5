// Nothing typed is lost on any path: Clean, two windows at once, a named
// file's unsaved changes through a kill, damaged kept files, files that
// are not LF or not UTF-8, Escape with the find bar open, breakpoints where
// no token starts, a state folder that is full or read-only.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "dialog_driver.h"
#include "editor/find_bar.h"
#include "files/host_paths.h"
#include "files/recovery_file.h"
#include "files/restore_list.h"
#include "files/script_history.h"
#include "temporary_xdg.h"
#include "window/brindlecombe_app.h"
#include "inspect/step_panel.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the dialog with simulated keys and clicks, then compares the files on disk and the text a
// later dialog shows with what was typed. A restart is played by destroying one dialog and
// building another with ShowDialog(false) over the same state folder, which init() replaces before
// each test. For a real kill, the program starts itself again with an environment variable set,
// and main() then runs the child's part instead of the tests. Steps that finish later are awaited
// by polling or by signal spies, with kWaitMs as the usual limit.
constexpr int kWaitMs = 10000;
// Holds the path the child is to open. Only the child's environment gets it, so its presence is
// what tells main() which of the two roles to take.
const char kChildFileVariable[] = "KEPT_WORK_CHILD_FILE";

// An unreadable file and an empty one both give an empty array, so a comparison with non-empty
// expected bytes fails in either case.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, because a test may write the kept script before a dialog has run.
// The bytes are flushed when the QFile goes out of scope. A failed QVERIFY records the failure but
// returns only from this helper, not from the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList RestoreTexts() {
    QStringList texts;
    for (const RestoreItem& item : GatherRestoreItems(StateDirectory(), KeptScriptPath())) {
        texts << item.text;
    }
    return texts;
}

// Picks row `row` of the restore list as soon as it is shown.
void ChooseInRestoreList(int row) {
    // Must be called before the key press that opens the list: the modal dialog runs its own event
    // loop inside that key press, and the queued timer fires there. The row is captured by value
    // because this function has returned by then.
    QTimer::singleShot(0, [row] {
        auto* list = qobject_cast<RestoreListDialog*>(QApplication::activeModalWidget());
        QVERIFY(list != nullptr);
        list->List()->setCurrentRow(row);
        list->accept();
    });
}

// The script box's text under the mark of the token being read.
QString MarkedToken(const CBrindlecombeDlg& dialog) {
    // Selections whose cursor spans no text are passed over. With no mark in the box the result is
    // an empty string, which pausedRunAndEditedTextAgree relies on once the token's text is gone.
    for (const QTextEdit::ExtraSelection& selection : dialog.ScriptText->extraSelections()) {
        if (selection.cursor.hasSelection()) return selection.cursor.selectedText();
    }
    return {};
}

// Keeps only the nine permission bits. A failed stat gives -1, which can equal no expected mode,
// so a missing file fails the comparison.
int ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// As root, permissions bind only without the capability to override them;
// this thread (the one that saves) drops or takes it back.
bool OverridePermissions(bool on) {
    if (geteuid() != 0) return true;
    // Process id 0 means the calling thread. Version 3 of the interface splits the capability sets
    // into two 32-bit halves, hence the array of two; the three capabilities used here are
    // numbered below 32 and so lie in data[0].
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // The current sets are read first so that writing them back changes nothing but the three bits
    // below.
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Only the effective set is altered. The permitted set keeps the bits, which is what lets
        // a later call with true raise them again.
        if (on)
            data[0].effective |= 1u << capability;
        else
            data[0].effective &= ~(1u << capability);
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// The child of namedFileEditSurvivesAKill: opens the file, adds a line,
// says so once its recovery file is written, and waits to be killed.
int RunChild(int argc, char** argv, const QString& path) {
    // The return values 3, 4 and 5 tell apart a file that did not open, a recovery file that never
    // appeared and a kill that never came.
    CBrindlecombeApp app(argc, argv);
    CBrindlecombeDlg dialog;
    dialog.show();
    if (!dialog.Files->Open(path)) return 3;
    // The cursor goes to the end so the typed line follows the existing one: "x = 1;\n" becomes "x
    // = 1;\nadded = 2;\n", the text the parent expects back.
    QTextCursor end(dialog.ScriptText->document());
    end.movePosition(QTextCursor::End);
    dialog.ScriptText->setTextCursor(end);
    QTest::keyClicks(dialog.ScriptText, u"added = 2;"_s);
    QTest::keyClick(dialog.ScriptText, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return LoadRecoveryFor(path).has_value(); }, kWaitMs)) return 4;
    std::fputs("kept\n", stdout);
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // not see the word while the child waits.
    std::fflush(stdout);
    QTest::qWait(60000);
    return 5;
}

}  // namespace

// QTest::qExec finds the tests as private slots through the meta-object and calls init() before
// each of them, and before each data row. Dialogs are locals of the tests, so they are gone before
// the next init() swaps the state folder.
class KeptWorkTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The new folder exists before the assignment deletes the previous one. The variable has
        // to be set before a test builds its dialog or asks for a state path.
        stateHome_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", stateHome_->path().toLocal8Bit());
    }

    void cleanedScriptIsOfferedBackAfterARestart() {
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            QTest::keyClicks(dialog->ScriptText, u"precious = \"an hour of work\";"_s);
            QTest::mouseClick(dialog->CleanButton, Qt::LeftButton);
            QCOMPARE(dialog->ScriptText->toPlainText(), QString());
            // With no find bar open, Escape closes the window, so this is the ordinary way out
            // after Clean.
            QTest::keyClick(dialog->ScriptText, Qt::Key_Escape);
        }
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        // A cleaned script must not reappear in the box by itself; it comes back only through the
        // history and the restore list.
        QCOMPARE(dialog->ScriptText->toPlainText(), QString());
        const QList<HistoryEntry> history = ScriptHistory();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().firstLine, u"precious = \"an hour of work\";"_s);
        QCOMPARE(ModeOf(history.first().path), 0600);
        // Queued ahead of the shortcut, since the key click does not return until the list has
        // been closed.
        ChooseInRestoreList(0);
        QTest::keyClick(dialog->ScriptText, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialog->ScriptText->toPlainText(), u"precious = \"an hour of work\";"_s);
    }

    // The newest kRestoreHistory stay; Clear History empties it.
    void historyKeepsTheNewestAndClears() {
        QString error;
        for (int i = 1; i <= kScriptHistoryCount + 5; ++i) {
            QVERIFY2(AddToScriptHistory(u"n = %1;"_s.arg(i), HistoryReason::Clean, &error), qPrintable(error));
        }
        // Adding the newest text a second time must not make another entry. If it did, one more
        // old entry would drop out and the last line below would be "n = 7;" instead of "n = 6;".
        QVERIFY(AddToScriptHistory(u"n = %1;"_s.arg(kScriptHistoryCount + 5), HistoryReason::Clean, &error));
        const QList<HistoryEntry> history = ScriptHistory();
        QCOMPARE(history.size(), kScriptHistoryCount);
        QCOMPARE(history.first().firstLine, u"n = %1;"_s.arg(kScriptHistoryCount + 5));
        // With kScriptHistoryCount + 5 different texts added, the five oldest, n = 1 to n = 5, are
        // dropped.
        QCOMPARE(history.last().firstLine, u"n = 6;"_s);
        QCOMPARE(ModeOf(ScriptHistoryDirectory()), 0700);
        QVERIFY(ClearScriptHistory());
        QVERIFY(ScriptHistory().isEmpty());
    }

    void twoWindowsKeepBothTexts() {
        auto first = ShowDialog();
        QVERIFY(first);
        auto second = ShowDialog(false);
        QVERIFY(second);
        // The second window has to announce a place of its own for its text, so that neither
        // window overwrites the other's.
        QVERIFY2(second->Status->Message().contains(StateDirectory() + u"/script-2"_s),
                 qPrintable(second->Status->Message()));
        QTest::keyClicks(first->ScriptText, u"a = \"first window\";"_s);
        // Waits until the first window's text has reached the disk, then a little longer, so the
        // second window's edit is clearly the later one. The next dialog is expected to open with
        // that later text.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(KeptScriptPath()), kWaitMs);
        QTest::qWait(50);
        QTest::keyClicks(second->ScriptText, u"b = \"second window\";"_s);
        first.reset();
        second.reset();
        auto next = ShowDialog(false);
        QVERIFY(next);
        QCOMPARE(next->ScriptText->toPlainText(), u"b = \"second window\";"_s);
        // The text that did not win the box must still be on offer in the restore list.
        QVERIFY2(RestoreTexts().contains(u"a = \"first window\";"_s), qPrintable(RestoreTexts().join(u" | "_s)));
    }

    void namedFileEditSurvivesAKill() {
        QTemporaryDir files;
        const QString path = files.filePath(u"k9.fm"_s);
        WriteBytes(path, "x = 1;\n");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The environment is copied after init() has set XDG_STATE_HOME, so the child writes its
        // recovery file where this process looks for it.
        environment.insert(QString::fromLatin1(kChildFileVariable), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(kWaitMs));
        QByteArray said;
        // Output can arrive in pieces, so each poll appends to what was read before and searches
        // the whole.
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("kept"), kWaitMs);
        child.kill();  // SIGKILL: nothing runs on the way out
        QVERIFY(child.waitForFinished(kWaitMs));
        // The named file itself is untouched by the unsaved edit; the added line exists only in
        // the recovery file at this point.
        QCOMPARE(FileBytes(path), QByteArray("x = 1;\n"));

        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QVERIFY(dialog->Files->Open(path));
        QCOMPARE(dialog->ScriptText->toPlainText(), u"x = 1;\nadded = 2;\n"_s);
        QVERIFY2(dialog->Status->Message().contains(u"are back"_s), qPrintable(dialog->Status->Message()));
        // The recovered text differs from the file on disk, so the window has to count as modified
        // until Save.
        QVERIFY(dialog->isWindowModified());
        QVERIFY(dialog->Files->Save());
        QCOMPARE(FileBytes(path), QByteArray("x = 1;\nadded = 2;\n"));
        // Saving must remove the recovery file, as the edit it guarded is now in the named file.
        QVERIFY(!LoadRecoveryFor(path).has_value());
    }

    void damagedKeptFilesAreAllKept() {
        const QByteArray damaged[] = {QByteArray("first damage, 27 bytes long"), QByteArray("second")};
        // Each round puts a damaged script in the same place and opens and closes a dialog over
        // it. The second round must not replace the copy set aside in the first.
        for (const QByteArray& bytes : damaged) {
            WriteBytes(KeptScriptPath(), bytes);
            auto dialog = ShowDialog(false);
            QVERIFY(dialog);
        }
        QStringList kept;
        for (const QFileInfo& file :
             QDir(StateDirectory()).entryInfoList({u"script.damaged-*"_s}, QDir::Files, QDir::Name)) {
            kept << QString::fromLatin1(FileBytes(file.absoluteFilePath()));
        }
        // Sorted by content because the order of the file names says nothing about which text is
        // in which file.
        kept.sort();
        QCOMPARE(kept, (QStringList{u"first damage, 27 bytes long"_s, u"second"_s}));
    }

    void filesSaveWithTheirOwnBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("edited");
        QTest::newRow("crlf") << QByteArray("x = 1;\r\nprint(x);\r\n") << QByteArray("x = 1;\r\nprint(x + 1);\r\n");
        // A lone E9 byte followed by a quote is not valid UTF-8, where E9 has to be followed by
        // two continuation bytes.
        QTest::newRow("latin-1") << QByteArray("s = \"caf\xE9\";\nprint(s);\n")
                                 << QByteArray("s = \"caf\xE9\";\nprint(s + 1);\n");
        // Begins with the UTF-8 byte order mark and ends one line with LF and the next with CRLF.
        // Both the mark and each line's own ending must survive the edit.
        QTest::newRow("mark and mixed") << QByteArray("\xEF\xBB\xBFx = 1;\nprint(x);\r\n")
                                        << QByteArray("\xEF\xBB\xBFx = 1;\nprint(x + 1);\r\n");
    }

    void filesSaveWithTheirOwnBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, edited);
        QTemporaryDir files;
        const QString path = files.filePath(u"script.fm"_s);
        WriteBytes(path, bytes);
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->Files->Open(path));
        // Saving without an edit must give back the same bytes, before the edited case is tried.
        QVERIFY(dialog->Files->Save());
        QCOMPARE(FileBytes(path), bytes);
        // The second line, edited as a user does.
        dialog->ScriptText->GoToLine(2, 8);
        QTest::keyClicks(dialog->ScriptText, u" + 1"_s);
        QVERIFY(dialog->Files->Save());
        QCOMPARE(FileBytes(path), edited);
    }

    // The bytes that are not UTF-8 reach the run unchanged.
    void aLatin1FileRunsWithItsBytes() {
        QTemporaryDir files;
        const QString path = files.filePath(u"latin.fm"_s);
        WriteBytes(path, "s = \"\xE9\";\nif (s == \"\xE9\") { print(\"same\"); }\n");
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->Files->Open(path));
        QVERIFY2(dialog->Status->Message().contains(u"not UTF-8"_s), qPrintable(dialog->Status->Message()));
        QVERIFY(PressRunAndWait(*dialog));
        QCOMPARE(Output(*dialog), u"<STR>same\n<Fennimarch>End\n"_s);
    }

    void escapeClosesTheFindBarFirst() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(u"x = 1;\ny = 2;\n"_s);
        QTest::keyClick(dialog->ScriptText, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialog->Find->isVisible());
        QTest::keyClicks(dialog->Find->Input(), u"y"_s);
        // The click takes the focus from the find bar's input, so the Escape below starts from the
        // script box. It goes to the viewport because that is the widget which receives a scroll
        // area's mouse events.
        QTest::mouseClick(dialog->ScriptText->viewport(), Qt::LeftButton);
        QVERIFY(dialog->ScriptText->hasFocus());
        QTest::keyClick(dialog->ScriptText, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->Find->isVisible());

        // The same while a run is paused.
        dialog->ScriptText->ToggleBreakpoint(2);
        // The spy is connected before Run is pressed, so the pause cannot be missed for want of a
        // listener.
        QSignalSpy paused(dialog.get(), &CBrindlecombeDlg::RunPaused);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(paused.wait(kWaitMs));
        QTest::keyClick(dialog->ScriptText, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(dialog->Find->isVisible());
        // Sent to the output box this time. It may close the find bar but must leave both the
        // window and the paused run as they are.
        QTest::keyClick(dialog->OutputText, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->IsPaused());
        // Then Escape closes the window, stopping the run.
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::keyClick(dialog->ScriptText, Qt::Key_Escape);
        QVERIFY(ended.wait(kWaitMs));
        // Polled, because the window may close some time after the run has reported its end.
        QTRY_VERIFY(!dialog->isVisible());
    }

    void breakpointsOnlyWhereATokenStarts() {
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            dialog->ScriptText->setPlainText(u"x = 1;\n\n// only a note\n  y = 2;\n// end\n"_s);
            dialog->ScriptText->ToggleBreakpoint(2);
            QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{4});
            QVERIFY2(dialog->Status->Message().contains(u"line 4"_s), qPrintable(dialog->Status->Message()));
            dialog->ScriptText->ToggleBreakpoint(5);
            QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{4});
            QVERIFY2(dialog->Status->Message().startsWith(u"No breakpoint"_s), qPrintable(dialog->Status->Message()));

            QSignalSpy paused(dialog.get(), &CBrindlecombeDlg::RunPaused);
            QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
            QVERIFY(paused.wait(kWaitMs));
            QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Paused at line 4"_s),
                     qPrintable(dialog->Inspector->Steps->Summary()));
            QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
            QTest::keyClick(dialog.get(), Qt::Key_F5);
            QVERIFY(ended.wait(kWaitMs));
        }
        // Kept with the script across a restart.
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{4});
    }

    // The run reads its own copy; what the dialog shows of it follows the
    // edits made since it began.
    void pausedRunAndEditedTextAgree() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(u"a = 1;\nb = 2;\nc = 3;\nd = 4;\ne = 5;\n"_s);
        dialog->ScriptText->ToggleBreakpoint(2);
        QSignalSpy paused(dialog.get(), &CBrindlecombeDlg::RunPaused);
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(paused.wait(kWaitMs));
        QTextCursor top(dialog->ScriptText->document());
        top.insertText(u"// one\n// two\n"_s);
        QTest::keyClick(dialog.get(), Qt::Key_F10);
        QVERIFY(paused.wait(kWaitMs));
        QCOMPARE(MarkedToken(*dialog), u"c"_s);
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Paused at line 5"_s),
                 qPrintable(dialog->Inspector->Steps->Summary()));
        // A breakpoint set now, at d's line as it is now, pauses at d.
        dialog->ScriptText->ToggleBreakpoint(6);
        QTest::keyClick(dialog.get(), Qt::Key_F5);
        QVERIFY(paused.wait(kWaitMs));
        QCOMPARE(MarkedToken(*dialog), u"d"_s);
        // A token whose text is deleted: the dialog says so.
        QTextCursor line(dialog->ScriptText->document()->findBlockByNumber(6));
        line.select(QTextCursor::BlockUnderCursor);
        line.removeSelectedText();
        QTest::keyClick(dialog.get(), Qt::Key_F10);
        QVERIFY(paused.wait(kWaitMs));
        QVERIFY2(dialog->Status->Message().contains(u"deleted since the run began"_s),
                 qPrintable(dialog->Status->Message()));
        QCOMPARE(MarkedToken(*dialog), QString());
        QTest::keyClick(dialog.get(), Qt::Key_F5);
        QVERIFY(ended.wait(kWaitMs));
    }

    // A named file's breakpoints come back when it is opened again.
    void namedFileBreakpointsAreKept() {
        QTemporaryDir files;
        const QString path = files.filePath(u"b.fm"_s);
        WriteBytes(path, "a = 1;\nb = 2;\n");
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->Files->Open(path));
            // The script's text is not changed, so the breakpoint has to be kept even though there
            // is no edit to recover.
            dialog->ScriptText->ToggleBreakpoint(2);
        }
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QVERIFY(dialog->Files->Open(path));
        QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{2});
    }

    // Files larger than the limit cannot be written, as on a full disk.
    void fullDiskLosesNothingOnDisk() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->ScriptText, u"small = 1;"_s);
        // The small text must be on disk before the limit is set, since it is the version that has
        // to outlive the failed saves.
        QTRY_COMPARE_WITH_TIMEOUT(LoadKeptScript(KeptScriptPath()).script.text, u"small = 1;"_s, kWaitMs);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        // Only the soft limit is lowered; the hard one stays, so the old value can be put back
        // without privileges.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        dialog->ScriptText->insertPlainText(QString(8000, u'x'));
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->Status->Message().contains(u"cannot be kept"_s),
                                  qPrintable(dialog->Status->Message()), kWaitMs);
        const QString said = dialog->Status->Message();
        // One more edit and three save delays give further saves time to fail, and none of them
        // may damage the copy already on disk.
        dialog->ScriptText->insertPlainText(u"y"_s);
        QTest::qWait(3 * ScriptKeeper::kSaveDelayMs);
        // Clean cannot put the script in the history, so the box keeps it.
        QTest::mouseClick(dialog->CleanButton, Qt::LeftButton);
        const QString afterClean = dialog->Status->Message();
        // The limit is lifted before the comparisons, because a failing one returns at once and
        // would leave it in force for the tests that follow.
        QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);
        QCOMPARE(LoadKeptScript(KeptScriptPath()).script.text, u"small = 1;"_s);
        QVERIFY(said.contains(KeptScriptPath()));
        QVERIFY2(afterClean.startsWith(u"Clean emptied the output only"_s), qPrintable(afterClean));
        // 10 characters of "small = 1;", 8000 of x and the single y: all 8011 are still in the
        // box.
        QCOMPARE(dialog->ScriptText->toPlainText().size(), 10 + 8000 + 1);
    }

    void readOnlyStateFolderWhileTyping() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->ScriptText, u"one"_s);
        QTRY_COMPARE_WITH_TIMEOUT(LoadKeptScript(KeptScriptPath()).script.text, u"one"_s, kWaitMs);
        // Without write permission on the folder, no file in it can be created, renamed or
        // removed, while the script already there can still be read.
        QVERIFY(QFile::setPermissions(StateDirectory(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (!OverridePermissions(false)) {
            QFile::setPermissions(StateDirectory(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("cannot give up the capability to override permissions");
        }
        QTest::keyClicks(dialog->ScriptText, u" two"_s);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->Status->Message().contains(u"cannot be kept"_s), kWaitMs);
        // The message is emptied so that a repeated warning would show up; it must still be empty
        // after another edit and three save delays.
        dialog->Status->ShowMessage(QString());
        QTest::keyClicks(dialog->ScriptText, u" three"_s);
        QTest::qWait(3 * ScriptKeeper::kSaveDelayMs);
        const QString later = dialog->Status->Message();
        // Capabilities and permissions are restored before the comparisons, since a failing one
        // returns early and the temporary folder could then not be cleared.
        OverridePermissions(true);
        QFile::setPermissions(StateDirectory(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(later, QString());  // said once
        QCOMPARE(LoadKeptScript(KeptScriptPath()).script.text, u"one"_s);
        QCOMPARE(dialog->ScriptText->toPlainText(), u"one two three"_s);
        // Once it can be written again, the text is kept.
        dialog->close();
        QCOMPARE(LoadKeptScript(KeptScriptPath()).script.text, u"one two three"_s);
    }

private:
    // Owns the current test's state folder; replacing or destroying the object removes the folder
    // with its contents.
    std::unique_ptr<QTemporaryDir> stateHome_;
};

int main(int argc, char** argv) {
    // The child uses the state folder of the test that started it.
    if (const QString child = qEnvironmentVariable(kChildFileVariable); !child.isEmpty()) {
        return RunChild(argc, argv, child);
    }
    // Set up before the application object exists, and held in a local so that it lasts until
    // qExec returns.
    const auto xdgRoot = UseTemporaryXdgDirectories();
    CBrindlecombeApp app(argc, argv);
    KeptWorkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "kept_work_test.moc"
