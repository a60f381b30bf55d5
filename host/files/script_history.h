// The scripts the dialog took out of the script box (by Clean, by opening a
// file over them, by restoring another over them), kept on disk so that any
// of them can be brought back after any restart.
//
// Each is a kept-script file of its own in StateDirectory()/history, named
// "<milliseconds since 1970, 13 digits>-<n>-<why>", written whole or not at
// all, mode 0600. The newest kScriptHistoryCount stay, and older ones go
// while all together hold more than kScriptHistoryBytes (the newest always
// stays).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

constexpr int kScriptHistoryCount = 20;
constexpr qint64 kScriptHistoryBytes = qint64{32} * 1024 * 1024;

// Why a script went into the history; a word of its file name.
enum class HistoryReason { Clean, Replaced, OtherWindow, OlderRecovery };

struct HistoryEntry {
    QString path;
    QDateTime written;  // local time
    HistoryReason reason = HistoryReason::Clean;
    QString firstLine;  // the first line that is not blank, shortened
    qint64 bytes = 0;
};

QString ScriptHistoryDirectory();

// Adds `text` (unless it is empty or blank), then drops what the limits
// exclude. False, with the reason in `error`, when it could not be written.
bool AddToScriptHistory(const QString& text, HistoryReason reason, QString* error);

// Newest first.
QList<HistoryEntry> ScriptHistory();

// The text of an entry; false when it cannot be read.
bool LoadHistoryEntry(const QString& path, QString* text);

// Removes every entry; false when one could not be removed.
bool ClearScriptHistory();

// "removed by Clean", "replaced by an opened file", ...
QString DescribeReason(HistoryReason reason);

// The first line of `text` that holds more than white space, cut to
// `length` characters with an ellipsis.
QString FirstLineOf(const QString& text, int length = 60);
