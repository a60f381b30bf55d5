/*
 * Stores a file's breakpoints in an INI file as a list of strings, the file's path first and its
 * lines after it. The entry's key is a hash of the absolute path, and reading compares the stored
 * path as well, so an entry that belongs to another path yields no lines.
 */
#include "files/named_breakpoints.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "files/host_paths.h"

using namespace Qt::StringLiterals;

namespace {

// A key without the slashes QSettings would take for groups.
QString KeyOf(const QString& file) {
    // A relative and an absolute name of one file share a key; symbolic links are not resolved, so
    // a link has its own.
    const QByteArray path = QFileInfo(file).absoluteFilePath().toUtf8();
    return u"Files/"_s + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

}  // namespace

void RememberBreakpoints(const QString& file, const QList<int>& lines) {
    // A file without an entry reads as an empty list, so saving one without breakpoints writes
    // nothing.
    if (RememberedBreakpoints(file) == lines) {
        return;
    }
    QSettings store(StateDirectory() + u"/breakpoints.conf"_s, QSettings::IniFormat);
    if (lines.isEmpty()) {
        store.remove(KeyOf(file));
        return;
    }
    QStringList values{QFileInfo(file).absoluteFilePath()};
    for (int line : lines) {
        values << QString::number(line);
    }
    store.setValue(KeyOf(file), values);
}

QList<int> RememberedBreakpoints(const QString& file) {
    const QSettings store(StateDirectory() + u"/breakpoints.conf"_s, QSettings::IniFormat);
    const QStringList values = store.value(KeyOf(file)).toStringList();
    QList<int> lines;
    if (values.isEmpty() || values.first() != QFileInfo(file).absoluteFilePath()) {
        return lines;
    }
    for (qsizetype i = 1; i < values.size(); ++i) {
        lines << values[i].toInt();
    }
    return lines;
}
