/*
 * Ties the script box to a named file or, while currentFile_ is empty, to the unnamed script.
 * Opening has two stages: Open settles the old text, turns the keeper to the new file and fills
 * the box, then EndOpen adds breakpoints and recovered changes once the text is whole. opening_
 * carries the name from one stage to the other, and while it is empty the signals of a load are
 * ignored. Saving writes the text in the remembered layout, then brings keeper, breakpoints,
 * recent files and title into line.
 */
#include "files/file_session.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCursor>

#include <memory>
#include <utility>

#include "editor/code_editor.h"
#include "editor/script_load.h"
#include "files/file_dialogs.h"
#include "files/file_drop.h"
#include "files/host_paths.h"
#include "files/named_breakpoints.h"
#include "files/recent_files.h"
#include "look/button_mnemonics.h"
#include "files/recovery_file.h"
#include "files/restore_list.h"
#include "files/script_file.h"
#include "files/script_history.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Brindlecombe"_s;

}  // namespace

FileSession::FileSession(QWidget* window, CodeEditor* box, QSettings& settings,
                         std::function<void(const QString&)> report)
    : QObject(window),
      window_(window),
      box_(box),
      settings_(settings),
      keeper_(box, StateDirectory(), std::move(report)),
      recentMenu_(new QMenu(u"Recent Files"_s, window)) {
    // The list is built anew just before it shows, so files opened or forgotten since the last
    // time are accounted for.
    connect(recentMenu_, &QMenu::aboutToShow, this, &FileSession::RecentMenu);
    connect(box_, &CodeEditor::FilesDropped, this, &FileSession::OpenFirst);
    AcceptFileDrops(window_, [this](const QStringList& paths) { OpenFirst(paths); });
    // Undoing back to the saved state changes this flag too, so the title's mark goes away without
    // a save.
    connect(box_->document(), &QTextDocument::modificationChanged, this, &FileSession::UpdateTitle);
    connect(box_->Load(), &ScriptLoad::Progress, this, &FileSession::ShowLoadProgress);
    connect(box_->Load(), &ScriptLoad::Ended, this, &FileSession::EndOpen);
    UpdateTitle();
}

// The box holds one script, so only the first of several dropped files is opened.
void FileSession::OpenFirst(const QStringList& paths) {
    if (!paths.isEmpty()) {
        Open(paths.first());
    }
}

bool FileSession::Open(const QString& path) {
    // Read before anything else is touched: an unreadable file then costs neither a question about
    // changes nor the text in the box.
    const DecodedScript read = ReadScriptFile(path);
    const QString name = QFileInfo(path).fileName();
    if (!read.ok) {
        emit Message(u"Cannot open %1: %2"_s.arg(name, read.error));
        return false;
    }
    // A load under way is dropped with the text it replaces: an unfinished
    // load leaves the box unmodified, and the keeper keeps nothing of it.
    if (!MayDiscardChanges()) {
        return false;
    }
    // The unnamed script stays in its kept file, and goes to the history too.
    keeper_.SaveNow();
    // The history entry is a second copy beside the kept file, so a failure to add it does not
    // stop the opening.
    if (currentFile_.isEmpty()) {
        QString error;
        AddToScriptHistory(box_->toPlainText(), HistoryReason::Replaced, &error);
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    // The keeper turns to the new file before the box's text changes; the other way round, the new
    // text could be kept as part of the script being left.
    keeper_.KeepChangesOf(currentFile_);
    // Newer kept changes replace the text whole, as one edit over the
    // file's: that text goes in whole first.
    if (const std::optional<Recovery> recovery = LoadRecoveryFor(currentFile_);
        recovery && !(recovery->written < QFileInfo(currentFile_).lastModified())) {
        box_->setPlainText(read.text);
    } else {
        box_->LoadText(read.text);
    }
    // The box now matches the file, so it starts unmodified. Recovered changes are put in later as
    // an edit, which sets the flag again.
    box_->document()->setModified(false);
    fileLayout_ = read.layout;
    RememberRecentFile(settings_, currentFile_);
    // Set only after the text went in: an Ended signal for the load being replaced would otherwise
    // take this name and finish the wrong opening.
    opening_ = name;
    UpdateTitle();
    // A text that went in at once has no load left to end, so the second stage is called directly;
    // for a longer one the Ended signal brings it.
    if (box_->Loading()) {
        ShowLoadProgress(box_->Load()->Percent());
    } else {
        EndOpen(true);
    }
    return true;
}

void FileSession::ShowLoadProgress(int percent) {
    if (!opening_.isEmpty()) emit Progress(u"Opening %1\u2026 %2%"_s.arg(opening_).arg(percent));
}

void FileSession::EndOpen(bool whole) {
    // Taking the name also empties it, so a further end signal finds nothing to do and an opening
    // is finished once.
    const QString name = std::exchange(opening_, QString());
    if (name.isEmpty() || !whole) {
        return;  // the text was replaced before it was all in
    }
    // Lines past the first part are there only now.
    box_->SetBreakpoints(RememberedBreakpoints(currentFile_));
    QStringList said{u"Opened %1"_s.arg(name)};
    if (const QString escaped = DescribeEscapedBytes(fileLayout_); !escaped.isEmpty()) {
        said << escaped;
    }
    // This comes after the remembered breakpoints because recovered changes bring their own, which
    // must replace them.
    if (const QString recovered = ApplyRecovery(); !recovered.isEmpty()) {
        said << recovered;
    }
    UpdateTitle();
    emit Message(said.join(u"; "_s));
}

void FileSession::ShowUnnamedScript() {
    if (currentFile_.isEmpty()) {
        emit Message(u"This is the unnamed script already"_s);
        return;
    }
    if (!MayDiscardChanges()) {
        return;
    }
    const QString left = QFileInfo(currentFile_).fileName();
    // Emptied before the box changes, so that a title update set off by the change already sees
    // the unnamed script.
    currentFile_.clear();
    keeper_.KeepUnnamed();
    box_->clear();
    keeper_.Restore();
    box_->document()->setModified(false);
    UpdateTitle();
    emit Message(u"Closed %1; this is the unnamed script"_s.arg(left));
}

bool FileSession::Save() {
    if (currentFile_.isEmpty()) {
        return ChooseToSaveAs();
    }
    return SaveAs(currentFile_);
}

bool FileSession::SaveAs(const QString& path) {
    box_->FinishLoading();  // the one place that writes the box's text to a file
    // A new file is laid out afresh; a named one keeps its line ends and mark.
    ScriptLayout written;
    // toRawText leaves no-break spaces as they are, where toPlainText would turn them into plain
    // ones. Paragraph ends arrive as U+2029 rather than newlines.
    const QString error = WriteScriptFile(path, box_->document()->toRawText(),
                                          currentFile_.isEmpty() ? ScriptLayout{} : fileLayout_, &written);
    const QString name = QFileInfo(path).fileName();
    if (!error.isEmpty()) {
        emit Message(u"Cannot save %1: %2"_s.arg(name, error));
        return false;
    }
    // This still asks about the script as it was before the save, so it must run before
    // currentFile_ changes: saving a.fm as b.fm drops what is kept for a.fm, while an unnamed
    // script that gets a name stays in its own kept file.
    if (currentFile_.isEmpty()) {
        keeper_.SaveNow();
    } else {
        keeper_.ForgetChanges();
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    keeper_.KeepChangesOf(currentFile_);
    // The set yields the lines in ascending order without duplicates, so the same breakpoints make
    // the same list and RememberBreakpoints can tell that nothing changed.
    RememberBreakpoints(currentFile_, [this] {
        const std::set<int> lines = box_->Breakpoints();
        return QList<int>(lines.begin(), lines.end());
    }());
    // The layout really written, so that a file saved for the first time keeps it at the next
    // save.
    fileLayout_ = written;
    box_->document()->setModified(false);
    RememberRecentFile(settings_, currentFile_);
    UpdateTitle();
    emit Message(u"Saved %1"_s.arg(name));
    return true;
}

QString FileSession::ApplyRecovery() {
    const std::optional<Recovery> recovery = LoadRecoveryFor(currentFile_);
    if (!recovery) {
        return QString();
    }
    const QString written = recovery->written.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // The same comparison as in Open, which chose by it how to load the text; the two must stay
    // alike. Equal times count as newer: changes kept at the very moment of the file's own time
    // are put back.
    if (recovery->written < QFileInfo(currentFile_).lastModified()) {
        // The file was saved after the changes were kept: they stay in the history.
        QString error;
        // The kept copy goes only once the history has the text; if that fails, it is found again
        // at the next opening.
        if (AddToScriptHistory(recovery->script.text, HistoryReason::OlderRecovery, &error)) {
            RemoveRecoveryFor(currentFile_);
        }
        return u"unsaved changes from %1, older than the file, are in the restore list (Ctrl+Shift+R)"_s.arg(written);
    }
    // One edit over the file's text: Ctrl+Z shows the file as saved.
    QTextCursor all(box_->document());
    all.select(QTextCursor::Document);
    all.insertText(recovery->script.text);
    box_->SetBreakpoints(recovery->script.breakpoints);
    QTextCursor cursor = box_->textCursor();
    // characterCount includes the closing paragraph end, so the last position is one less: "abc"
    // counts 4 and the cursor may stand at 3 at most. A kept position past the end is pulled back
    // to it.
    cursor.setPosition(qMin(recovery->script.cursor, box_->document()->characterCount() - 1));
    box_->setTextCursor(cursor);
    return u"the unsaved changes kept at %1 are back (Ctrl+Z shows the file as saved)"_s.arg(written);
}

void FileSession::ReplaceScript(const QString& text, const QString& message) {
    QString error;
    // Without a copy in the history the box is not touched, since undo alone would not outlast the
    // window.
    if (!AddToScriptHistory(box_->toPlainText(), HistoryReason::Replaced, &error)) {
        emit Message(u"Not restored: the script in the box could not be put in the history (%1)"_s.arg(error));
        return;
    }
    QTextCursor all(box_->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    emit Message(message);
}

void FileSession::ShowRestoreList() {
    RestoreListDialog list(GatherRestoreItems(keeper_.Directory(), keeper_.Path()), window_);
    list.exec();
    // The dialog only notes the wish to clear; the question and the deletion happen here, and
    // nothing is restored afterwards.
    if (list.HistoryCleared()) {
        const QList<HistoryEntry> history = ScriptHistory();
        if (QMessageBox::question(window_, kCaption,
                                  u"Delete the %1 scripts of the history? They cannot be brought back."_s.arg(
                                      history.size())) != QMessageBox::Yes) {
            return;
        }
        emit Message(ClearScriptHistory() ? u"The history of scripts is cleared"_s
                                          : u"Some scripts of the history could not be removed"_s);
        return;
    }
    const RestoreItem* item = list.Chosen();
    if (item == nullptr) {
        return;
    }
    // Kept changes of a named file return by opening that file: EndOpen finds them through
    // ApplyRecovery. Open also asks about changes now in the box.
    if (item->kind == RestoreItem::Kind::Recovery) {
        Open(item->file);
        return;
    }
    // Other texts are restored into the unnamed script, so a named file is left first.
    // ShowUnnamedScript returns nothing, and a currentFile_ still set is the sign that the user
    // cancelled or the save failed.
    if (!currentFile_.isEmpty()) {
        ShowUnnamedScript();
        if (!currentFile_.isEmpty()) {
            return;  // the named file's changes were not settled
        }
    }
    const RestoreItem chosen = *item;
    ReplaceScript(chosen.text, u"Restored: %1 (Ctrl+Z takes it back)"_s.arg(DescribeRestoreItem(chosen)));
    // ReplaceScript returns nothing either, so the box is compared with the chosen text: the other
    // window's file is removed only when its text has arrived. If the two differ at all, the file
    // stays.
    if (chosen.kind == RestoreItem::Kind::OtherWindow && box_->toPlainText() == chosen.text) {
        QFile::remove(chosen.path);  // it is this window's script now
    }
}

void FileSession::ChooseToOpen() {
    const QString start = OpenStartFolder(currentFile_, RecentFiles(settings_));
    const QString path = QFileDialog::getOpenFileName(window_, u"Open Script"_s, start, ScriptFileFilters());
    if (!path.isEmpty()) {
        Open(path);
    }
}

bool FileSession::ChooseToSaveAs() {
    // Given a file's path, the dialog opens in its folder with the name filled in.
    const QString start =
        currentFile_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : currentFile_;
    std::unique_ptr<QFileDialog> dialog(NewScriptSaveDialog(window_, start));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return false;
    }
    return SaveAs(dialog->selectedFiles().first());
}

void FileSession::UpdateTitle() {
    if (currentFile_.isEmpty()) {
        window_->setWindowTitle(kCaption);
        window_->setWindowModified(false);
        return;
    }
    window_->setWindowTitle(QFileInfo(currentFile_).fileName() + u"[*] \u2014 "_s + kCaption);
    window_->setWindowModified(box_->document()->isModified());
}

bool FileSession::MayDiscardChanges() {
    // The unnamed script is never asked about, as it is kept on disk without a save.
    if (currentFile_.isEmpty() || !box_->document()->isModified()) {
        return true;
    }
    QMessageBox ask(QMessageBox::Warning, kCaption,
                    u"%1 has changes that are not saved."_s.arg(QFileInfo(currentFile_).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    ask.setObjectName(u"UnsavedChanges"_s);
    ask.setDefaultButton(QMessageBox::Save);
    GiveButtonsMnemonics(ask);
    switch (ask.exec()) {
        // A failed write returns false, so the caller stops and the text stays in the box.
        case QMessageBox::Save: return Save();
        // The kept copy goes with the changes; otherwise the next opening of the file would bring
        // them back.
        case QMessageBox::Discard: keeper_.ForgetChanges(); return true;
        default: return false;
    }
}

QMenu* FileSession::RecentMenu() {
    recentMenu_->clear();
    const QStringList files = RecentFiles(settings_);
    for (const QString& path : files) {
        QAction* open = recentMenu_->addAction(QFileInfo(path).fileName() + u"  \u2014  "_s + path);
        connect(open, &QAction::triggered, this, [this, path] {
            // An entry is dropped only when its file is gone. Cancelling the question, or a file
            // that exists but cannot be read, leaves it in the menu.
            if (!Open(path) && !QFileInfo::exists(path)) {
                ForgetRecentFile(settings_, path);
            }
        });
    }
    recentMenu_->setEnabled(!files.isEmpty());
    return recentMenu_;
}
