// The script box's text and cursor as a file, so that what was typed is
// there again when the dialog next opens.
//
// The file is one header line, "Brindlecombe script 1 cursor <n> bytes <n>"
// (then " breakpoints <line>,<line>..." when there are any), then the text
// in UTF-8, exactly that many bytes. The count lets a cut-off file be told
// from a whole one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct KeptScript {
    QString text;
    int cursor = 0;          // a position in `text`
    QList<int> breakpoints;  // lines, from 1
};

struct KeptScriptLoad {
    enum class Outcome { NoFile, Loaded, Damaged, Unreadable };
    Outcome outcome = Outcome::NoFile;
    KeptScript script;  // empty unless Loaded
    QString problem;    // why it could not be used
};

// StateDirectory()/script, the first window's kept script.
QString KeptScriptPath();

KeptScriptLoad LoadKeptScript(const QString& path);
// The same from a file's bytes, which `LoadKeptScript` reads.
KeptScriptLoad ParseKeptScript(const QByteArray& bytes);
QByteArray KeptScriptBytes(const KeptScript& script);

// Written as WritePrivateFile writes (whole or not at all, mode 0600).
bool SaveKeptScript(const QString& path, const KeptScript& script, QString* error);
