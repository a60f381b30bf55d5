// Unsaved changes to a named file, kept beside the unnamed scripts so that
// a crash loses none of them: StateDirectory()/recovery/<hash of the file's
// absolute path>, the line "Brindlecombe recovery 1 <percent-encoded path>"
// and then a kept script (see kept_script.h). Written whole or not at all,
// mode 0600.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "files/kept_script.h"

struct Recovery {
    QString file;  // the named file the changes belong to
    KeptScript script;
    QDateTime written;  // when the changes were kept
};

QString RecoveryDirectory();
QString RecoveryPathFor(const QString& file);

bool SaveRecovery(const QString& file, const KeptScript& script, QString* error);
std::optional<Recovery> LoadRecoveryFor(const QString& file);
// Every recovery that can be read, newest first.
QList<Recovery> AllRecoveries();
void RemoveRecoveryFor(const QString& file);
