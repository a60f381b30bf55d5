// The main dialog as a script workbench: commands, find, error navigation, the
// status line, Restart, context menus and the shortcut overlay.
#include <QAction>
#include <QCloseEvent>
#include <algorithm>
#include <QTextCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

#include "live/live_session.h"
#include "window/brindlecombe_dlg.h"
#include "editor/bracket_match.h"
#include "editor/find_bar.h"
#include "editor/line_comments.h"
#include "editor/word_completion.h"
#include "output/output_file.h"
#include "editor/script_highlighter.h"
#include "window/message_log.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

// The names Ctrl+Space offers besides the language's words; none while a
// run holds the engine.
QStringList EngineVariableNames() {
    std::vector<fennimarch::NamedVariable> variables;
    QStringList names;
    if (fennimarch::ListVariables(variables)) {
        for (const fennimarch::NamedVariable& variable : variables) {
            names << QString::fromUtf8(variable.name);
        }
    }
    return names;
}

}  // namespace

void CBrindlecombeDlg::InstallWorkbench() {
    highlighter_ = new ScriptHighlighter(ScriptText);
    InstallBracketMatching(ScriptText, highlighter_);
    InstallWordCompletion(ScriptText, EngineVariableNames);
    overlay_ = new ShortcutOverlay(this);
    InstallCommands();
    connect(ScriptText, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn()); });
    Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn());
    connect(OutputText, &OutputView::ErrorActivated, this,
            [this](ScriptPlace place) { ScriptText->GoToLine(place.line, place.column); });
    for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(ScriptText), static_cast<QAbstractScrollArea*>(OutputText)}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) { ShowContextMenu(box, at); });
    }
    if (Status->Message().isEmpty()) {
        Status->ShowMessage(u"Ready \u00b7 F1 lists the keys"_s);
    }
}

QAction* CBrindlecombeDlg::AddCommand(const QString& text, const QList<QKeySequence>& keys,
                                      const std::function<void()>& handler) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    commands_ << action;
    return action;
}

void CBrindlecombeDlg::InstallCommands() {
    auto command = [this](const QString& text, const QList<QKeySequence>& keys, const std::function<void()>& handler) {
        return AddCommand(text, keys, handler);
    };
    // Run's keys stay the dialog's own shortcuts; listed here so the menus show them.
    QAction* run = new QAction(u"Run / Stop"_s, this);
    run->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return)});
    run->setShortcutContext(Qt::WidgetShortcut);  // only a label: the dialog's shortcuts press Run
    connect(run, &QAction::triggered, RunButton, &QPushButton::click);
    commands_ << run;
    command(u"Unnamed Script"_s, {QKeySequence::New}, [this] { Files->ShowUnnamedScript(); });
    command(u"Open\u2026"_s, {QKeySequence::Open}, [this] { Files->ChooseToOpen(); });
    command(u"Save"_s, {QKeySequence::Save}, [this] { Files->Save(); });
    command(u"Save As\u2026"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { Files->ChooseToSaveAs(); });
    command(u"Find\u2026"_s, {QKeySequence::Find}, [this] { OpenFind(false); });
    command(u"Find Next"_s, {QKeySequence(Qt::Key_F3)}, [this] { Find->FindAgain(FocusedBox(), true); });
    command(u"Find Previous"_s, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { Find->FindAgain(FocusedBox(), false); });
    command(u"Go to Line\u2026"_s, {QKeySequence(Qt::CTRL | Qt::Key_G)}, [this] { OpenFind(true); });
    command(u"Toggle Comment"_s, {QKeySequence(Qt::CTRL | Qt::Key_Slash)}, [this] { ToggleLineComments(ScriptText); });
    command(u"Next Error"_s, {QKeySequence(Qt::Key_F4)}, [this] { GoToNextError(true); });
    command(u"Previous Error"_s, {QKeySequence(Qt::SHIFT | Qt::Key_F4)}, [this] { GoToNextError(false); });
    command(u"Restart Engine"_s, {QKeySequence(Qt::CTRL | Qt::Key_F6)}, [this] { Restart(); });
    command(u"Clean"_s, {}, [this] { OnClean(); });
    command(u"Clear Output"_s, {}, [this] { ClearOutput(); });
    command(u"Save Output As\u2026"_s, {}, [this] { ChooseFileToSaveOutput(); });
    command(u"Messages\u2026"_s, {}, [this] { ShowMessageLog(this, Status); });
    command(u"Restore Script\u2026"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}, [this] { Files->ShowRestoreList(); });
    command(u"Keys"_s, {QKeySequence(Qt::Key_F1)}, [this] { ShowShortcuts(); });
}

void CBrindlecombeDlg::ShowContextMenu(QAbstractScrollArea* box, const QPoint& at) {
    QMenu* menu = box == OutputText ? OutputText->CreateContextMenu() : ScriptText->createStandardContextMenu(at);
    menu->addSeparator();
    for (QAction* action : commands_) {
        menu->addAction(action);
    }
    menu->addMenu(Files->RecentMenu());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(box->viewport()->mapToGlobal(at));
}

QWidget* CBrindlecombeDlg::FocusedBox() const {
    if (OutputText->hasFocus()) {
        return OutputText;
    }
    return ScriptText->hasFocus() ? ScriptText : nullptr;
}

void CBrindlecombeDlg::PlaceFindBar() {
    // Over the bottom of the box it searches, across its width.
    const QWidget* box = Find->Target() != nullptr ? Find->Target() : ScriptText;
    const QRect area = box->geometry();
    const int height = Find->sizeHint().height();
    Find->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    Find->raise();
}

void CBrindlecombeDlg::OpenFind(bool goToLine) {
    QWidget* box = goToLine ? ScriptText : FocusedBox();
    if (box == nullptr) {
        box = ScriptText;
    }
    if (goToLine) {
        Find->OpenGoToLine(ScriptText);
    } else {
        Find->OpenFind(box);
    }
    PlaceFindBar();
}

void CBrindlecombeDlg::OnErrorArrived(std::string_view bytes, const RunError& error) {
    if (!ShowsRunOutput()) {
        return;
    }
    if (error.first) {
        if (!error.deleted) {
            ScriptText->MarkErrorLine(error.place.line);
        } else {
            Status->ShowMessage(u"The first error's token was deleted since the run began"_s);
        }
    }
    OutputText->AppendError(bytes, error.place);
}

void CBrindlecombeDlg::GoToNextError(bool forward) {
    const std::optional<ScriptPlace> place = OutputText->SelectNextError(forward);
    if (!place) {
        Status->ShowMessage(u"No error lines in the output"_s);
        return;
    }
    ScriptText->GoToLine(place->line, place->column);
}

void CBrindlecombeDlg::Restart() {
    if (live_->IsOn()) {
        // The session's engine is the one to restart, not the live one.
        live_->TurnOff([this] { Restart(); });
        return;
    }
    if (IsRunning() && !IsPaused()) {
        OnEngineRestarted(false);
        return;
    }
    if (IsRunning()) {
        // A paused run ends first; the engine is reset once it has.
        Status->ShowMessage(u"Stopping the paused run to restart the engine"_s);
    }
    session_.StopThen(AfterStop::Restart);
}

void CBrindlecombeDlg::OnEngineRestarted(bool ok) {
    if (!ok) {
        Status->ShowMessage(u"Restart refused: a script is running (Stop it first)"_s);
        return;
    }
    Status->ShowMessage(u"Engine restarted: no variables, temporaries numbered from 1, functions registered afresh"_s);
    Inspector->RefreshVariables();
}

void CBrindlecombeDlg::ShowShortcuts() {
    overlay_->ShowFor(commands_, {
                                     {u"Ctrl++, Ctrl+\u2212, Ctrl+0"_s, u"Zoom in, out, back (also Ctrl+wheel)"_s},
                                     {u"Tab, Shift+Tab"_s, u"Indent, outdent the script's lines"_s},
                                     {u"Ctrl+Tab"_s, u"Next control"_s},
                                     {u"Double-click"_s, u"On an error line: go to its script line"_s},
                                     {u"Esc"_s, u"Close the find bar, else the window (the script is kept)"_s},
                                 });
}

bool CBrindlecombeDlg::SaveOutputAs(const QString& path) {
    const QString error = WriteOutputFile(path, OutputText->Bytes());
    const QString name = QFileInfo(path).fileName();
    Status->ShowMessage(error.isEmpty() ? u"Saved the output to %1"_s.arg(name)
                                        : u"Cannot save the output to %1: %2"_s.arg(name, error));
    return error.isEmpty();
}

void CBrindlecombeDlg::ChooseFileToSaveOutput() {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + u"/output.txt"_s;
    const QString path = QFileDialog::getSaveFileName(this, u"Save Output As"_s, start, u"Text files (*.txt);;All files (*)"_s);
    if (!path.isEmpty()) {
        SaveOutputAs(path);
    }
}

void CBrindlecombeDlg::closeEvent(QCloseEvent* event) {
    // The close box goes through done() like Escape, which asks first.
    event->ignore();
    done(Rejected);
}
