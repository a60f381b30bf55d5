// Files that are the user's alone: written whole or not at all, readable
// only by their owner, in folders only the owner can enter.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only once every byte is on disk, so that a full disk or a crash
// leaves the old file whole. False, with the reason in `error`, on failure.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// As WriteFileAtomically, the temporary file mode 0600 and renames it
// over `path` once complete, so a crash or a full disk leaves the old file
// whole. Creates the folder (mode 0700) when missing. On failure returns
// false and says why in `error`.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

// Moves a file that cannot be used aside to a name of its own beside it,
// "<name>.damaged-<UTC time>" (with "-2", "-3", ... when that is taken),
// so that no earlier damaged file is overwritten. Returns the new path, or
// an empty text when the move failed.
QString MoveAside(const QString& path);
