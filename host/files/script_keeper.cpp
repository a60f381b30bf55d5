#include "files/script_keeper.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <utility>

#include "editor/code_editor.h"
#include "files/kept_script.h"
#include "files/kept_slots.h"
#include "files/named_breakpoints.h"
#include "files/private_file.h"
#include "files/recovery_file.h"
#include "files/script_history.h"

using namespace Qt::StringLiterals;

namespace {

// The raw text keeps every character as typed (no-break spaces included);
// only the separators between blocks become line feeds.
QString BoxText(const CodeEditor* box) {
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QList<int> BreakpointList(const CodeEditor* box) {
    const std::set<int> lines = box->Breakpoints();
    return QList<int>(lines.begin(), lines.end());
}

}  // namespace

ScriptKeeper::ScriptKeeper(CodeEditor* box, const QString& directory, std::function<void(const QString&)> report)
    : box_(box), directory_(directory), slot_(KeptSlot::Claim(directory)), report_(std::move(report)) {
    // Without a lock (the folder cannot be written) the first file is used,
    // and saving will say why it fails.
    path_ = slot_ ? slot_->Path() : KeptSlotPath(directory, 1);
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &ScriptKeeper::SaveNow);
    connect(box_, &QPlainTextEdit::textChanged, this, &ScriptKeeper::NoteChange);
    connect(box_, &QPlainTextEdit::cursorPositionChanged, this, &ScriptKeeper::NoteChange);
    connect(box_, &CodeEditor::BreakpointsChanged, this, &ScriptKeeper::NoteChange);
}

ScriptKeeper::~ScriptKeeper() { SaveNow(); }

void ScriptKeeper::TakeOverNewest() {
    QString newest = QFileInfo(path_).isFile() ? path_ : QString();
    for (const QString& other : UnclaimedKeptFiles(directory_, path_)) {
        if (newest.isEmpty() || QFileInfo(other).lastModified() > QFileInfo(newest).lastModified()) {
            newest = other;
        }
    }
    if (newest.isEmpty() || newest == path_) {
        return;
    }
    // This window's old text stays in the history before the newest takes its place.
    const KeptScriptLoad own = LoadKeptScript(path_);
    QString error;
    if (own.outcome == KeptScriptLoad::Outcome::Loaded &&
        !AddToScriptHistory(own.script.text, HistoryReason::OtherWindow, &error)) {
        return;
    }
    if (own.outcome != KeptScriptLoad::Outcome::NoFile && own.outcome != KeptScriptLoad::Outcome::Loaded) {
        MoveAside(path_);
    }
    QFile::remove(path_);
    QFile::rename(newest, path_);
}

void ScriptKeeper::Restore() {
    if (!restoredOnce_) {
        restoredOnce_ = true;
        TakeOverNewest();
        if (slot_ && slot_->Number() > 1) {
            report_(u"Another window is open: this one keeps its unnamed script in %1 (Ctrl+Shift+R lists the others)"_s.arg(path_));
        }
    }
    const KeptScriptLoad load = LoadKeptScript(path_);
    if (load.outcome == KeptScriptLoad::Outcome::Loaded) {
        box_->setPlainText(load.script.text);
        box_->SetBreakpoints(load.script.breakpoints);
        QTextCursor cursor = box_->textCursor();
        cursor.setPosition(load.script.cursor);
        box_->setTextCursor(cursor);
        box_->ensureCursorVisible();
    } else if (load.outcome != KeptScriptLoad::Outcome::NoFile) {
        const QString aside = MoveAside(path_);
        report_(u"The kept script %1 could not be read (%2); the script box starts empty.%3"_s.arg(
            path_, load.problem, aside.isEmpty() ? QString() : u" The file is now %1."_s.arg(aside)));
    }
    saveTimer_.stop();
    unsaved_ = false;
}

void ScriptKeeper::KeepUnnamed() {
    namedFile_.clear();
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::KeepChangesOf(const QString& file) {
    namedFile_ = QFileInfo(file).absoluteFilePath();
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::ForgetChanges() {
    if (!namedFile_.isEmpty()) {
        RemoveRecoveryFor(namedFile_);
    }
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::NoteChange() {
    unsaved_ = true;
    saveTimer_.start();
}

void ScriptKeeper::Report(bool ok, const QString& where, const QString& error) {
    if (ok) {
        saveFailing_ = false;
        return;
    }
    if (!saveFailing_) {
        saveFailing_ = true;
        report_(u"The script cannot be kept in %1: %2. What is on disk stays as it was."_s.arg(where, error));
    }
}

void ScriptKeeper::SaveNow() {
    saveTimer_.stop();
    if (!unsaved_) {
        return;
    }
    unsaved_ = false;
    QString error;
    if (namedFile_.isEmpty()) {
        const bool ok = SaveKeptScript(path_, KeptScript{BoxText(box_), box_->textCursor().position(), BreakpointList(box_)}, &error);
        unsaved_ = !ok;
        Report(ok, path_, error);
        return;
    }
    RememberBreakpoints(namedFile_, BreakpointList(box_));
    if (!box_->document()->isModified()) {
        RemoveRecoveryFor(namedFile_);
        return;
    }
    const bool ok = SaveRecovery(namedFile_, KeptScript{BoxText(box_), box_->textCursor().position(), BreakpointList(box_)}, &error);
    unsaved_ = !ok;
    Report(ok, RecoveryPathFor(namedFile_), error);
}
