/*
 * Keeps the recent scripts as one list of absolute paths under a single settings key. Remembering
 * and forgetting both read the list, take out the path in absolute form and store the result, so
 * relative and absolute spellings of a file share one entry.
 */
#include "files/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("Files/Recent");

}  // namespace

QStringList RecentFiles(const QSettings& settings) {
    return settings.value(kKey).toStringList().mid(0, kRecentFileCount);
}

void RememberRecentFile(QSettings& settings, const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles(settings);
    files.removeAll(absolute);
    files.prepend(absolute);
    settings.setValue(kKey, files.mid(0, kRecentFileCount));
}

void ForgetRecentFile(QSettings& settings, const QString& path) {
    QStringList files = RecentFiles(settings);
    files.removeAll(QFileInfo(path).absoluteFilePath());
    settings.setValue(kKey, files);
}
