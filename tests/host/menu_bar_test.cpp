// The menu bar and the keys, used as a user would: every command of the
// list in its menu with its keys and a mnemonic, the commands following a
// run, the F1 overlay, the focus and Ctrl+Tab, and Run Selection's places.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>

#include "dialog_fixture.h"
#include "host_test_main.h"
#include "inspect/inspector_column.h"
#include "inspect/variables_table.h"
#include "run/run_span.h"
#include "inspect/step_panel.h"
#include "window/menu_bar.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

// The menus of the bar as a user opens them: title to the items' texts.
std::map<QString, QList<QAction*>> OpenedMenus(const CBrindlecombeDlg& dialog) {
    std::map<QString, QList<QAction*>> menus;
    for (QAction* title : dialog.MenuBar()->actions()) {
        QMenu* menu = title->menu();
        emit menu->aboutToShow();
        menus[title->text()] = menu->actions();
    }
    return menus;
}

// The letter after the "&" of `text`, lower case; none without one.
QChar Mnemonic(const QString& text) {
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

// Selects from line `fromLine`, column `fromColumn` to `toLine`, `toColumn` (all 1-based).
void Select(CodeEditor* box, int fromLine, int fromColumn, int toLine, int toColumn) {
    QTextDocument* document = box->document();
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(fromLine - 1).position() + fromColumn - 1);
    cursor.setPosition(document->findBlockByNumber(toLine - 1).position() + toColumn - 1, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

bool RunSelectionAndWait(CBrindlecombeDlg& dialog) {
    QSignalSpy ended(&dialog, &CBrindlecombeDlg::RunEnded);
    QTest::keyClick(dialog.ScriptText, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    return ended.wait(kWaitMs);
}

}  // namespace

class MenuBarTest : public DialogFixture {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(fennimarch::ResetEngine());
        DialogFixture::init();
    }

    // Every command of the list is in the one menu it names, with its keys;
    // titles and items have mnemonics, none twice in a menu; no key has two
    // commands (it would do neither).
    void menuBarHoldsEveryCommandWithItsKeys() {
        const std::map<QString, QList<QAction*>> menus = OpenedMenus(*dialog_);
        QStringList titles;
        for (const auto& [title, items] : menus) titles << title;
        QCOMPARE(titles.size(), 5);
        QString titleLetters;
        for (const QString& title : titles) titleLetters += Mnemonic(title);
        QCOMPARE(QSet<QChar>(titleLetters.begin(), titleLetters.end()).size(), 5);

        QList<QAction*> inMenus;
        for (const auto& [title, items] : menus) {
            QSet<QChar> letters;
            for (QAction* item : items) {
                if (item->isSeparator()) continue;
                inMenus << item;
                const QChar letter = Mnemonic(item->text());
                QVERIFY2(!letter.isNull(), qPrintable(item->text()));
                QVERIFY2(!letters.contains(letter), qPrintable(title + u": "_s + item->text()));
                letters << letter;
            }
        }
        for (QAction* command : dialog_->Commands()) {
            QVERIFY2(command->isSeparator() || inMenus.count(command) == 1, qPrintable(command->text()));
        }

        struct Expected {
            QString menu;
            QString command;
            QKeySequence key;
        };
        const Expected expected[] = {
            {u"&File"_s, u"Open\u2026"_s, QKeySequence(Qt::CTRL | Qt::Key_O)},
            {u"&File"_s, u"Save As\u2026"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {u"&File"_s, u"Quit"_s, QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {u"&Edit"_s, u"Undo"_s, QKeySequence(Qt::CTRL | Qt::Key_Z)},
            {u"&Edit"_s, u"Find Next"_s, QKeySequence(Qt::Key_F3)},
            {u"&Edit"_s, u"Go to Line\u2026"_s, QKeySequence(Qt::CTRL | Qt::Key_G)},
            {u"&Edit"_s, u"Complete Word"_s, QKeySequence(Qt::CTRL | Qt::Key_Space)},
            {u"&Edit"_s, u"Clean"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
            {u"&Run"_s, u"Run"_s, QKeySequence(Qt::CTRL | Qt::Key_Return)},
            {u"&Run"_s, u"Run Selection"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return)},
            {u"&Run"_s, u"Step to Next Statement"_s, QKeySequence(Qt::Key_F10)},
            {u"&Run"_s, u"Restart Engine"_s, QKeySequence(Qt::CTRL | Qt::Key_F6)},
            {u"&View"_s, u"Menu Bar"_s, QKeySequence(Qt::CTRL | Qt::Key_M)},
            {u"&View"_s, u"Variables"_s, QKeySequence(Qt::Key_F9)},
            {u"&View"_s, u"Previous Control"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
            {u"&Help"_s, u"Keys"_s, QKeySequence(Qt::Key_F1)},
        };
        for (const Expected& row : expected) {
            const QList<QAction*>& items = menus.at(row.menu);
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](const QAction* item) { return CommandText(item) == row.command; });
            QVERIFY2(found != items.end(), qPrintable(row.menu + u" lacks "_s + row.command));
            QVERIFY2((*found)->shortcuts().contains(row.key), qPrintable(row.command + u": "_s + ShortcutText(*found)));
        }

        std::map<QKeySequence, QString> holders;
        for (const QAction* command : dialog_->Commands()) {
            for (const QKeySequence& key : command->shortcuts()) {
                const auto [held, added] = holders.emplace(key, command->text());
                QVERIFY2(added, qPrintable(key.toString() + u" for "_s + held->second + u" and "_s + command->text()));
            }
        }
        // The Run button tells its key; Clean has one.
        QCOMPARE(dialog_->RunButton->toolTip(), u"Run the script (Ctrl+Return)"_s);
        QVERIFY(dialog_->CleanButton->toolTip().contains(u"Ctrl+Shift+Del"_s));
    }

    // A key given to a later command keeps to the command whose first key it
    // is; one that is first (or not first) for both stays with the earlier.
    void keyClashesAreSettled_data() {
        QTest::addColumn<QList<QKeySequence>>("first");
        QTest::addColumn<QList<QKeySequence>>("second");
        QTest::addColumn<QList<QKeySequence>>("firstKeeps");
        QTest::addColumn<QList<QKeySequence>>("secondKeeps");
        const QKeySequence f3(Qt::Key_F3), g(Qt::CTRL | Qt::Key_G), h(Qt::CTRL | Qt::Key_H);
        QTest::newRow("a standard extra key yields") << QList{f3, g} << QList{g} << QList{f3} << QList{g};
        QTest::newRow("the other way round") << QList{g} << QList{f3, g} << QList{g} << QList{f3};
        QTest::newRow("first for both") << QList{g} << QList{g, h} << QList{g} << QList{h};
        QTest::newRow("no clash") << QList{f3} << QList{g} << QList{f3} << QList{g};
    }

    void keyClashesAreSettled() {
        QFETCH(QList<QKeySequence>, first);
        QFETCH(QList<QKeySequence>, second);
        QAction a, b;
        a.setShortcuts(first);
        b.setShortcuts(second);
        SettleKeyClashes({&a, &b});
        QTEST(a.shortcuts(), "firstKeeps");
        QTEST(b.shortcuts(), "secondKeeps");
    }

    // Run reads Stop during a run, Restart is disabled while one runs,
    // Save Output As needs output, Next Error an error line, Run Selection
    // a selection.
    void commandsFollowTheDialogsState() {
        QAction* run = CommandNamed(*dialog_, u"Run"_s);
        QAction* restart = CommandNamed(*dialog_, u"Restart Engine"_s);
        QAction* saveOutput = CommandNamed(*dialog_, u"Save Output As\u2026"_s);
        QAction* selection = CommandNamed(*dialog_, u"Run Selection"_s);
        QAction* undo = CommandNamed(*dialog_, u"Undo"_s);
        QAction* menuBar = CommandNamed(*dialog_, u"Menu Bar"_s);
        QAction* nextError = CommandNamed(*dialog_, u"Next Error"_s);
        QVERIFY(run && restart && saveOutput && selection && undo && menuBar && nextError);
        QVERIFY(!nextError->isEnabled());
        QVERIFY(restart->isEnabled());
        QVERIFY(!saveOutput->isEnabled());
        QVERIFY(!selection->isEnabled());
        QVERIFY(!undo->isEnabled());
        QVERIFY(menuBar->isChecked());

        dialog_->ScriptText->setPlainText(u"i = 0; while (1) { i = i + 1; }"_s);
        QTest::mouseClick(dialog_->RunButton, Qt::LeftButton);
        QTRY_VERIFY(dialog_->IsRunning());
        QCOMPARE(CommandText(run), u"Stop"_s);
        QCOMPARE(dialog_->RunButton->toolTip(), u"Stop the run (Ctrl+Return)"_s);
        QVERIFY(!restart->isEnabled());
        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        run->trigger();
        QVERIFY(ended.wait(kWaitMs));
        QCOMPARE(CommandText(run), u"Run"_s);
        QVERIFY(restart->isEnabled());
        QVERIFY(saveOutput->isEnabled());
        QVERIFY(nextError->isEnabled());  // the stop's error line
        QTest::keyClicks(dialog_->ScriptText, u"x"_s);
        QVERIFY(undo->isEnabled());

        dialog_->ScriptText->selectAll();
        QVERIFY(selection->isEnabled());
        CommandNamed(*dialog_, u"Clear Output"_s)->trigger();
        QVERIFY(!saveOutput->isEnabled());
        QVERIFY(!nextError->isEnabled());
        QVERIFY(RunScript(*dialog_, u"print(1);"_s));
        QVERIFY(!nextError->isEnabled());
        QVERIFY(RunScript(*dialog_, u"print(nothing);"_s));
        QVERIFY(nextError->isEnabled());

        QTest::keyClick(dialog_.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!menuBar->isChecked());
        QVERIFY(dialog_->MenuBar()->isHidden());
        // Its keys still work with the bar hidden.
        QTest::keyClick(dialog_.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(menuBar->isChecked());

        // Clean's key works from inside the script box.
        QVERIFY(RunScript(*dialog_, u"print(1);"_s));
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString());
        QCOMPARE(Output(*dialog_), QString());
    }

    // F1 lists every command of the list, under its menu, with its keys.
    void keysOverlayListsEveryCommand() {
        QTest::keyClick(dialog_->ScriptText, Qt::Key_F1);
        auto* overlay = dialog_->findChild<ShortcutOverlay*>();
        QVERIFY(overlay->isVisible());
        const QString text = overlay->Text();
        for (const QAction* command : dialog_->Commands()) {
            if (command->isSeparator()) continue;
            QVERIFY2(text.contains(CommandText(command).toHtmlEscaped()), qPrintable(command->text()));
            const QString key = command->shortcut().toString(QKeySequence::NativeText);
            QVERIFY2(text.contains(key.toHtmlEscaped()), qPrintable(key));
        }
        for (const QString& wanted : {u"Undo"_s, u"Redo"_s, u"Ctrl+Shift+Tab"_s, u"Run Selection"_s, u"Edit"_s}) {
            QVERIFY2(text.contains(wanted), qPrintable(wanted));
        }
        QTest::keyClick(overlay, Qt::Key_Space);
        QVERIFY(!overlay->isVisible());
        QVERIFY(dialog_->ScriptText->hasFocus());
    }

    // Tab goes script, output, Run, Clean (then the variables pane, when
    // shown) and round; Ctrl+Tab and Ctrl+Shift+Tab move on from either
    // box; the focused control has the focus frame over it, in any window.
    void focusMovesInOrderAndShowsItsFrame() {
        QWidget* frame = dialog_->findChild<QWidget*>(u"FocusFrame"_s);
        QVERIFY(frame != nullptr);
        // (Tab in the script box indents.)
        dialog_->OutputText->setFocus();
        for (QWidget* expected :
             {static_cast<QWidget*>(dialog_->RunButton), static_cast<QWidget*>(dialog_->CleanButton),
              static_cast<QWidget*>(dialog_->ScriptText)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
            QVERIFY(frame->isVisible());
            QCOMPARE(frame->geometry(), QRect(expected->mapTo(dialog_.get(), QPoint()), expected->size()));
        }
        dialog_->OutputText->setFocus();
        QTest::keyClick(dialog_->OutputText, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->RunButton);
        dialog_->OutputText->setFocus();
        QTest::keyClick(dialog_->OutputText, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->ScriptText);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->OutputText);

        QTest::keyClick(dialog_.get(), Qt::Key_F9);
        dialog_->CleanButton->setFocus();
        QTest::keyClick(dialog_->CleanButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog_->Inspector->VariablesView);
        QTest::keyClick(dialog_.get(), Qt::Key_F9);

        // Other windows of the program have it too.
        QMessageBox box(QMessageBox::Question, u"Brindlecombe"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.button(QMessageBox::No)->setFocus();
        QWidget* boxFrame = box.findChild<QWidget*>(u"FocusFrame"_s);
        QVERIFY(boxFrame != nullptr && boxFrame->isVisible());
        QCOMPARE(boxFrame->geometry(),
                 QRect(box.button(QMessageBox::No)->mapTo(&box, QPoint()), box.button(QMessageBox::No)->size()));
    }

    // A selection becomes its whole lines: from either end, within one
    // line, up to (not into) a line it ends at the start of, and the last
    // line without a line break.
    void selectionExtendsToWholeLines_data() {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("lineCount");
        // "ab\ncd\nef": lines start at 0, 3 and 6.
        QTest::newRow("inside one line") << 4 << 5 << u"cd"_s << 2 << 1;
        QTest::newRow("across three, backwards") << 7 << 1 << u"ab\u2029cd\u2029ef"_s << 1 << 3;
        QTest::newRow("ends at a line's start") << 0 << 3 << u"ab"_s << 1 << 1;
        QTest::newRow("the last line") << 6 << 8 << u"ef"_s << 3 << 1;
    }

    void selectionExtendsToWholeLines() {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QTextDocument document(u"ab\ncd\nef"_s);
        QTextCursor cursor(&document);
        QCOMPARE(SelectedLines(cursor).has_value(), false);
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        const std::optional<RunText> run = SelectedLines(cursor);
        QVERIFY(run.has_value());
        QTEST(run->text, "text");
        QTEST(run->lines.firstLine, "firstLine");
        QTEST(int(run->lines.starts.size()), "lineCount");
        QCOMPARE(run->lines.end, run->lines.starts.front() + int(run->text.size()));
    }

    // The selected lines run as one run; the engine counts from their first
    // line, the marks and jumps show the box's lines.
    void runSelectionPointsAtTheBoxsLines() {
        dialog_->ScriptText->setPlainText(u"a = 1;\nprint(\"one\");\nb = 2;\nprint(u);\nprint(\"five\");\n"_s);
        // From inside line 3 to the start of line 5: lines 3 and 4.
        Select(dialog_->ScriptText, 3, 3, 5, 1);
        QVERIFY(RunSelectionAndWait(*dialog_));
        QCOMPARE(Output(*dialog_), u"<Error Line2:\")\">use undefined varible\n<NUM>0\n<Fennimarch>End\n"_s);
        QCOMPARE(dialog_->ScriptText->ErrorLine(), 4);
        dialog_->ScriptText->GoToLine(1);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_F4);
        QCOMPARE(dialog_->ScriptText->CursorLine(), 4);
        QCOMPARE(dialog_->ScriptText->CursorColumn(), 8);

        // A syntax error names the box's line; the engine's text is its own.
        dialog_->ScriptText->setPlainText(u"x = 1;\ny = 2;\nz = ;\n"_s);
        CommandNamed(*dialog_, u"Clear Output"_s)->trigger();
        Select(dialog_->ScriptText, 2, 1, 3, 4);
        QVERIFY(RunSelectionAndWait(*dialog_));
        QVERIFY2(Output(*dialog_).startsWith(u"<Error Line2:"_s), qPrintable(Output(*dialog_)));
        QCOMPARE(dialog_->ScriptText->ErrorLine(), 3);
        QVERIFY2(dialog_->Status->Message().startsWith(u"Syntax error at line 3"_s),
                 qPrintable(dialog_->Status->Message()));

        // A breakpoint in the selection pauses there; one outside it does not.
        dialog_->ScriptText->setPlainText(u"p = 1;\nq = 2;\nr = 3;\ns = 4;\n"_s);
        dialog_->ScriptText->SetBreakpoints({1, 3});
        Select(dialog_->ScriptText, 2, 1, 3, 2);
        QSignalSpy paused(dialog_.get(), &CBrindlecombeDlg::RunPaused);
        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(paused.wait(kWaitMs));
        QVERIFY2(dialog_->Inspector->Steps->Summary().contains(u"Paused at line 3"_s),
                 qPrintable(dialog_->Inspector->Steps->Summary()));
        QTest::keyClick(dialog_.get(), Qt::Key_F5);
        QVERIFY(ended.wait(kWaitMs));
        QCOMPARE(paused.size(), 1);

        // Without a selection it is refused.
        dialog_->ScriptText->moveCursor(QTextCursor::End);
        QVERIFY(!CommandNamed(*dialog_, u"Run Selection"_s)->isEnabled());
        dialog_->RunSelection();
        QVERIFY(!dialog_->IsRunning());
        QVERIFY(dialog_->Status->Message().contains(u"no text is selected"_s));
    }
};

BRINDLECOMBE_TEST_MAIN(MenuBarTest)
#include "menu_bar_test.moc"
