// The main dialog as a script workbench: files, find, error navigation, the
// status line, Restart, context menus and the shortcut overlay.
#include <QAction>
#include <algorithm>
#include <QCloseEvent>
#include <QFile>
#include <QTextCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "window/brindlecombe_dlg.h"
#include "files/file_drop.h"
#include "editor/bracket_match.h"
#include "editor/find_bar.h"
#include "editor/line_comments.h"
#include "editor/word_completion.h"
#include "files/named_breakpoints.h"
#include "files/file_dialogs.h"
#include "files/recent_files.h"
#include "files/recovery_file.h"
#include "files/restore_list.h"
#include "files/script_history.h"
#include "files/script_file.h"
#include "output/output_file.h"
#include "editor/script_highlighter.h"
#include "window/message_log.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Brindlecombe"_s;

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
    connect(ScriptText, &CodeEditor::FilesDropped, this, [this](const QStringList& paths) { OpenFile(paths.first()); });
    AcceptFileDrops(this, [this](const QStringList& paths) { OpenFile(paths.first()); });
    connect(ScriptText->document(), &QTextDocument::modificationChanged, this, &CBrindlecombeDlg::UpdateTitle);
    for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(ScriptText), static_cast<QAbstractScrollArea*>(OutputText)}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) { ShowContextMenu(box, at); });
    }
    if (Status->Message().isEmpty()) {
        Status->ShowMessage(u"Ready \u00b7 F1 lists the keys"_s);
    }
    UpdateTitle();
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
    command(u"Unnamed Script"_s, {QKeySequence::New}, [this] { ShowUnnamedScript(); });
    command(u"Open\u2026"_s, {QKeySequence::Open}, [this] { ChooseFileToOpen(); });
    command(u"Save"_s, {QKeySequence::Save}, [this] { SaveFile(); });
    command(u"Save As\u2026"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { ChooseFileToSaveAs(); });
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
    command(u"Restore Script\u2026"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}, [this] { ShowRestoreList(); });
    command(u"Keys"_s, {QKeySequence(Qt::Key_F1)}, [this] { ShowShortcuts(); });
    recentMenu_ = new QMenu(u"Recent Files"_s, this);
    connect(recentMenu_, &QMenu::aboutToShow, this, &CBrindlecombeDlg::UpdateRecentMenu);
}

void CBrindlecombeDlg::ShowContextMenu(QAbstractScrollArea* box, const QPoint& at) {
    QMenu* menu = box == OutputText ? OutputText->CreateContextMenu() : ScriptText->createStandardContextMenu(at);
    menu->addSeparator();
    for (QAction* action : commands_) {
        menu->addAction(action);
    }
    UpdateRecentMenu();
    menu->addMenu(recentMenu_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(box->viewport()->mapToGlobal(at));
}

void CBrindlecombeDlg::UpdateRecentMenu() {
    recentMenu_->clear();
    const QStringList files = RecentFiles(settings_);
    for (const QString& path : files) {
        QAction* open = recentMenu_->addAction(QFileInfo(path).fileName() + u"  \u2014  "_s + path);
        connect(open, &QAction::triggered, this, [this, path] {
            if (!OpenFile(path) && !QFileInfo::exists(path)) {
                ForgetRecentFile(settings_, path);
            }
        });
    }
    recentMenu_->setEnabled(!files.isEmpty());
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
    RefreshVariables();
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

bool CBrindlecombeDlg::OpenFile(const QString& path) {
    const DecodedScript read = ReadScriptFile(path);
    const QString name = QFileInfo(path).fileName();
    if (!read.ok) {
        Status->ShowMessage(u"Cannot open %1: %2"_s.arg(name, read.error));
        return false;
    }
    if (!MayDiscardChanges()) {
        return false;
    }
    // The unnamed script stays in its kept file, and goes to the history too.
    scriptKeeper_.SaveNow();
    if (currentFile_.isEmpty()) {
        QString error;
        AddToScriptHistory(ScriptText->toPlainText(), HistoryReason::Replaced, &error);
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    scriptKeeper_.KeepChangesOf(currentFile_);
    ScriptText->setPlainText(read.text);
    ScriptText->document()->setModified(false);
    ScriptText->SetBreakpoints(RememberedBreakpoints(currentFile_));
    fileLayout_ = read.layout;
    RememberRecentFile(settings_, currentFile_);
    QStringList said{u"Opened %1"_s.arg(name)};
    if (const QString escaped = DescribeEscapedBytes(read.layout); !escaped.isEmpty()) {
        said << escaped;
    }
    if (const QString recovered = ApplyRecovery(); !recovered.isEmpty()) {
        said << recovered;
    }
    UpdateTitle();
    Status->ShowMessage(said.join(u"; "_s));
    return true;
}

void CBrindlecombeDlg::ShowUnnamedScript() {
    if (currentFile_.isEmpty()) {
        Status->ShowMessage(u"This is the unnamed script already"_s);
        return;
    }
    if (!MayDiscardChanges()) {
        return;
    }
    const QString left = QFileInfo(currentFile_).fileName();
    currentFile_.clear();
    scriptKeeper_.KeepUnnamed();
    ScriptText->clear();
    scriptKeeper_.Restore();
    ScriptText->document()->setModified(false);
    UpdateTitle();
    Status->ShowMessage(u"Closed %1; this is the unnamed script"_s.arg(left));
}

bool CBrindlecombeDlg::SaveFile() {
    if (currentFile_.isEmpty()) {
        return ChooseFileToSaveAs();
    }
    return SaveFileAs(currentFile_);
}

bool CBrindlecombeDlg::SaveFileAs(const QString& path) {
    // A new file is laid out afresh; a named one keeps its line ends and mark.
    ScriptLayout written;
    const QString error = WriteScriptFile(path, ScriptText->document()->toRawText(),
                                          currentFile_.isEmpty() ? ScriptLayout{} : fileLayout_, &written);
    const QString name = QFileInfo(path).fileName();
    if (!error.isEmpty()) {
        Status->ShowMessage(u"Cannot save %1: %2"_s.arg(name, error));
        return false;
    }
    if (currentFile_.isEmpty()) {
        scriptKeeper_.SaveNow();
    } else {
        scriptKeeper_.ForgetChanges();
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    scriptKeeper_.KeepChangesOf(currentFile_);
    RememberBreakpoints(currentFile_, [this] {
        const std::set<int> lines = ScriptText->Breakpoints();
        return QList<int>(lines.begin(), lines.end());
    }());
    fileLayout_ = written;
    ScriptText->document()->setModified(false);
    RememberRecentFile(settings_, currentFile_);
    UpdateTitle();
    Status->ShowMessage(u"Saved %1"_s.arg(name));
    return true;
}

QString CBrindlecombeDlg::ApplyRecovery() {
    const std::optional<Recovery> recovery = LoadRecoveryFor(currentFile_);
    if (!recovery) {
        return QString();
    }
    const QString written = recovery->written.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (recovery->written < QFileInfo(currentFile_).lastModified()) {
        // The file was saved after the changes were kept: they stay in the history.
        QString error;
        if (AddToScriptHistory(recovery->script.text, HistoryReason::OlderRecovery, &error)) {
            RemoveRecoveryFor(currentFile_);
        }
        return u"unsaved changes from %1, older than the file, are in the restore list (Ctrl+Shift+R)"_s.arg(written);
    }
    // One edit over the file's text: Ctrl+Z shows the file as saved.
    QTextCursor all(ScriptText->document());
    all.select(QTextCursor::Document);
    all.insertText(recovery->script.text);
    ScriptText->SetBreakpoints(recovery->script.breakpoints);
    QTextCursor cursor = ScriptText->textCursor();
    cursor.setPosition(qMin(recovery->script.cursor, ScriptText->document()->characterCount() - 1));
    ScriptText->setTextCursor(cursor);
    return u"the unsaved changes kept at %1 are back (Ctrl+Z shows the file as saved)"_s.arg(written);
}

void CBrindlecombeDlg::ReplaceScript(const QString& text, const QString& message) {
    QString error;
    if (!AddToScriptHistory(ScriptText->toPlainText(), HistoryReason::Replaced, &error)) {
        Status->ShowMessage(u"Not restored: the script in the box could not be put in the history (%1)"_s.arg(error));
        return;
    }
    QTextCursor all(ScriptText->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    Status->ShowMessage(message);
}

void CBrindlecombeDlg::ShowRestoreList() {
    RestoreListDialog list(GatherRestoreItems(scriptKeeper_.Directory(), scriptKeeper_.Path()), this);
    list.exec();
    if (list.HistoryCleared()) {
        const QList<HistoryEntry> history = ScriptHistory();
        if (QMessageBox::question(this, kCaption,
                                  u"Delete the %1 scripts of the history? They cannot be brought back."_s.arg(history.size())) !=
            QMessageBox::Yes) {
            return;
        }
        Status->ShowMessage(ClearScriptHistory() ? u"The history of scripts is cleared"_s
                                                 : u"Some scripts of the history could not be removed"_s);
        return;
    }
    const RestoreItem* item = list.Chosen();
    if (item == nullptr) {
        return;
    }
    if (item->kind == RestoreItem::Kind::Recovery) {
        OpenFile(item->file);
        return;
    }
    if (!currentFile_.isEmpty()) {
        ShowUnnamedScript();
        if (!currentFile_.isEmpty()) {
            return;  // the named file's changes were not settled
        }
    }
    const RestoreItem chosen = *item;
    ReplaceScript(chosen.text, u"Restored: %1 (Ctrl+Z takes it back)"_s.arg(DescribeRestoreItem(chosen)));
    if (chosen.kind == RestoreItem::Kind::OtherWindow && ScriptText->toPlainText() == chosen.text) {
        QFile::remove(chosen.path);  // it is this window's script now
    }
}

void CBrindlecombeDlg::ChooseFileToOpen() {
    const QString start = OpenStartFolder(currentFile_, RecentFiles(settings_));
    const QString path = QFileDialog::getOpenFileName(this, u"Open Script"_s, start, ScriptFileFilters());
    if (!path.isEmpty()) {
        OpenFile(path);
    }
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

bool CBrindlecombeDlg::ChooseFileToSaveAs() {
    const QString start = currentFile_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                                 : currentFile_;
    std::unique_ptr<QFileDialog> dialog(NewScriptSaveDialog(this, start));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return false;
    }
    return SaveFileAs(dialog->selectedFiles().first());
}

void CBrindlecombeDlg::UpdateTitle() {
    if (currentFile_.isEmpty()) {
        setWindowTitle(kCaption);
        setWindowModified(false);
        return;
    }
    setWindowTitle(QFileInfo(currentFile_).fileName() + u"[*] \u2014 "_s + kCaption);
    setWindowModified(ScriptText->document()->isModified());
}

bool CBrindlecombeDlg::MayDiscardChanges() {
    if (currentFile_.isEmpty() || !ScriptText->document()->isModified()) {
        return true;
    }
    QMessageBox ask(QMessageBox::Warning, kCaption,
                    u"%1 has changes that are not saved."_s.arg(QFileInfo(currentFile_).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    ask.setObjectName(u"UnsavedChanges"_s);
    ask.setDefaultButton(QMessageBox::Save);
    switch (ask.exec()) {
        case QMessageBox::Save: return SaveFile();
        case QMessageBox::Discard:
            scriptKeeper_.ForgetChanges();
            return true;
        default: return false;
    }
}

void CBrindlecombeDlg::closeEvent(QCloseEvent* event) {
    // The close box goes through done() like Escape, which asks first.
    event->ignore();
    done(Rejected);
}
