#include "files/script_keeper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
// only the separators between blocks become line feeds (see KeptText).
QString BoxText(const CodeEditor* box) { return box->document()->toRawText(); }

KeptScript KeptText(KeptScript script) {
    script.text.replace(QChar::ParagraphSeparator, u'\n');
    return script;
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
    connect(&saveTimer_, &QTimer::timeout, this, &ScriptKeeper::SaveInBackground);
    writer_.setMaxThreadCount(1);  // one write after the other, in order
    // The writer's thread lives only while there is something to write, so
    // it starts with the rights the window's thread has at that moment.
    writer_.setExpiryTimeout(0);
    connect(box_, &QPlainTextEdit::textChanged, this, &ScriptKeeper::NoteChange);
    // A queued signal, not a queued functor made on the writer's thread:
    // the arguments go over in an event that Qt makes and frees itself.
    connect(this, &ScriptKeeper::WriteEnded, this, &ScriptKeeper::Finish, Qt::QueuedConnection);
    // A copy under way starts again after any change, colours included: the
    // lines it was going through may be gone.
    connect(box_->document(), &QTextDocument::contentsChange, this, &ScriptKeeper::RestartCopy);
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
            report_(u"Another window is open: this one keeps its unnamed script in %1 (Ctrl+Shift+R lists the others)"_s
                        .arg(path_));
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
    copy_.reset();
    unsaved_ = false;
}

void ScriptKeeper::KeepUnnamed() {
    copy_.reset();
    namedFile_.clear();
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::KeepChangesOf(const QString& file) {
    copy_.reset();
    namedFile_ = QFileInfo(file).absoluteFilePath();
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::ForgetChanges() {
    copy_.reset();
    writer_.waitForDone();  // a recovery being written would come back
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

std::function<bool(QString*)> ScriptKeeper::TakeWrite(QString* where, const QString* copied) {
    const auto snapshot = [this, copied] {
        return KeptScript{copied != nullptr ? *copied : BoxText(box_), box_->textCursor().position(),
                          BreakpointList(box_)};
    };
    if (namedFile_.isEmpty()) {
        *where = path_;
        return [path = path_, script = snapshot()](QString* error) {
            return SaveKeptScript(path, KeptText(script), error);
        };
    }
    RememberBreakpoints(namedFile_, BreakpointList(box_));
    if (!box_->document()->isModified()) {
        where->clear();
        return [file = namedFile_](QString*) {
            RemoveRecoveryFor(file);
            return true;
        };
    }
    *where = RecoveryPathFor(namedFile_);
    return [file = namedFile_, script = snapshot()](QString* error) {
        return SaveRecovery(file, KeptText(script), error);
    };
}

void ScriptKeeper::Finish(bool ok, const QString& where, const QString& error) {
    if (!ok) {
        unsaved_ = true;
    }
    if (!where.isEmpty()) {
        Report(ok, where, error);
    }
}

void ScriptKeeper::SaveNow() {
    // A part of a script is never kept: the load's last append is a change
    // like any other, which keeps the whole after the pause.
    if (box_->Loading()) return;
    copy_.reset();          // copied whole below
    writer_.waitForDone();  // what is being written lands first
    saveTimer_.stop();
    if (!unsaved_) {
        return;
    }
    unsaved_ = false;
    QString where;
    const std::function<bool(QString*)> write = TakeWrite(&where);
    QString error;
    const bool ok = write(&error);
    Finish(ok, where, error);
}

void ScriptKeeper::SaveInBackground() {
    if (box_->Loading()) {
        saveTimer_.start();
        return;
    }
    saveTimer_.stop();
    if (!unsaved_) {
        return;
    }
    if (!namedFile_.isEmpty() && !box_->document()->isModified()) {
        unsaved_ = false;
        QString where;
        Write(TakeWrite(&where, nullptr), where);
        return;
    }
    // The text is copied a slice at a time, between the keys typed
    // meanwhile; encoding and writing it run on the writer's thread.
    if (copy_) {
        RestartCopy();  // its slices go on
        return;
    }
    copy_.emplace();
    copy_->text.reserve(box_->document()->characterCount());
    copy_->next = box_->document()->begin();
    CopySome();
}

void ScriptKeeper::RestartCopy() {
    if (copy_) {
        copy_->text.clear();
        copy_->next = box_->document()->begin();
    }
}

void ScriptKeeper::CopySome() {
    if (!copy_) {
        return;
    }
    QElapsedTimer slice;
    slice.start();
    QTextBlock& next = copy_->next;
    while (next.isValid() && slice.elapsed() < kCopySliceMs) {
        for (int lines = 0; lines < 256 && next.isValid(); ++lines) {
            copy_->text += next.text();
            next = next.next();
            if (next.isValid()) {
                copy_->text += QChar::ParagraphSeparator;  // as the raw text separates blocks
            }
        }
    }
    if (next.isValid()) {
        QTimer::singleShot(0, this, &ScriptKeeper::CopySome);
        return;
    }
    unsaved_ = false;
    QString where;
    std::function<bool(QString*)> write = TakeWrite(&where, &copy_->text);
    copy_.reset();
    Write(std::move(write), where);
}

void ScriptKeeper::Write(std::function<bool(QString*)> write, const QString& where) {
    writer_.start([this, write = std::move(write), where] {
        QString error;
        const bool ok = write(&error);
        emit WriteEnded(ok, where, error);
    });
}
