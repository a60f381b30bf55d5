// Script files on disk, read and written byte for byte (see script_codec.h).
#pragma once

#include <QString>

#include "files/script_codec.h"

// Reads a script. Refused (with a message that says why, and where) when
// it cannot be read, is too large, or holds a NUL byte.
DecodedScript ReadScriptFile(const QString& path);

// Writes `text` laid out as `layout` says (a new file: a default layout),
// atomically: into a temporary file beside the target, renamed over it once
// complete, so a failure leaves the old file whole. Returns an empty text or
// the error; on success `written` (if given) holds the layout of the file
// as it now is.
QString WriteScriptFile(const QString& path, QStringView text, const ScriptLayout& layout,
                        ScriptLayout* written = nullptr);

// A sentence for the status line when a file holds bytes that are not
// UTF-8, or an empty text.
QString DescribeEscapedBytes(const ScriptLayout& layout);
