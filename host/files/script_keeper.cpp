#include "files/script_keeper.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <utility>

#include "files/kept_script.h"

using namespace Qt::StringLiterals;

ScriptKeeper::ScriptKeeper(QPlainTextEdit* box, QString path,
                           std::function<void(const QString&)> report)
    : box_(box), path_(std::move(path)), report_(std::move(report)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &ScriptKeeper::SaveNow);
    connect(box_, &QPlainTextEdit::textChanged, this, &ScriptKeeper::NoteChange);
    connect(box_, &QPlainTextEdit::cursorPositionChanged, this, &ScriptKeeper::NoteChange);
}

ScriptKeeper::~ScriptKeeper() { SaveNow(); }

void ScriptKeeper::Restore() {
    const KeptScriptLoad load = LoadKeptScript(path_);
    if (load.outcome == KeptScriptLoad::Outcome::Loaded) {
        box_->setPlainText(load.script.text);
        QTextCursor cursor = box_->textCursor();
        cursor.setPosition(load.script.cursor);
        box_->setTextCursor(cursor);
        box_->ensureCursorVisible();
    } else if (load.outcome != KeptScriptLoad::Outcome::NoFile) {
        const QString aside = path_ + u".damaged"_s;
        QFile::remove(aside);
        const bool moved = QFile::rename(path_, aside);
        report_(u"The kept script %1 could not be read (%2); the script box starts empty.%3"_s.arg(
            path_, load.problem, moved ? u" The file is now %1."_s.arg(aside) : QString()));
    }
    saveTimer_.stop();
    unsaved_ = false;
}

void ScriptKeeper::SetKeeping(bool on) {
    keeping_ = on;
    unsaved_ = false;
    saveTimer_.stop();
}

void ScriptKeeper::NoteChange() {
    if (!keeping_) {
        return;
    }
    unsaved_ = true;
    saveTimer_.start();
}

void ScriptKeeper::SaveNow() {
    saveTimer_.stop();
    if (!unsaved_) {
        return;
    }
    QString error;
    // The raw text keeps every character as typed (no-break spaces
    // included); only the separators between blocks become line feeds.
    QString text = box_->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    const KeptScript script{text, box_->textCursor().position()};
    if (SaveKeptScript(path_, script, &error)) {
        unsaved_ = false;
        saveFailing_ = false;
        return;
    }
    if (!saveFailing_) {
        saveFailing_ = true;
        report_(u"The script could not be kept in %1: %2"_s.arg(path_, error));
    }
}
