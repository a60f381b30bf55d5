// The scripts opened or saved last, newest first, kept in the settings.
#pragma once

#include <QStringList>

class QSettings;

constexpr int kRecentFileCount = 10;

QStringList RecentFiles(const QSettings& settings);
// Puts `path` first (once), keeping at most kRecentFileCount.
void RememberRecentFile(QSettings& settings, const QString& path);
void ForgetRecentFile(QSettings& settings, const QString& path);
