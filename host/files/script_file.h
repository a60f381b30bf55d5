// Script files on disk: UTF-8 with LF line breaks.
#pragma once

#include <QString>

struct ScriptFileRead {
    bool ok = false;
    QString text;   // the script, with "\n" line breaks
    QString error;  // why it was refused, for the user
};

// Reads a script. A file that holds a NUL byte or is not valid UTF-8 is
// refused with a message that says so (and where); "\r\n" and lone "\r"
// become "\n", and a leading byte order mark is dropped.
ScriptFileRead ReadScriptFile(const QString& path);

// Converts file contents as ReadScriptFile does.
ScriptFileRead DecodeScriptBytes(const QByteArray& bytes);

// Writes `text` as UTF-8 with "\n" line breaks, atomically: into a
// temporary file beside the target, renamed over it once complete, so a
// failure leaves the old file whole. Returns an empty text or the error.
QString WriteScriptFile(const QString& path, const QString& text);
