// The script box's text and cursor as a file, so that what was typed is
// there again when the dialog next opens.
//
// The file is one header line, "Brindlecombe script 1 cursor <n> bytes <n>",
// then the text in UTF-8, exactly that many bytes. The count lets a cut-off
// file be told from a whole one.
#pragma once

#include <QString>

struct KeptScript {
    QString text;
    int cursor = 0;  // a position in `text`
};

struct KeptScriptLoad {
    enum class Outcome { NoFile, Loaded, Damaged, Unreadable };
    Outcome outcome = Outcome::NoFile;
    KeptScript script;  // empty unless Loaded
    QString problem;    // why it could not be used
};

// StateDirectory()/script
QString KeptScriptPath();

KeptScriptLoad LoadKeptScript(const QString& path);

// Writes a temporary file beside `path` and renames it over `path`, so a
// crash leaves either the old file or the new one, never a mixture. Creates
// the directory if needed. On failure returns false and says why in `error`.
bool SaveKeptScript(const QString& path, const KeptScript& script, QString* error);
