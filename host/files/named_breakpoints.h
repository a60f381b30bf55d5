// The breakpoints of named files, kept across sessions in
// StateDirectory()/breakpoints.conf, one entry per file.
#pragma once

#include <QList>
#include <QString>

void RememberBreakpoints(const QString& file, const QList<int>& lines);
QList<int> RememberedBreakpoints(const QString& file);
