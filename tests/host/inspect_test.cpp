// Seeing inside a run, used as a user would: breakpoints clicked in the
// gutter, F10, F11 and F5 on a paused run, Stop, closing and Restart while
// paused, and the variables pane (F9) after runs.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QHelpEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include "dialog_driver.h"
#include "host_test_main.h"
#include "inspect/step_panel.h"
#include "inspect/variables_model.h"
#include "inspect/variables_table.h"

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

// Asks the variables pane for the tooltip of `row`'s value, as hovering
// does; the tooltip's text, empty when none shows.
QString HoverValue(const CBrindlecombeDlg& dialog, int row) {
    VariablesTable* view = dialog.Inspector->VariablesView;
    const QRect cell = view->visualRect(view->model()->index(row, VariablesModel::ValueColumn));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return u"(a tooltip stays)"_s;
    QApplication::sendEvent(view->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The script box's left and right edges and the inspector column's left, in the window.
int RightOf(const QWidget* widget, const QWidget* window) {
    return widget->mapTo(window, widget->rect().topRight()).x();
}
int LeftOf(const QWidget* widget, const QWidget* window) { return widget->mapTo(window, QPoint(0, 0)).x(); }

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
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reading: IF"_s),
                 qPrintable(dialog->Inspector->Steps->Summary()));
        QCOMPARE(PaneRows(*dialog), u"a=1"_s);
        // The then-branch is read without effect.
        Press(*dialog, Qt::Key_F10);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reading: ID \u201cb\u201d"_s),
                 qPrintable(dialog->Inspector->Steps->Summary()));
        QVERIFY(dialog->Inspector->Steps->Summary().contains(u"State: Skip"_s));
        QCOMPARE(MarkedToken(*dialog), u"b"_s);
        // F11: the next reduction is the literal 2's, still skipped.
        Press(*dialog, Qt::Key_F11);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reduced: NumberLiteral"_s),
                 qPrintable(dialog->Inspector->Steps->Summary()));
        Press(*dialog, Qt::Key_F11);
        QVERIFY(WaitForPause(*dialog));
        QVERIFY2(dialog->Inspector->Steps->Summary().contains(u"Reduced: Assignment"_s),
                 qPrintable(dialog->Inspector->Steps->Summary()));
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
            // The pane is at the right of the script box.
            QVERIFY(RightOf(dialog->ScriptText, dialog.get()) < LeftOf(dialog->Inspector, dialog.get()));
            QString script = u"long = \""_s + QString(300, u'x') + u"\";\nlines = \"one\r\ntwo\";\nn = 2.5;\n"_s;
            QVERIFY(RunScript(*dialog, script));
            const VariablesModel* model = dialog->Inspector->Variables;
            QCOMPARE(model->rowCount(), 3);
            QCOMPARE(model->index(0, VariablesModel::NameColumn).data().toString(), u"lines"_s);
            QCOMPARE(model->index(0, VariablesModel::TypeColumn).data().toString(), u"String"_s);
            QCOMPARE(model->index(0, VariablesModel::ValueColumn).data().toString(), u"one\u2026"_s);
            QCOMPARE(model->index(0, VariablesModel::ValueColumn).data(Qt::ToolTipRole).toString(),
                     u"<p style=\"white-space:pre\">one<br>two</p>"_s);
            const QString cut = model->index(1, VariablesModel::ValueColumn).data().toString();
            QCOMPARE(cut.size(), VariablesModel::kShownCharacters + 1);
            QVERIFY(cut.endsWith(u"\u2026"_s));
            QVERIFY(!HoverValue(*dialog, 1).isEmpty());
            QCOMPARE(model->index(2, VariablesModel::TypeColumn).data().toString(), u"Number"_s);
            QCOMPARE(model->index(2, VariablesModel::ValueColumn).data().toString(), u"2.5"_s);
            QCOMPARE(HoverValue(*dialog, 2), QString());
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

    // At the template's size the window grows by the column's width as F9
    // shows it, as far as the screen allows, and gives it back as F9 hides
    // it: the script box keeps its room. The column's width is remembered.
    void ShowingThePaneKeepsTheBoxesRoom() {
        int draggedWidth = 0;
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            const int windowWidth = dialog->width();
            const int scriptWidth = dialog->ScriptText->width();
            Press(*dialog, Qt::Key_F9);
            QTRY_VERIFY(dialog->Inspector->isVisible());
            const int column = dialog->Inspector->width();
            QVERIFY(column >= dialog->Inspector->fontMetrics().horizontalAdvance(u'x') * 30);
            const int grown = dialog->width() - windowWidth;
            const int handle = dialog->Splitter->handleWidth();
            QVERIFY2(grown > 0 && grown <= column + handle, qPrintable(QString::number(grown)));
            // What the screen could not give is all the box lost.
            QTRY_COMPARE(dialog->ScriptText->width(), scriptWidth - (column + handle - grown));
            const QRect screen = dialog->screen()->availableGeometry();
            if (screen.width() >= windowWidth + column + handle + 40) {
                QCOMPARE(dialog->ScriptText->width(), scriptWidth);
            }
            QVERIFY(RightOf(dialog->ScriptText, dialog.get()) < LeftOf(dialog->Inspector, dialog.get()));

            Press(*dialog, Qt::Key_F9);
            QTRY_VERIFY(!dialog->Inspector->isVisible());
            QCOMPARE(dialog->width(), windowWidth);
            QTRY_COMPARE(dialog->ScriptText->width(), scriptWidth);

            Press(*dialog, Qt::Key_F9);
            QTRY_VERIFY(dialog->Inspector->isVisible());
            const QList<int> sizes = dialog->Splitter->sizes();
            draggedWidth = column + 30;
            dialog->Splitter->setSizes({sizes[0] + sizes[1] - draggedWidth, draggedWidth});
            QCOMPARE(dialog->Inspector->width(), draggedWidth);
            dialog->close();
        }
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->Inspector->isVisible());
        QTRY_COMPARE(dialog->Inspector->width(), draggedWidth);
        QCOMPARE(dialog->ScriptText->width() + dialog->Splitter->handleWidth() + draggedWidth, dialog->width());
    }

    // A value's tooltip: each of its lines wrapped at a fixed width, on a
    // bounded number of rows from its first bytes, its size said when not
    // all is shown, markup shown as text, and no character cut in two.
    void ValueTooltips_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("sized");
        const int columns = VariablesModel::kTooltipColumns;
        QTest::newRow("line ends") << QByteArray("a\r\nb\nc\rd") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                   << false;
        QTest::newRow("wrapped") << QByteArray(columns * 2 + 5, 'x')
                                 << QStringList{QString(columns, u'x'), QString(columns, u'x'), u"xxxxx"_s} << false;
        const QString word = u"word "_s;  // 16 of them fill a row of 80
        QTest::newRow("wrapped at a space") << (word.repeated(15) + u"words "_s + word).toUtf8()
                                            << QStringList{word.repeated(15), u"words word "_s} << false;
        QTest::newRow("markup") << QByteArray("<b>&amp;</b>") << QStringList{u"&lt;b&gt;&amp;amp;&lt;/b&gt;"_s}
                                << false;
        QByteArray manyLines;
        for (int i = 0; i < VariablesModel::kTooltipRows + 5; ++i) manyLines += "row\n";
        QTest::newRow("more rows than shown")
            << manyLines << QStringList(VariablesModel::kTooltipRows, u"row"_s) << true;
        // Two-byte characters across the byte bound: the bound steps back to a whole one.
        const QByteArray accents = QString(int(VariablesModel::kTooltipBytes), u'\u00e9').toUtf8();
        QStringList accentRows;
        for (int i = 0; i < int(VariablesModel::kTooltipBytes) / 2; i += columns) {
            accentRows << QString(std::min(columns, int(VariablesModel::kTooltipBytes) / 2 - i), u'\u00e9');
        }
        QTest::newRow("bytes bound") << accents << accentRows << true;
    }

    void ValueTooltips() {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, rows);
        QFETCH(bool, sized);
        QString tip = VariablesModel::TooltipValue(value.toStdString());
        const QString size = u"<p>\u2026 (%1 bytes in all)</p>"_s.arg(value.size());
        QCOMPARE(tip.endsWith(size), sized);
        if (sized) tip.chop(size.size());
        QCOMPARE(tip, u"<p style=\"white-space:pre\">"_s + rows.join(u"<br>"_s) + u"</p>"_s);
    }

    // Hovering a value the cell cuts, by its length or by the column's
    // width, shows it whole in a tooltip that fits the screen; Ctrl+C and
    // the context menu's Copy Value copy the selected rows' whole values.
    void CutValuesShowTooltipsAndCopy() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        Press(*dialog, Qt::Key_F9);
        const QString medium = u"a value of sixty characters, which the column cannot hold.."_s;
        QVERIFY(RunScript(*dialog, u"a = 2.5;\nb = \"%1\";\nc = \"%2\";\n"_s.arg(medium, QString(200000, u'z'))));
        VariablesTable* view = dialog->Inspector->VariablesView;
        QCOMPARE(dialog->Inspector->Variables->rowCount(), 3);
        QCOMPARE(HoverValue(*dialog, 0), QString());
        // The value column cuts rather than push the pane into scrolling sideways.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(view->columnWidth(VariablesModel::ValueColumn) < view->fontMetrics().horizontalAdvance(medium));
        QCOMPARE(HoverValue(*dialog, 1), u"<p style=\"white-space:pre\">"_s + medium + u"</p>"_s);
        QVERIFY(HoverValue(*dialog, 2).endsWith(u"(200000 bytes in all)</p>"_s));
        QWidget* tip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"qtooltip_label"_s && widget->isVisible()) tip = widget;
        }
        QVERIFY(tip != nullptr);
        const QRect screen = tip->screen()->availableGeometry();
        QVERIFY2(
            tip->width() <= screen.width() && tip->height() <= screen.height(),
            qPrintable(
                u"%1x%2 on %3x%4"_s.arg(tip->width()).arg(tip->height()).arg(screen.width()).arg(screen.height())));
        QToolTip::hideText();

        // A window-wide Ctrl+C, as an Edit menu's Copy has, does not take the key from the pane.
        auto* windowCopy = new QAction(dialog.get());
        windowCopy->setShortcut(QKeySequence::Copy);
        windowCopy->setShortcutContext(Qt::WindowShortcut);
        dialog->addAction(windowCopy);
        QSignalSpy windowCopied(windowCopy, &QAction::triggered);
        view->setFocus();
        view->selectRow(1);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(windowCopied.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), medium);
        view->selectionModel()->select(view->model()->index(2, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QAction* copy = nullptr;
        for (QAction* action : view->actions()) {
            if (action->text() == u"Copy Value"_s) copy = action;
        }
        QVERIFY(copy != nullptr);
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString(200000, u'z'));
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
        const QModelIndex last = dialog->Inspector->VariablesView->indexAt(
            QPoint(5, dialog->Inspector->VariablesView->viewport()->height() - 5));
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
        seen.script =
            "o = 0; while (o < 2) { o = o + 1; i = 0; while (i < 3) { i = i + 1; mark = 1; } "
            "while (1) { mark = 2; break; } mark = 3; }";
        auto observe = [](void* context, const fennimarch::Step& step) {
            auto* seen = static_cast<Seen*>(context);
            seen->passes.Step(step);
            if (step.kind == fennimarch::Step::Kind::TokenRead &&
                seen->script.compare(step.start, step.length, "mark") == 0) {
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
