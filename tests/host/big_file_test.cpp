// A big file goes into the script box a part at a time, and no path ever
// reads, saves, runs, keeps or undoes a part of it: commands, keys, input,
// pastes, drops, breakpoints, find, close and opening another file all
// meet the whole script. The sizes are made small so that a file of some
// thousand lines loads in many slices.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <functional>

#include "dialog_fixture.h"
#include "editor/find_bar.h"
#include "editor/script_load.h"
#include "files/named_breakpoints.h"
#include "files/recovery_file.h"
#include "host_test_main.h"
#include "live/live_session.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 1500;
constexpr int kWaitMs = 10000;
constexpr LoadSizes kTestSizes{.progressiveFrom = 4096, .firstLines = 20, .firstSliceLines = 64, .sliceMs = 0};

// CRLF line ends, a mark-free UTF-8 text with accents and a character
// outside the basic plane, and a last line that prints the count.
QByteArray BigFileBytes() {
    QByteArray bytes = "n = 0;\r\n";
    for (int line = 2; line < kLines; ++line) {
        bytes += "n = n + 1;  // line " + QByteArray::number(line) +
                 (line % 7 == 0 ? " caf\xc3\xa9 \xf0\x9f\x8c\x8d" : "") + "\r\n";
    }
    bytes += "print(\"lines \" + (n + 2));\r\n";
    return bytes;
}

// The box's text as the file's bytes decode: line feeds only.
QString BigFileText() { return QString::fromUtf8(BigFileBytes()).replace(u"\r\n"_s, u"\n"_s); }

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Chooses `path` in the next file chooser.
void ChooseInNextFileDialog(const QString& path) {
    QTimer::singleShot(0, [path] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser != nullptr);
        chooser->selectFile(path);
        QMetaObject::invokeMethod(chooser, "accept");
    });
}

// Fails the test if a question box shows before `ms` have passed.
void RefuseQuestions() {
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->done(QMessageBox::Cancel);
            QFAIL("a question was asked");
        }
    });
}

// Lets a run go on from each pause until it ends; the number of pauses,
// or -1 when it did not end in time.
int RunToEnd(CBrindlecombeDlg& dialog) {
    int pauses = 0;
    while (QTest::qWaitFor([&] { return dialog.IsPaused() || !dialog.IsRunning(); }, kWaitMs)) {
        if (!dialog.IsRunning()) return pauses;
        ++pauses;
        dialog.ContinueOrRun();
        if (!QTest::qWaitFor([&] { return !dialog.IsPaused(); }, kWaitMs)) return -1;
    }
    return -1;
}

// One thing a user can do during the load, and what proves that it met the
// whole script.
struct MidLoadAction {
    std::function<void(CBrindlecombeDlg&, const QString& folder)> act;
    std::function<void(CBrindlecombeDlg&, const QString& folder)> check;
};

}  // namespace

class BigFileTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase() { ScriptLoad::SetSizes(kTestSizes); }

    void init() {
        DialogFixture::init();
        QVERIFY(files_.isValid());
        path_ = files_.filePath(u"big.fm"_s);
        QVERIFY(WriteBytes(path_, BigFileBytes()));
        RememberBreakpoints(path_, {kLines - 1});
    }

    void cleanup() {
        if (dialog_ && dialog_->IsRunning()) {
            QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
            QVERIFY(ended.wait(kWaitMs));
        }
        DialogFixture::cleanup();
        QFile::remove(RecoveryPathFor(path_));
        RememberBreakpoints(path_, {});
    }

    // Opened and left alone, the file goes in whole, slice by slice, with
    // the window's loop turning between them; the box is never modified,
    // nothing can be undone, no recovery is written, the gutter keeps its
    // width, and the file's breakpoints apply to lines past the first part.
    void loadCompletesByItself() {
        QVERIFY(dialog_->Files->Open(path_));
        CodeEditor* box = dialog_->ScriptText;
        QVERIFY(box->Loading());
        QVERIFY(box->blockCount() < kLines);
        QVERIFY(dialog_->Status->Message().startsWith(u"Opening big.fm\u2026 "_s));
        const int gutter = box->Gutter()->width();
        int turns = 0;
        while (box->Loading()) {
            // Scrolling colours the lines coming into view meanwhile.
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->value() + 7);
            QCoreApplication::processEvents();
            QVERIFY(!box->document()->isModified());
            QVERIFY(!box->document()->isUndoAvailable());
            QCOMPARE(box->Gutter()->width(), gutter);
            QVERIFY(++turns < 10000);
        }
        QVERIFY(turns > 5);
        QCOMPARE(box->toPlainText(), BigFileText());
        QCOMPARE(box->Breakpoints(), std::set<int>{kLines - 1});
        QCOMPARE(dialog_->Status->Message(), u"Opened big.fm"_s);
        QVERIFY(!dialog_->isWindowModified());
        QVERIFY(!box->document()->isUndoAvailable());
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), BigFileText());
        // The pause after the load passes without a recovery or a lost breakpoint.
        QTest::qWait(3 * ScriptKeeper::kSaveDelayMs);
        QVERIFY(!QFile::exists(RecoveryPathFor(path_)));
        QCOMPARE(RememberedBreakpoints(path_), QList<int>{kLines - 1});
    }

    // A load slower than the pause after typing, and a window that goes
    // without being closed, keep nothing of a part: no recovery, and the
    // file's breakpoints stay remembered.
    void nothingIsKeptMidLoad() {
        LoadSizes slow = kTestSizes;
        slow.sliceMs = 1000;  // the second slice takes all that is left
        slow.pauseMs = 2 * ScriptKeeper::kSaveDelayMs;
        ScriptLoad::SetSizes(slow);
        const auto restore = qScopeGuard([] { ScriptLoad::SetSizes(kTestSizes); });
        QVERIFY(dialog_->Files->Open(path_));
        QTest::qWait(ScriptKeeper::kSaveDelayMs * 3 / 2);
        QVERIFY(dialog_->ScriptText->Loading());
        dialog_.reset();
        QVERIFY(!QFile::exists(RecoveryPathFor(path_)));
        QCOMPARE(RememberedBreakpoints(path_), QList<int>{kLines - 1});
    }

    void midLoadActionsMeetTheWholeScript_data() {
        QTest::addColumn<QString>("action");
        for (const auto& [name, action] : Actions()) QTest::newRow(qPrintable(name)) << name;
    }

    // Each entry point, used just after the first part is in (and a slice
    // or two more), finishes the load before it reads or edits.
    void midLoadActionsMeetTheWholeScript() {
        QFETCH(QString, action);
        const MidLoadAction& row = Actions().at(action);
        QVERIFY(dialog_->Files->Open(path_));
        QCoreApplication::processEvents();
        QVERIFY(dialog_->ScriptText->Loading());
        row.act(*dialog_, files_.path());
        QVERIFY(!dialog_->ScriptText->Loading());
        row.check(*dialog_, files_.path());
    }

    // A key typed during the load lands where it was typed, and undo takes
    // back that key only, never the appended lines.
    void undoAfterAKeyMidLoadKeepsTheText() {
        QVERIFY(dialog_->Files->Open(path_));
        CodeEditor* box = dialog_->ScriptText;
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->toPlainText(), u"x"_s + BigFileText());
        QVERIFY(dialog_->isWindowModified());
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), BigFileText());
        QVERIFY(!box->document()->isModified());
        QVERIFY(!box->document()->isUndoAvailable());
    }

    // A cursor put at the end of the part that is in stays where it was put
    // while the rest is appended after it, and the box where it was scrolled.
    void aCursorAtThePartsEndStays() {
        QVERIFY(dialog_->Files->Open(path_));
        CodeEditor* box = dialog_->ScriptText;
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        const int partEnd = end.position();
        box->setTextCursor(end);
        box->verticalScrollBar()->setValue(0);
        QVERIFY(QTest::qWaitFor([&] { return !box->Loading(); }, kWaitMs));
        QCOMPARE(box->textCursor().position(), partEnd);
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->toPlainText(), BigFileText().insert(partEnd, u'x'));
    }

    // An edit by a path that does not finish the load (none should) still
    // ends with the whole text, and the document modified.
    void anEditMidLoadStaysModified() {
        QVERIFY(dialog_->Files->Open(path_));
        QTextCursor(dialog_->ScriptText->document()).insertText(u"e"_s);
        QVERIFY(QTest::qWaitFor([&] { return !dialog_->ScriptText->Loading(); }, kWaitMs));
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"e"_s + BigFileText());
        QVERIFY(dialog_->ScriptText->document()->isModified());
        QVERIFY(dialog_->isWindowModified());
    }

    // Closing an unmodified file mid-load asks nothing; a key typed
    // mid-load makes it modified, and Save from the question writes all.
    void closeMidLoad() {
        QVERIFY(dialog_->Files->Open(path_));
        RefuseQuestions();
        dialog_->close();
        QVERIFY(!dialog_->isVisible());
        dialog_.reset();
        QVERIFY(!QFile::exists(RecoveryPathFor(path_)));
        QCOMPARE(RememberedBreakpoints(path_), QList<int>{kLines - 1});

        dialog_ = ShowDialog();
        QVERIFY(dialog_->Files->Open(path_));
        QTest::keyClick(dialog_->ScriptText, Qt::Key_K);
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            box->button(QMessageBox::Save)->click();
        });
        dialog_->close();
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(FileBytes(path_), "k" + BigFileBytes());
    }

    // Another file opened mid-load (by a drop or the recent files, which
    // are no commands), big or small, is exactly that file, nothing of the
    // first comes in after it, and the first's breakpoints stay remembered.
    void openAnotherFileMidLoad() {
        const QString small = files_.filePath(u"small.fm"_s);
        QVERIFY(WriteBytes(small, "a = 1;\n"));
        const QString other = files_.filePath(u"other.fm"_s);
        const QByteArray otherBytes = BigFileBytes().replace("line", "LINE");
        QVERIFY(WriteBytes(other, otherBytes));

        QVERIFY(dialog_->Files->Open(path_));
        QVERIFY(dialog_->Files->Open(small));
        QVERIFY(!dialog_->ScriptText->Loading());
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"a = 1;\n"_s);
        QCOMPARE(dialog_->Status->Message(), u"Opened small.fm"_s);
        QCOMPARE(RememberedBreakpoints(path_), QList<int>{kLines - 1});

        QVERIFY(dialog_->Files->Open(path_));
        QVERIFY(dialog_->Files->Open(other));
        QVERIFY(QTest::qWaitFor([&] { return !dialog_->ScriptText->Loading(); }, kWaitMs));
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString::fromUtf8(otherBytes).replace(u"\r\n"_s, u"\n"_s));
        QCOMPARE(dialog_->Files->CurrentFile(), other);
        QTest::qWait(50);
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString::fromUtf8(otherBytes).replace(u"\r\n"_s, u"\n"_s));

        // Kept changes newer than the file replace its text whole.
        const QString recovered = files_.filePath(u"recovered.fm"_s);
        QVERIFY(WriteBytes(recovered, "a = 1;\n"));
        QTest::qWait(20);
        QString error;
        QVERIFY(SaveRecovery(recovered, {u"b = 2;\n"_s, 0, {}}, &error));
        QVERIFY(dialog_->Files->Open(path_));
        QVERIFY(dialog_->Files->Open(recovered));
        QVERIFY(!dialog_->ScriptText->Loading());
        QTest::qWait(50);
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"b = 2;\n"_s);
        QFile::remove(RecoveryPathFor(recovered));
    }

    // Live mode, on when the file is opened, runs the whole script, even
    // when its pause ends before the load does.
    void liveModeRunsTheWholeScript() {
        LoadSizes slow = kTestSizes;
        slow.sliceMs = 1000;  // the second slice takes all that is left
        slow.pauseMs = 50;
        ScriptLoad::SetSizes(slow);
        const auto restore = qScopeGuard([] { ScriptLoad::SetSizes(kTestSizes); });
        dialog_->Live()->Mode().SetTimes(1, LiveMode::kLimitMs);
        dialog_->ScriptText->setPlainText(u"print(1);"_s);
        QSignalSpy ended(dialog_->Live(), &LiveSession::LiveRunEnded);
        dialog_->ToggleLive();
        QVERIFY(ended.wait(kWaitMs));
        ended.clear();
        QVERIFY(dialog_->Files->Open(path_));
        QVERIFY(ended.wait(kWaitMs));
        QVERIFY(Output(*dialog_).contains(u"lines %1"_s.arg(kLines)));
        QSignalSpy changed(dialog_->Live(), &LiveSession::Changed);
        dialog_->ToggleLive();
        QVERIFY(!dialog_->Live()->IsOn() || changed.wait(kWaitMs));
    }

private:
    using Actions_t = std::map<QString, MidLoadAction>;
    static const Actions_t& Actions() {
        const auto command = [](const QString& name) {
            return [name](CBrindlecombeDlg& dialog, const QString&) {
                QAction* action = CommandNamed(dialog, name);
                QVERIFY2(action != nullptr, qPrintable(name));
                action->trigger();
            };
        };
        const auto savedWhole = [](CBrindlecombeDlg& dialog, const QString&) {
            QCOMPARE(FileBytes(dialog.Files->CurrentFile()), BigFileBytes());
        };
        // The file's breakpoint near the end makes the run stop once there.
        const auto ranWhole = [](int pauses) {
            return [pauses](CBrindlecombeDlg& dialog, const QString&) {
                QCOMPARE(RunToEnd(dialog), pauses);
                QVERIFY(Output(dialog).contains(u"lines %1"_s.arg(kLines)));
            };
        };
        const auto typedFirst = [](const QString& typed) {
            return [typed](CBrindlecombeDlg& dialog, const QString&) {
                QCOMPARE(dialog.ScriptText->toPlainText(), typed + BigFileText());
            };
        };
        const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            return [pressed, modifiers](CBrindlecombeDlg& dialog, const QString&) {
                QTest::keyClick(dialog.ScriptText, pressed, modifiers);
            };
        };
        const auto editedThenUndone = [](CBrindlecombeDlg& dialog, const QString&) {
            QVERIFY(dialog.ScriptText->toPlainText() != BigFileText());
            QVERIFY(dialog.ScriptText->toPlainText().endsWith(BigFileText()));
            dialog.ScriptText->undo();
            QCOMPARE(dialog.ScriptText->toPlainText(), BigFileText());
        };
        static const Actions_t actions{
            {u"Save"_s, {command(u"Save"_s), savedWhole}},
            {u"Save As"_s,
             {[command](CBrindlecombeDlg& dialog, const QString& folder) {
                  ChooseInNextFileDialog(folder + u"/copy.fm"_s);
                  command(u"Save As\u2026"_s)(dialog, folder);
              },
              [](CBrindlecombeDlg& dialog, const QString& folder) {
                  QCOMPARE(dialog.Files->CurrentFile(), folder + u"/copy.fm"_s);
                  QCOMPARE(FileBytes(folder + u"/copy.fm"_s), BigFileBytes());
              }}},
            {u"SaveAs call"_s,
             {[](CBrindlecombeDlg& dialog, const QString& folder) {
                  QVERIFY(dialog.Files->SaveAs(folder + u"/called.fm"_s));
              },
              [](CBrindlecombeDlg&, const QString& folder) {
                  QCOMPARE(FileBytes(folder + u"/called.fm"_s), BigFileBytes());
              }}},
            // The box's own menu items (Cut, Delete, Undo) edit without a key.
            {u"context menu"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  emit dialog.ScriptText->customContextMenuRequested(QPoint(4, 4));
              },
              [](CBrindlecombeDlg&, const QString&) {
                  QWidget* menu = QApplication::activePopupWidget();
                  QVERIFY(menu != nullptr);
                  menu->close();
              }}},
            {u"Run button"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) { QTest::mouseClick(dialog.RunButton, Qt::LeftButton); },
              ranWhole(1)}},
            {u"Step"_s, {command(u"Step to Next Statement"_s), ranWhole(2)}},
            {u"Select All, Run Selection"_s,
             {[command](CBrindlecombeDlg& dialog, const QString& folder) {
                  QTest::keyClick(dialog.ScriptText, Qt::Key_A, Qt::ControlModifier);
                  command(u"Run Selection"_s)(dialog, folder);
              },
              ranWhole(1)}},
            {u"Clean button"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) { QTest::mouseClick(dialog.CleanButton, Qt::LeftButton); },
              [](CBrindlecombeDlg& dialog, const QString&) {
                  QCOMPARE(dialog.ScriptText->toPlainText(), QString());
                  dialog.ScriptText->undo();
                  QCOMPARE(dialog.ScriptText->toPlainText(), BigFileText());
              }}},
            // Keys the box's filters take before the box does (indenting,
            // completion), typed or sent from a menu: each edit stays undoable.
            {u"Enter"_s, {key(Qt::Key_Return), editedThenUndone}},
            {u"Tab"_s, {key(Qt::Key_Tab), editedThenUndone}},
            {u"closing brace"_s, {key(Qt::Key_BraceRight), editedThenUndone}},
            {u"Indent Lines"_s, {command(u"Indent Lines"_s), editedThenUndone}},
            {u"Ctrl+Space"_s,
             {key(Qt::Key_Space, Qt::ControlModifier),
              [](CBrindlecombeDlg& dialog, const QString&) {
                  QCOMPARE(dialog.ScriptText->toPlainText(), BigFileText());
              }}},
            {u"key"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) { QTest::keyClick(dialog.ScriptText, 'q'); },
              typedFirst(u"q"_s)}},
            {u"Ctrl+End"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  QTest::keyClick(dialog.ScriptText, Qt::Key_End, Qt::ControlModifier);
              },
              [](CBrindlecombeDlg& dialog, const QString&) { QCOMPARE(dialog.ScriptText->CursorLine(), kLines + 1); }}},
            {u"input method"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  QInputMethodEvent commit;
                  commit.setCommitString(u"\u00e9"_s);
                  QApplication::sendEvent(dialog.ScriptText, &commit);
              },
              typedFirst(u"\u00e9"_s)}},
            {u"paste"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  QApplication::clipboard()->setText(u"pasted "_s);
                  dialog.ScriptText->paste();
              },
              typedFirst(u"pasted "_s)}},
            {u"text drop"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  QMimeData data;
                  data.setText(u"dropped "_s);
                  QWidget* target = dialog.ScriptText->viewport();
                  const QPoint at(2, 2);
                  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                  QApplication::sendEvent(target, &enter);
                  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                  QApplication::sendEvent(target, &drop);
              },
              typedFirst(u"dropped "_s)}},
            {u"breakpoint"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) { dialog.ScriptText->ToggleBreakpoint(kLines - 2); },
              [](CBrindlecombeDlg& dialog, const QString&) {
                  QCOMPARE(dialog.ScriptText->Breakpoints(), (std::set<int>{kLines - 2, kLines - 1}));
              }}},
            {u"find"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) {
                  QVERIFY(FindInBox(dialog.ScriptText, u"line %1"_s.arg(kLines - 3), true));
              },
              [](CBrindlecombeDlg& dialog, const QString&) { QCOMPARE(dialog.ScriptText->CursorLine(), kLines - 3); }}},
            {u"Go to Line"_s,
             {[](CBrindlecombeDlg& dialog, const QString&) { dialog.ScriptText->GoToLine(kLines); },
              [](CBrindlecombeDlg& dialog, const QString&) { QCOMPARE(dialog.ScriptText->CursorLine(), kLines); }}},
            // Leaving the file remembers its breakpoints, which lie past the first part.
            // An edit that no key makes can be undone, and only it.
            {u"Toggle Comment"_s,
             {command(u"Toggle Comment"_s),
              [](CBrindlecombeDlg& dialog, const QString&) {
                  QCOMPARE(dialog.ScriptText->document()->firstBlock().text(), u"// n = 0;"_s);
                  dialog.ScriptText->undo();
                  QCOMPARE(dialog.ScriptText->toPlainText(), BigFileText());
              }}},
            {u"Unnamed Script"_s,
             {command(u"Unnamed Script"_s),
              [](CBrindlecombeDlg& dialog, const QString& folder) {
                  QCOMPARE(dialog.Files->CurrentFile(), QString());
                  QCOMPARE(RememberedBreakpoints(folder + u"/big.fm"_s), QList<int>{kLines - 1});
              }}},
        };
        return actions;
    }

    QTemporaryDir files_;
    QString path_;
};

BRINDLECOMBE_TEST_MAIN(BigFileTest)
#include "big_file_test.moc"
