/*
 * Fills the command list with the commands of the File, Edit, Run, View and Help menus, most with
 * a text, keys and a function that calls into the targets. Those functions hold their own copy of
 * the targets, so the caller's may go, but the objects it points to must outlive the commands.
 * Follow hands the list a function that sets a command's enabled state, check mark or text from
 * the present state, and signals of the script box call CommandList::Update when undo, redo or the
 * selection changes.
 */
#include "window/workbench_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "editor/code_editor.h"
#include "editor/find_bar.h"
#include "editor/line_comments.h"
#include "files/file_session.h"
#include "inspect/inspector_column.h"
#include "look/text_zoom.h"
#include "output/output_view.h"
#include "window/command_list.h"
#include "window/menu_bar.h"
#include "window/message_log.h"
#include "window/run_control.h"
#include "window/shortcut_overlay.h"

using namespace Qt::StringLiterals;

namespace {

QKeySequence Keys(QKeyCombination keys) { return QKeySequence(keys); }

}  // namespace

void InstallWorkbenchCommands(CommandList& list, const CommandTargets& t) {
    // The controls that take a key-only command's key when it is chosen from a menu.
    const auto scriptBox = [t]() -> QWidget* { return t.script; };
    // Without a focus widget, or with one in another window, the script box stands in.
    const auto focused = [t]() -> QWidget* {
        QWidget* to = QApplication::focusWidget();
        return to == nullptr || to->window() != t.window ? t.script : to;
    };
    using M = CommandMenu;
    // Equal first and end positions mean that the output is empty.
    const auto hasOutput = [t] { return t.output->Lines().EndPos() != t.output->Lines().FirstPos(); };

    list.Add(M::File, u"&Unnamed Script"_s, StandardKeys(QKeySequence::New), [t] { t.files->ShowUnnamedScript(); });
    list.Add(M::File, u"&Open\u2026"_s, StandardKeys(QKeySequence::Open), [t] { t.files->ChooseToOpen(); });
    // The submenu already has an action, so that one is tagged with its menu and appended, where
    // Add would make a new one.
    QAction* recent = t.files->RecentMenu()->menuAction();
    recent->setText(u"&Recent Files"_s);
    SetCommandMenu(recent, M::File);
    list.Append(recent);
    list.AddSeparator(M::File);
    list.Add(M::File, u"&Save"_s, StandardKeys(QKeySequence::Save), [t] { t.files->Save(); });
    // Qt has no standard key for Save As on some platforms, so Ctrl+Shift+S is passed along with
    // it; Quit below does the same with Ctrl+Q.
    list.Add(M::File, u"Save &As\u2026"_s, StandardKeys(QKeySequence::SaveAs, Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
             [t] { t.files->ChooseToSaveAs(); });
    QAction* saveOutput = list.Add(M::File, u"Save Out&put As\u2026"_s, {}, [t] { t.saveOutput(); });
    list.Follow(saveOutput, [hasOutput](QAction* command) { command->setEnabled(hasOutput()); });
    list.AddSeparator(M::File);
    list.Add(M::File, u"Restore Scrip&t\u2026"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
             [t] { t.files->ShowRestoreList(); });
    list.AddSeparator(M::File);
    list.Add(M::File, u"&Quit"_s, StandardKeys(QKeySequence::Quit, Keys(Qt::CTRL | Qt::Key_Q)),
             [t] { t.window->close(); });

    QAction* undo = list.Add(M::Edit, u"&Undo"_s, StandardKeys(QKeySequence::Undo), [t] { t.script->undo(); });
    list.Follow(undo, [t](QAction* command) { command->setEnabled(t.script->document()->isUndoAvailable()); });
    QAction* redo = list.Add(M::Edit, u"&Redo"_s, StandardKeys(QKeySequence::Redo), [t] { t.script->redo(); });
    list.Follow(redo, [t](QAction* command) { command->setEnabled(t.script->document()->isRedoAvailable()); });
    // Undo and redo can become available without a command being chosen, by typing, so the box's
    // own signals ask for the update.
    QObject::connect(t.script, &QPlainTextEdit::undoAvailable, &list, &CommandList::Update);
    QObject::connect(t.script, &QPlainTextEdit::redoAvailable, &list, &CommandList::Update);
    list.AddSeparator(M::Edit);
    // Every control that can copy takes these keys itself.
    list.AddKey(M::Edit, u"Cu&t"_s, QKeySequence::Cut, focused);
    list.AddKey(M::Edit, u"&Copy"_s, QKeySequence::Copy, focused);
    list.AddKey(M::Edit, u"&Paste"_s, QKeySequence::Paste, focused);
    list.AddKey(M::Edit, u"Select A&ll"_s, QKeySequence::SelectAll, focused);
    list.AddSeparator(M::Edit);
    list.Add(M::Edit, u"&Find\u2026"_s, StandardKeys(QKeySequence::Find), [t] { t.openFind(false); });
    // focusedBox() is asked at each use, so the search follows the box the user is in; the flag is
    // true for forward and false for backward.
    list.Add(M::Edit, u"Find &Next"_s, StandardKeys(QKeySequence::FindNext, Keys(Qt::Key_F3)),
             [t] { t.find->FindAgain(t.focusedBox(), true); });
    list.Add(M::Edit, u"Find Pre&vious"_s, StandardKeys(QKeySequence::FindPrevious, Keys(Qt::SHIFT | Qt::Key_F3)),
             [t] { t.find->FindAgain(t.focusedBox(), false); });
    list.Add(M::Edit, u"&Go to Line\u2026"_s, {Keys(Qt::CTRL | Qt::Key_G)}, [t] { t.openFind(true); });
    list.AddSeparator(M::Edit);
    // Tab goes to the script box whatever has the focus, since in other controls the key usually
    // moves the focus.
    list.AddKey(M::Edit, u"&Indent Lines"_s, Keys(Qt::Key_Tab), scriptBox);
    list.AddKey(M::Edit, u"&Outdent Lines"_s, Keys(Qt::SHIFT | Qt::Key_Tab), scriptBox);
    list.Add(M::Edit, u"Toggle Co&mment"_s, {Keys(Qt::CTRL | Qt::Key_Slash)}, [t] { ToggleLineComments(t.script); });
    list.AddKey(M::Edit, u"Complete &Word"_s, Keys(Qt::CTRL | Qt::Key_Space), scriptBox);
    list.AddSeparator(M::Edit);
    QAction* clean =
        list.Add(M::Edit, u"Cl&ean"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)}, [t] { t.runs->Clean(); });
    t.cleanButton->setToolTip(u"Empty both boxes; the variables stay (%1)"_s.arg(ShortcutText(clean)));
    list.Add(M::Edit, u"Cle&ar Output"_s, {Keys(Qt::CTRL | Qt::Key_L)}, [t] { t.runs->ClearOutput(); });

    // Run's keys stay the dialog's own shortcuts (they press the button);
    // the command only shows the first.
    QAction* run = new QAction(t.window);
    run->setShortcuts({Keys(Qt::CTRL | Qt::Key_Return)});
    // Active only while the window widget itself has the focus: with a wider context this
    // Ctrl+Return would clash with the dialog's shortcut, and Qt reports such a key as ambiguous
    // instead of activating either.
    run->setShortcutContext(Qt::WidgetShortcut);
    SetCommandMenu(run, M::Run);
    // Going through the button means that a disabled button makes the command do nothing, as a
    // click would.
    QObject::connect(run, &QAction::triggered, t.runButton, &QPushButton::click);
    list.Append(run);
    // One function keeps the command's text and the button's tooltip in step: "&Stop" with "Stop
    // the run (Ctrl+Return)" while running, the Run texts otherwise.
    list.Follow(run, [t](QAction* command) {
        command->setText(t.runs->IsRunning() ? u"&Stop"_s : u"&Run"_s);
        t.runButton->setToolTip(
            (t.runs->IsRunning() ? u"Stop the run (%1)"_s : u"Run the script (%1)"_s).arg(ShortcutText(command)));
    });
    // Return is the main key and Enter the one on the number pad; Qt tells them apart, so both are
    // bound.
    QAction* selection =
        list.Add(M::Run, u"Run Se&lection"_s,
                 {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Return), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)},
                 [t] { t.runs->RunSelection(); });
    list.Follow(selection, [t](QAction* command) {
        command->setEnabled(!t.runs->IsRunning() && t.script->textCursor().hasSelection());
    });
    QObject::connect(t.script, &QPlainTextEdit::selectionChanged, &list, &CommandList::Update);
    list.AddSeparator(M::Run);
    const auto hasErrors = [t] { return !t.output->Lines().Errors().empty(); };
    // A braced list is evaluated left to right, so Next Error is added before Previous Error; the
    // loop then gives both the same rule.
    for (QAction* step : {list.Add(M::Run, u"Next &Error"_s, {Keys(Qt::Key_F4)}, [t] { t.runs->GoToNextError(true); }),
                          list.Add(M::Run, u"Pre&vious Error"_s, {Keys(Qt::SHIFT | Qt::Key_F4)},
                                   [t] { t.runs->GoToNextError(false); })}) {
        list.Follow(step, [hasErrors](QAction* command) { command->setEnabled(hasErrors()); });
    }
    list.AddSeparator(M::Run);
    QAction* restart =
        list.Add(M::Run, u"Restart E&ngine"_s, {Keys(Qt::CTRL | Qt::Key_F6)}, [t] { t.runs->Restart(); });
    // A paused run can be ended for it; a running one cannot.
    list.Follow(restart, [t](QAction* command) { command->setEnabled(!t.runs->IsRunning() || t.runs->IsPaused()); });

    QAction* menuBar =
        list.Add(M::View, u"&Menu Bar"_s, {Keys(Qt::CTRL | Qt::Key_M)}, [t] { t.showMenuBar(!t.menuBarShown()); });
    menuBar->setCheckable(true);
    // Choosing a checkable command flips its mark by itself; taking it from menuBarShown() keeps
    // the mark true to the bar, also when showMenuBar() leaves it as it was.
    list.Follow(menuBar, [t](QAction* command) { command->setChecked(t.menuBarShown()); });
    list.Add(M::View, u"Messa&ges\u2026"_s, {}, [t] { ShowMessageLog(t.window, t.status); });
    list.AddSeparator(M::View);
    TextZoom* zoom = t.zoom;
    list.Add(M::View, u"Zoom &In"_s, TextZoom::ZoomInKeys(), [zoom] { zoom->ZoomBy(1); });
    list.Add(M::View, u"Zoom &Out"_s, TextZoom::ZoomOutKeys(), [zoom] { zoom->ZoomBy(-1); });
    list.Add(M::View, u"&Actual Size"_s, TextZoom::ResetKeys(), [zoom] { zoom->Reset(); });
    list.AddSeparator(M::View);
    list.Add(M::View, u"Ne&xt Control"_s, {Keys(Qt::CTRL | Qt::Key_Tab)}, [t] { t.focusNext(true); });
    list.Add(M::View, u"Previous &Control"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, [t] { t.focusNext(false); });

    list.Add(M::Help, u"&Keys"_s, StandardKeys(QKeySequence::HelpContents, Keys(Qt::Key_F1)),
             [t] { t.showShortcuts(); });
    list.Add(M::Help, u"&About Brindlecombe"_s, {}, [t] { t.showAbout(); });

    // Each call names its menu, so these Run and View entries can follow Help here.
    list.AddSeparator(M::Run);
    // No Follow rule goes with this or the two steps, so RunControl is called in any state, idle
    // or running, and has to tell them apart.
    list.Add(M::Run, u"&Continue (or Run)"_s, {QKeySequence(Qt::Key_F5)}, [t] { t.runs->ContinueOrRun(); });
    list.Add(M::Run, u"Step to Next S&tatement"_s, {QKeySequence(Qt::Key_F10)},
             [t] { t.runs->Step(StepMode::NextStatement); });
    list.Add(M::Run, u"Step to Next Re&duction"_s, {QKeySequence(Qt::Key_F11)},
             [t] { t.runs->Step(StepMode::NextReduction); });
    // Update comes after the toggle so that the check mark is read from the new state. The list is
    // captured by reference and must outlive this command.
    QAction* variables = list.Add(M::View, u"&Variables"_s, {QKeySequence(Qt::Key_F9)}, [t, &list] {
        t.inspector->ToggleVariables();
        list.Update();
    });
    variables->setCheckable(true);
    list.Follow(variables, [t](QAction* command) { command->setChecked(t.inspector->VariablesShown()); });
}
