// The main dialog's one command list, menu by menu, the menu bar built from
// it, and the commands' state following the dialog's.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "editor/find_bar.h"
#include "editor/line_comments.h"
#include "look/text_zoom.h"
#include "window/brindlecombe_dlg.h"
#include "window/message_log.h"
#include "window/shortcut_overlay.h"
#include "window/window_geometry.h"

using namespace Qt::StringLiterals;

namespace {

// An absent value counts as shown, so the bar appears on a first start. ShowMenuBar writes it, and
// only when the bar's state really changes.
const QString kMenuBarShownKey = u"Window/MenuBarShown"_s;

QKeySequence Keys(QKeyCombination keys) { return QKeySequence(keys); }

}  // namespace

// FillMenuBar gets callbacks, not a copy of the commands: the first yields the list, the second
// brings the commands' states and the recent files menu up to date.
void CBrindlecombeDlg::InstallMenuBar() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(u"MenuBar"_s);
    menuBar_->setNativeMenuBar(false);  // it is part of the window's layout
    FillMenuBar(menuBar_, [this] { return commandList_->Commands(); }, [this] {
        UpdateCommands();
        Files->RecentMenu();
    });
    menuBar_->setVisible(settings_.value(kMenuBarShownKey, true).toBool());
}

// Gives 0 before InstallMenuBar has run as well as for a hidden bar. It asks isHidden and not
// isVisible, because a child of a window that is not on screen yet is not visible although it will
// take up room.
int CBrindlecombeDlg::MenuBarHeight() const {
    return menuBar_ == nullptr || menuBar_->isHidden() ? 0 : menuBar_->sizeHint().height();
}

void CBrindlecombeDlg::ShowMenuBar(bool shown) {
    // Nothing to change: no setting is written and the window keeps its size.
    if (shown == !menuBar_->isHidden()) {
        return;
    }
    settings_.setValue(kMenuBarShownKey, shown);
    // The area below keeps its size: the window grows or shrinks by the bar.
    const int before = MenuBarHeight();
    // The height is measured on both sides of this call, so the difference carries its own sign.
    // Hiding a bar 22 pixels high gives 0 - 22 = -22, and a window 500 high becomes 478.
    menuBar_->setVisible(shown);
    const int change = MenuBarHeight() - before;
    // A maximized or full-screen window keeps its size, so there the controls alone make room for
    // the bar.
    if (!isMaximized() && !isFullScreen()) {
        if (change < 0) {
            // This must come before resize, which Qt limits to the minimum size: the old minimum
            // could stop the window from shrinking. boundedTo takes the smaller of each dimension,
            // so the minimum can fall here but not rise.
            setMinimumSize(WindowTemplateSize().boundedTo(minimumSize()));
        }
        resize(width(), height() + change);
        FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::Fit);
    }
    // Called even when the size stayed the same, since no resize event would then move the
    // controls. The update after it sets the Menu Bar command's check mark.
    PlaceControls();
    UpdateCommands();
}

// The control is looked up when the command is triggered, so the focus at that moment decides.
// CommandList::AddKey uses the answer without a null test; with no focus, or a focus in another
// window, it is therefore the script box.
QAction* CBrindlecombeDlg::AddKeyCommand(CommandMenu menu, const QString& text, const QKeySequence& key, KeyTaker taker) {
    // The script box takes the key, or the control with the focus.
    return commandList_->AddKey(menu, text, key, [this, taker]() -> QWidget* {
        QWidget* to = QApplication::focusWidget();
        if (taker == KeyTaker::ScriptBox || to == nullptr || to->window() != this) {
            to = ScriptText;
        }
        return to;
    });
}

// The order of the calls is the order in the list, and so in whatever shows it. Files, ScriptText,
// RunButton and CleanButton are used directly here, so they must exist before this runs.
void CBrindlecombeDlg::InstallCommands() {
    using M = CommandMenu;
    // The lambdas that use this outlive the function, so they capture it by value; a reference to
    // this local would dangle.
    const auto hasOutput = [this] { return OutputText->Lines().EndPos() != OutputText->Lines().FirstPos(); };

    AddCommand(M::File, u"&Unnamed Script"_s, StandardKeys(QKeySequence::New), [this] { Files->ShowUnnamedScript(); });
    AddCommand(M::File, u"&Open\u2026"_s, StandardKeys(QKeySequence::Open), [this] { Files->ChooseToOpen(); });
    // The submenu is listed through its own action. It has no handler to run, so it is appended as
    // it is and not made by AddCommand.
    QAction* recent = Files->RecentMenu()->menuAction();
    recent->setText(u"&Recent Files"_s);
    SetCommandMenu(recent, M::File);
    commandList_->Append(recent);
    AddMenuSeparator(M::File);
    AddCommand(M::File, u"&Save"_s, StandardKeys(QKeySequence::Save), [this] { Files->Save(); });
    AddCommand(M::File, u"Save &As\u2026"_s, StandardKeys(QKeySequence::SaveAs, Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
               [this] { Files->ChooseToSaveAs(); });
    QAction* saveOutput = AddCommand(M::File, u"Save Out&put As\u2026"_s, {}, [this] { ChooseFileToSaveOutput(); });
    FollowState(saveOutput, [hasOutput](QAction* command) { command->setEnabled(hasOutput()); });
    AddMenuSeparator(M::File);
    AddCommand(M::File, u"Restore Scrip&t\u2026"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}, [this] { Files->ShowRestoreList(); });
    AddMenuSeparator(M::File);
    // close() arrives at closeEvent, which ignores the event and calls done(Rejected), so Quit
    // leaves by the same way as the close box.
    AddCommand(M::File, u"&Quit"_s, StandardKeys(QKeySequence::Quit, Keys(Qt::CTRL | Qt::Key_Q)), [this] { close(); });

    QAction* undo = AddCommand(M::Edit, u"&Undo"_s, StandardKeys(QKeySequence::Undo), [this] { ScriptText->undo(); });
    FollowState(undo, [this](QAction* command) { command->setEnabled(ScriptText->document()->isUndoAvailable()); });
    QAction* redo = AddCommand(M::Edit, u"&Redo"_s, StandardKeys(QKeySequence::Redo), [this] { ScriptText->redo(); });
    FollowState(redo, [this](QAction* command) { command->setEnabled(ScriptText->document()->isRedoAvailable()); });
    // The state functions above ask the document itself, so the bool these signals carry is not
    // needed. The signals only tell when to ask again, for instance after typing, which passes
    // through no command.
    connect(ScriptText, &QPlainTextEdit::undoAvailable, this, &CBrindlecombeDlg::UpdateCommands);
    connect(ScriptText, &QPlainTextEdit::redoAvailable, this, &CBrindlecombeDlg::UpdateCommands);
    AddMenuSeparator(M::Edit);
    // Every control that can copy takes these keys itself.
    AddKeyCommand(M::Edit, u"Cu&t"_s, QKeySequence::Cut, KeyTaker::FocusedControl);
    AddKeyCommand(M::Edit, u"&Copy"_s, QKeySequence::Copy, KeyTaker::FocusedControl);
    AddKeyCommand(M::Edit, u"&Paste"_s, QKeySequence::Paste, KeyTaker::FocusedControl);
    AddKeyCommand(M::Edit, u"Select A&ll"_s, QKeySequence::SelectAll, KeyTaker::FocusedControl);
    AddMenuSeparator(M::Edit);
    AddCommand(M::Edit, u"&Find\u2026"_s, StandardKeys(QKeySequence::Find), [this] { OpenFind(false); });
    // FocusedBox gives nullptr when neither box has the focus, and FindAgain receives that as it
    // is.
    AddCommand(M::Edit, u"Find &Next"_s, StandardKeys(QKeySequence::FindNext, Keys(Qt::Key_F3)),
               [this] { Find->FindAgain(FocusedBox(), true); });
    AddCommand(M::Edit, u"Find Pre&vious"_s, StandardKeys(QKeySequence::FindPrevious, Keys(Qt::SHIFT | Qt::Key_F3)),
               [this] { Find->FindAgain(FocusedBox(), false); });
    AddCommand(M::Edit, u"&Go to Line\u2026"_s, {Keys(Qt::CTRL | Qt::Key_G)}, [this] { OpenFind(true); });
    AddMenuSeparator(M::Edit);
    // Tab goes to the script box wherever the focus is, because other controls commonly use it to
    // move the focus. As a shortcut of the whole window it would be taken from all of them.
    AddKeyCommand(M::Edit, u"&Indent Lines"_s, Keys(Qt::Key_Tab), KeyTaker::ScriptBox);
    AddKeyCommand(M::Edit, u"&Outdent Lines"_s, Keys(Qt::SHIFT | Qt::Key_Tab), KeyTaker::ScriptBox);
    AddCommand(M::Edit, u"Toggle Co&mment"_s, {Keys(Qt::CTRL | Qt::Key_Slash)}, [this] { ToggleLineComments(ScriptText); });
    AddKeyCommand(M::Edit, u"Complete &Word"_s, Keys(Qt::CTRL | Qt::Key_Space), KeyTaker::ScriptBox);
    AddMenuSeparator(M::Edit);
    QAction* clean = AddCommand(M::Edit, u"Cl&ean"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)}, [this] { OnClean(); });
    // The key's text comes from the command just made, so the tooltip and the shortcut cannot
    // disagree.
    CleanButton->setToolTip(u"Empty both boxes; the variables stay (%1)"_s.arg(ShortcutText(clean)));
    AddCommand(M::Edit, u"Cle&ar Output"_s, {Keys(Qt::CTRL | Qt::Key_L)}, [this] { ClearOutput(); });

    // Run's keys stay the dialog's own shortcuts (they press the button);
    // the command only shows the first.
    QAction* run = new QAction(this);
    run->setShortcuts({Keys(Qt::CTRL | Qt::Key_Return)});
    // The default context would make this a second window-wide shortcut on a key the dialog
    // already has, and Qt runs neither of two ambiguous shortcuts.
    run->setShortcutContext(Qt::WidgetShortcut);
    SetCommandMenu(run, M::Run);
    // click() does nothing on a disabled button, so the command obeys the same limits as the
    // button.
    connect(run, &QAction::triggered, RunButton, &QPushButton::click);
    commandList_->Append(run);
    // One function sets both the command's name and the button's tooltip, so the two change
    // together when a run starts or ends.
    FollowState(run, [this](QAction* command) {
        command->setText(IsRunning() ? u"&Stop"_s : u"&Run"_s);
        RunButton->setToolTip((IsRunning() ? u"Stop the run (%1)"_s : u"Run the script (%1)"_s).arg(ShortcutText(command)));
    });
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    QAction* selection = AddCommand(M::Run, u"Run Se&lection"_s,
                                    {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Return), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)},
                                    [this] { RunSelection(); });
    FollowState(selection, [this](QAction* command) {
        command->setEnabled(!IsRunning() && ScriptText->textCursor().hasSelection());
    });
    // Selecting text runs no command, so without this signal Run Selection would keep an outdated
    // state.
    connect(ScriptText, &QPlainTextEdit::selectionChanged, this, &CBrindlecombeDlg::UpdateCommands);
    AddMenuSeparator(M::Run);
    const auto hasErrors = [this] { return !OutputText->Lines().Errors().empty(); };
    // A braced list is evaluated left to right, so Next Error joins the command list before
    // Previous Error. Both then get the same rule.
    for (QAction* step : {AddCommand(M::Run, u"Next &Error"_s, {Keys(Qt::Key_F4)}, [this] { GoToNextError(true); }),
                          AddCommand(M::Run, u"Pre&vious Error"_s, {Keys(Qt::SHIFT | Qt::Key_F4)},
                                     [this] { GoToNextError(false); })}) {
        FollowState(step, [hasErrors](QAction* command) { command->setEnabled(hasErrors()); });
    }
    AddMenuSeparator(M::Run);
    QAction* restart = AddCommand(M::Run, u"Restart E&ngine"_s, {Keys(Qt::CTRL | Qt::Key_F6)}, [this] { Restart(); });
    // A paused run can be ended for it; a running one cannot.
    FollowState(restart, [this](QAction* command) { command->setEnabled(!IsRunning() || IsPaused()); });

    // A hidden bar is to be shown and a shown one hidden, so isHidden() is already the state
    // wanted.
    QAction* menuBar = AddCommand(M::View, u"&Menu Bar"_s, {Keys(Qt::CTRL | Qt::Key_M)}, [this] { ShowMenuBar(menuBar_->isHidden()); });
    menuBar->setCheckable(true);
    // Qt flips a checkable action's mark by itself when it is triggered; this sets the mark from
    // the bar instead.
    FollowState(menuBar, [this](QAction* command) { command->setChecked(!menuBar_->isHidden()); });
    AddCommand(M::View, u"Messa&ges\u2026"_s, {}, [this] { ShowMessageLog(this, Status); });
    AddMenuSeparator(M::View);
    // A TextZoom must be a child of the dialog by now: it is looked up once, and the three
    // handlers keep the pointer.
    TextZoom* zoom = findChild<TextZoom*>();
    AddCommand(M::View, u"Zoom &In"_s, TextZoom::ZoomInKeys(), [zoom] { zoom->ZoomBy(1); });
    AddCommand(M::View, u"Zoom &Out"_s, TextZoom::ZoomOutKeys(), [zoom] { zoom->ZoomBy(-1); });
    AddCommand(M::View, u"&Actual Size"_s, TextZoom::ResetKeys(), [zoom] { zoom->Reset(); });
    AddMenuSeparator(M::View);
    // Tab indents in the script box, so the focus needs these other keys to get out of it.
    AddCommand(M::View, u"Ne&xt Control"_s, {Keys(Qt::CTRL | Qt::Key_Tab)}, [this] { focusNextPrevChild(true); });
    AddCommand(M::View, u"Previous &Control"_s, {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, [this] { focusNextPrevChild(false); });

    AddCommand(M::Help, u"&Keys"_s, StandardKeys(QKeySequence::HelpContents, Keys(Qt::Key_F1)), [this] { ShowShortcuts(); });
    AddCommand(M::Help, u"&About Brindlecombe"_s, {}, [this] { ShowAbout(); });
}

// The version is the one NameApplication sets, so that must have run before. Adjacent literals are
// joined before arg() applies, which lets it fill the %1 in the first one.
void CBrindlecombeDlg::ShowAbout() {
    QMessageBox::about(this, u"About Brindlecombe"_s,
                       u"<p><b>Brindlecombe</b> %1</p><p>The desktop test host of the Fennimarch script engine: "
                       "a script box, Run, and the output of every run.</p>"_s.arg(QApplication::applicationVersion()));
}
