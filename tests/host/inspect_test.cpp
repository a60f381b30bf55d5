// Seeing inside a run, used as a user would: breakpoints clicked in the
// gutter, F10, F11 and F5 on a paused run, Stop, closing and Restart while
// paused, and the variables pane (F9) after runs.
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include "dialog_driver.h"
#include "host_test_main.h"
#include "inspect/step_panel.h"
#include "inspect/variables_model.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

// Clicks the gutter beside `line` (1-based), as a user sets a breakpoint.
void ClickGutter(CBrindlecombeDlg& dialog, int line) {
    CodeEditor* box = dialog.ScriptText;
    QWidget* gutter = box->findChild<QWidget*>(u"LineNumberGutter"_s);
    QVERIFY(gutter != nullptr);
    const QTextBlock block = box->document()->findBlockByNumber(line - 1);
    const int y = box->cursorRect(QTextCursor(block)).center().y();
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, y));
}

bool WaitForPause(CBrindlecombeDlg& dialog) {
    if (dialog.IsPaused() && dialog.Inspector->Steps->isVisible()) return true;
    QSignalSpy paused(&dialog, &CBrindlecombeDlg::RunPaused);
    return paused.wait(kWaitMs);
}

void Press(CBrindlecombeDlg& dialog, Qt::Key key) { QTest::keyClick(&dialog, key); }

// The variables pane's rows as "name=value" joined by spaces.
QString PaneRows(const CBrindlecombeDlg& dialog) {
    QStringList rows;
    const VariablesModel* model = dialog.Inspector->Variables;
    for (int row = 0; row < model->rowCount(); ++row) {
        rows << model->index(row, VariablesModel::NameColumn).data().toString() + u"="_s +
                    model->index(row, VariablesModel::ValueColumn).data().toString();
    }
    return rows.join(u' ');
}

// The script box's text under the mark of the token being read.
QString MarkedToken(const CBrindlecombeDlg& dialog) {
    for (const QTextEdit::ExtraSelection& selection : dialog.ScriptText->extraSelections()) {
        if (selection.cursor.hasSelection()) return selection.cursor.selectedText();
    }
    return {};
}

const QString kLoopScript = u"i = 0;\nwhile (i < 3) {\n  i = i + 1;\n}\nprint(i);\n"_s;

}  // namespace

class InspectTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fennimarch::ResetEngine()); }

    void BreakpointInALoopPausesOnEveryPass() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(kLoopScript);
        ClickGutter(*dialog, 3);
        QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{3});
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        // Three passes run the body; the fourth, whose condition is false,
        // reads it without effect.
        for (int pass = 1; pass <= 4; ++pass) {
            QVERIFY2(WaitForPause(*dialog), qPrintable(u"pass %1"_s.arg(pass)));
            const QString summary = dialog->Inspector->Steps->Summary();
            QVERIFY2(summary.contains(u"Paused at line 3"_s), qPrintable(summary));
            QVERIFY2(summary.contains(u"Loop pass: %1"_s.arg(pass)), qPrintable(summary));
            QVERIFY2(summary.contains(u"Reading: ID \u201ci\u201d"_s), qPrintable(summary));
            QVERIFY2(summary.contains(pass < 4 ? u"State: Run"_s : u"State: Skip"_s), qPrintable(summary));
            QCOMPARE(MarkedToken(*dialog), u"i"_s);
            // The variables as they are at the pause.
            QCOMPARE(PaneRows(*dialog), u"i=%1"_s.arg(qMin(pass - 1, 3)));
            QVERIFY(ended.isEmpty());
            Press(*dialog, Qt::Key_F5);
        }
        QVERIFY(ended.wait(kWaitMs));
        QCOMPARE(Output(*dialog), u"<NUM>3\n<Fennimarch>End\n"_s);
        QCOMPARE(PaneRows(*dialog), u"i=3"_s);
        QVERIFY(!dialog->Inspector->Steps->isVisible());
        QCOMPARE(MarkedToken(*dialog), QString());
        // The breakpoint keeps to its line's text when a line is inserted above.
        QTextCursor top(dialog->ScriptText->document());
        top.insertText(u"// note\n"_s);
        QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{4});
        top.movePosition(QTextCursor::Start);
        top.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        top.removeSelectedText();
        QCOMPARE(dialog->ScriptText->Breakpoints(), std::set<int>{3});
        // A second click takes the breakpoint away: the next run does not pause.
        ClickGutter(*dialog, 3);
        QVERIFY(dialog->ScriptText->Breakpoints().empty());
        QVERIFY(PressRunAndWait(*dialog));
    }

    void StepKeysWalkStatementsAndReductions() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(u"a = 1;\nif (0) b = 2;\nc = a + 1;\n"_s);
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        // F10 with no run starts one paused at its first statement.
        Press(*dialog, Qt::Key_F10);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"Reading: ID \u201ca\u201d"_s));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"State: Run"_s));
        Press(*dialog, Qt::Key_F10);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reading: IF"_s), qPrintable(dialog->Inspector->Steps->Summary()));
        QCOMPARE(PaneRows(*dialog), u"a=1"_s);
        // The then-branch is read without effect.
        Press(*dialog, Qt::Key_F10);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reading: ID \u201cb\u201d"_s), qPrintable(dialog->Inspector->Steps->Summary()));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"State: Skip"_s));
        QCOMPARE(MarkedToken(*dialog), u"b"_s);
        // F11: the next reduction is the literal 2's, still skipped.
        Press(*dialog, Qt::Key_F11);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reduced: NumberLiteral"_s), qPrintable(dialog->Inspector->Steps->Summary()));
        Press(*dialog, Qt::Key_F11);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reduced: Assignment"_s), qPrintable(dialog->Inspector->Steps->Summary()));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"State: Skip"_s));
        QVERIFY(ended.isEmpty());
        // F5 with no breakpoint runs to the end.
        Press(*dialog, Qt::Key_F5);
        QVERIFY(ended.wait(kWaitMs));
        QCOMPARE(PaneRows(*dialog), u"a=1 c=2"_s);
        QCOMPARE(Output(*dialog), u"<Fennimarch>End\n"_s);
    }

    void StopWhilePausedEndsTheRun() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(u"n = 0;\nwhile (1) {\n  n = n + 1;\n}\n"_s);
        ClickGutter(*dialog, 3);
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(WaitForPause(*dialog));
        QCOMPARE(dialog->RunButton->text(), u"Stop"_s);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(ended.wait(kWaitMs));
        QVERIFY2(Output(*dialog).endsWith(u"run stopped\n"_s), qPrintable(Output(*dialog)));
        QCOMPARE(dialog->RunButton->text(), u"Run"_s);
        QVERIFY(!dialog->IsPaused());
    }

    void ClosingWhilePausedClosesOnceTheRunHasEnded() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(kLoopScript);
        ClickGutter(*dialog, 3);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(WaitForPause(*dialog));
        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWaitMs);
        QVERIFY(!dialog->IsRunning());
    }

    void DestroyingWhilePausedDoesNotHang() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->ScriptText->setPlainText(kLoopScript);
        Press(*dialog, Qt::Key_F11);
        QVERIFY(WaitForPause(*dialog));
        dialog.reset();  // returns once the run has been stopped
    }

    void RestartWhilePausedStopsThenResets() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QVERIFY(RunScript(*dialog, u"kept = 5;"_s));
        dialog->ScriptText->setPlainText(kLoopScript);
        ClickGutter(*dialog, 3);
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(WaitForPause(*dialog));
        QCOMPARE(PaneRows(*dialog), u"i=0 kept=5"_s);
        dialog->Restart();
        QVERIFY(ended.wait(kWaitMs));
        QCOMPARE(PaneRows(*dialog), QString());
        std::vector<fennimarch::NamedVariable> variables;
        QVERIFY(fennimarch::ListVariables(variables));
        QVERIFY(variables.empty());
    }

    void OutputIsTheSameObservedOrNot() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        const QString script =
            u"s = \"\"; k = 0;\nwhile (k < 30) { k = k + 1; if (k == 4) continue; s = s + k; }\nprint(s); print(q);\n"
            u"// never reached\n"_s;
        QVERIFY(RunScript(*dialog, script));
        const QString plain = Output(*dialog);
        dialog->OnClean();
        fennimarch::ResetEngine();
        dialog->ScriptText->setPlainText(script);
        ClickGutter(*dialog, 4);  // observed, never paused
        QVERIFY(PressRunAndWait(*dialog));
        QCOMPARE(Output(*dialog), plain);
    }

    void VariablesPaneShowsTogglesAndRemembers() {
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            QVERIFY(!dialog->Inspector->VariablesView->isVisible());
            Press(*dialog, Qt::Key_F9);
            QVERIFY(dialog->Inspector->VariablesView->isVisible());
            // The script box gave the pane room at the right.
            QVERIFY(dialog->ScriptText->geometry().right() < dialog->Inspector->geometry().left());
            QString script = u"long = \""_s + QString(300, u'x') + u"\";\nlines = \"one\r\ntwo\";\nn = 2.5;\n"_s;
            QVERIFY(RunScript(*dialog, script));
            const VariablesModel* model = dialog->Inspector->Variables;
            QCOMPARE(model->rowCount(), 3);
            QCOMPARE(model->index(0, VariablesModel::NameColumn).data().toString(), u"lines"_s);
            QCOMPARE(model->index(0, VariablesModel::TypeColumn).data().toString(), u"String"_s);
            QCOMPARE(model->index(0, VariablesModel::ValueColumn).data().toString(), u"one\u2026"_s);
            QCOMPARE(model->index(0, VariablesModel::ValueColumn).data(Qt::ToolTipRole).toString(), u"one\r\ntwo"_s);
            const QString cut = model->index(1, VariablesModel::ValueColumn).data().toString();
            QCOMPARE(cut.size(), VariablesModel::kShownCharacters + 1);
            QVERIFY(cut.endsWith(u"\u2026"_s));
            QCOMPARE(model->index(1, VariablesModel::ValueColumn).data(Qt::ToolTipRole).toString(), QString(300, u'x'));
            QCOMPARE(model->index(2, VariablesModel::TypeColumn).data().toString(), u"Number"_s);
            QCOMPARE(model->index(2, VariablesModel::ValueColumn).data().toString(), u"2.5"_s);
            QVERIFY(!model->index(2, VariablesModel::ValueColumn).data(Qt::ToolTipRole).isValid());
            dialog->close();
        }
        {
            // Shown again in the next session, then hidden with F9.
            auto dialog = ShowDialog(false);
            QVERIFY(dialog);
            QVERIFY(dialog->Inspector->VariablesView->isVisible());
            QCOMPARE(dialog->Inspector->Variables->rowCount(), 3);  // the engine's variables live on
            Press(*dialog, Qt::Key_F9);
            QVERIFY(!dialog->Inspector->VariablesView->isVisible());
            dialog->close();
        }
    }

    void TensOfThousandsOfVariables() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        Press(*dialog, Qt::Key_F9);
        QString script;
        for (int i = 0; i < 30000; ++i) script += u"v%1 = \"value %1\";\n"_s.arg(i);
        QVERIFY(RunScript(*dialog, script, 60000));
        QCOMPARE(dialog->Inspector->Variables->rowCount(), 30000);
        // Only the rows in view are asked for; scrolling to the end answers.
        dialog->Inspector->VariablesView->scrollToBottom();
        QTest::qWait(50);
        const QModelIndex last = dialog->Inspector->VariablesView->indexAt(QPoint(5, dialog->Inspector->VariablesView->viewport()->height() - 5));
        QVERIFY(last.isValid());
        QVERIFY(last.row() > 29000);
    }

    void LoopPassesCountEachLoopsOwnPasses() {
        // Nested loops: the inner loop's count starts again on every pass of
        // the outer one; a loop left by break counts no further pass.
        struct Seen {
            std::string script;
            LoopPasses passes;
            QStringList atMarks;  // the pass count at every read of "mark"
        } seen;
        seen.script = "o = 0; while (o < 2) { o = o + 1; i = 0; while (i < 3) { i = i + 1; mark = 1; } "
                      "while (1) { mark = 2; break; } mark = 3; }";
        auto observe = [](void* context, const fennimarch::Step& step) {
            auto* seen = static_cast<Seen*>(context);
            seen->passes.Step(step);
            if (step.kind == fennimarch::Step::Kind::TokenRead && seen->script.compare(step.start, step.length, "mark") == 0) {
                seen->atMarks << QString::number(seen->passes.Current());
            }
        };
        QVERIFY(fennimarch::SetStepObserver(observe, &seen));
        fennimarch::RunScript(seen.script);
        QVERIFY(fennimarch::SetStepObserver(nullptr, nullptr));
        // Each outer pass: the inner loop's three passes and the one that
        // reads its body without effect, the break loop's one pass, then the
        // outer pass itself; the third outer pass is read in Skip.
        QCOMPARE(seen.atMarks.join(u' '), u"1 2 3 4 1 1 1 2 3 4 1 2 1 1 3"_s);
    }

    void ScreenshotOfAPausedRun() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        dialog->resize(1100, 640);
        if (!dialog->Inspector->VariablesShown()) Press(*dialog, Qt::Key_F9);
        dialog->ScriptText->setPlainText(
            u"name = \"Fennimarch\";\ntotal = 0;\ni = 0;\nwhile (i < 5) {\n  i = i + 1;\n  if (i == 3) continue;\n"
            u"  else total = total + i;\n  print(name + \" \" + total);\n}\n"_s);
        ClickGutter(*dialog, 7);
        QSignalSpy ended(dialog.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(WaitForPause(*dialog));  // pass 1
        Press(*dialog, Qt::Key_F5);
        QVERIFY(WaitForPause(*dialog));  // pass 2
        Press(*dialog, Qt::Key_F5);
        QVERIFY(WaitForPause(*dialog));  // pass 3: the else-branch read without effect
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"State: Continue"_s));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"Loop pass: 3"_s));
        QTest::qWait(100);
        QVERIFY(dialog->grab().save(QStringLiteral(BRINDLECOMBE_INSPECT_SCREENSHOT)));
        QTest::mouseClick(dialog->RunButton, Qt::LeftButton);
        QVERIFY(ended.wait(kWaitMs));
    }
};

BRINDLECOMBE_TEST_MAIN(InspectTest)
#include "inspect_test.moc"
