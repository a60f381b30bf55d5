/*
 * Keeps scripts taken out of the box as separate files whose names carry the time, a counter and
 * the reason. The name is the only index: EntryFiles sorts by it, ScriptHistory reads time and
 * reason back from it, and DropBeyondLimits deletes from its old end. A change to the name's form
 * therefore has to be made in AddToScriptHistory and kEntryName together. Adding saves first and
 * trims afterwards.
 */
#include "files/script_history.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>

#include "files/host_paths.h"
#include "files/kept_script.h"
#include "files/private_file.h"

using namespace Qt::StringLiterals;

namespace {

struct ReasonName {
    HistoryReason reason;
    const char16_t* word;  // in the file name
    const char16_t* description;
};

// Each word may hold only the letters a to z, or kEntryName would not match the file's name and
// the entry would be neither listed nor trimmed.
constexpr std::array kReasons = {
    ReasonName{HistoryReason::Clean, u"clean", u"removed by Clean"},
    ReasonName{HistoryReason::Replaced, u"replaced", u"replaced by another script"},
    ReasonName{HistoryReason::OtherWindow, u"window", u"kept by a window closed earlier"},
    ReasonName{HistoryReason::OlderRecovery, u"recovery", u"unsaved changes older than their file"},
};

const QRegularExpression kEntryName(u"^(\\d{13})-(\\d{1,6})-([a-z]+)$"_s);

QString WordOf(HistoryReason reason) {
    for (const ReasonName& name : kReasons) {
        if (name.reason == reason) return QString::fromUtf16(name.word);
    }
    return u"clean"_s;
}

// Oldest first, as the names sort.
QFileInfoList EntryFiles() {
    QFileInfoList files;
    for (const QFileInfo& file : QDir(ScriptHistoryDirectory()).entryInfoList(QDir::Files, QDir::Name)) {
        if (kEntryName.match(file.fileName()).hasMatch()) {
            files << file;
        }
    }
    return files;
}

void DropBeyondLimits() {
    QFileInfoList files = EntryFiles();
    qint64 total = 0;
    for (const QFileInfo& file : files) {
        total += file.size();
    }
    // The last remaining entry stays even if it alone exceeds the byte limit.
    while (files.size() > 1 && (files.size() > kScriptHistoryCount || total > kScriptHistoryBytes)) {
        total -= files.first().size();
        QFile::remove(files.first().absoluteFilePath());
        files.removeFirst();
    }
}

}  // namespace

QString ScriptHistoryDirectory() { return StateDirectory() + u"/history"_s; }

QString DescribeReason(HistoryReason reason) {
    for (const ReasonName& name : kReasons) {
        if (name.reason == reason) return QString::fromUtf16(name.description);
    }
    return QString();
}

QString FirstLineOf(const QString& text, int length) {
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        const QString trimmed = line.trimmed().toString();
        if (!trimmed.isEmpty()) {
            // The ellipsis takes the place of one character, so a cut line has exactly `length` of
            // them: with 5, "abcdefg" becomes "abcd" and the ellipsis.
            return trimmed.size() <= length ? trimmed : trimmed.first(length - 1) + u'\u2026';
        }
    }
    return QString();
}

bool AddToScriptHistory(const QString& text, HistoryReason reason, QString* error) {
    if (text.trimmed().isEmpty()) {
        return true;
    }
    const QFileInfoList files = EntryFiles();
    QString newest;
    if (!files.isEmpty() && LoadHistoryEntry(files.last().absoluteFilePath(), &newest) && newest == text) {
        return true;  // already the newest entry
    }
    // Padding to 13 digits makes names sort by time and fit kEntryName: 999 becomes 0000000000999.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch()).rightJustified(13, u'0');
    QString path;
    // Counts up until the name is free, so a second entry with the same millisecond and reason
    // does not replace the first.
    for (int n = 1;; ++n) {
        path = u"%1/%2-%3-%4"_s.arg(ScriptHistoryDirectory(), stamp).arg(n).arg(WordOf(reason));
        if (!QFileInfo::exists(path)) break;
    }
    if (!SaveKeptScript(path, KeptScript{text, 0, {}}, error)) {
        return false;
    }
    DropBeyondLimits();
    return true;
}

QList<HistoryEntry> ScriptHistory() {
    QList<HistoryEntry> entries;
    const QFileInfoList files = EntryFiles();
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const QRegularExpressionMatch name = kEntryName.match(file->fileName());
        HistoryEntry entry;
        entry.path = file->absoluteFilePath();
        // Taken from the name, so copying or touching the file does not change it.
        entry.written = QDateTime::fromMSecsSinceEpoch(name.captured(1).toLongLong());
        for (const ReasonName& known : kReasons) {
            if (name.captured(3) == QString::fromUtf16(known.word)) entry.reason = known.reason;
        }
        entry.bytes = file->size();
        QString text;
        // An entry that cannot be loaded is left out of the list but stays on disk and still
        // counts towards the limits.
        if (LoadHistoryEntry(entry.path, &text)) {
            entry.firstLine = FirstLineOf(text);
            entries << entry;
        }
    }
    return entries;
}

bool LoadHistoryEntry(const QString& path, QString* text) {
    const KeptScriptLoad load = LoadKeptScript(path);
    if (load.outcome != KeptScriptLoad::Outcome::Loaded) {
        return false;
    }
    *text = load.script.text;
    return true;
}

bool ClearScriptHistory() {
    bool all = true;
    for (const QFileInfo& file : EntryFiles()) {
        // The removal stands before `&& all` so that it runs for every file even after one has
        // failed.
        all = QFile::remove(file.absoluteFilePath()) && all;
    }
    return all;
}
