/*
 * Writes files through QSaveFile, which fills a temporary file and renames it over the old one on
 * commit, and moves damaged files aside. Both writers share one routine; the private one also
 * creates a missing folder and limits the file to its owner. Failures return false with the reason
 * in `error`, which is written without a test and so must not be null.
 */
#include "files/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

// Unbuffered: a buffered QSaveFile can lose a failed flush and still
// rename a cut-off file over the old one.
bool WriteFile(const QString& path, const QByteArray& bytes, bool ownerOnly, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (ownerOnly) {
        // Set before the first byte goes in, so the content is not written under a wider mode
        // first.
        file.setPermissions(kOwnerOnly);
    }
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        file.cancelWriting();
        file.commit();  // removes the temporary file
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            *error = u"cannot create the folder %1"_s.arg(folder);
            return false;
        }
        // Only a folder made here is narrowed; one that was there keeps its mode. If mkpath made
        // several levels, this reaches the last alone.
        QFile::setPermissions(folder, kOwnerFolder);
    }
    return WriteFile(path, bytes, true, error);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    return WriteFile(path, bytes, false, error);
}

QString MoveAside(const QString& path) {
    const QString stem = path + u".damaged-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = stem;
    // Two files moved within the same second would share a name, so the second gets "-2", the
    // third "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = stem + u'-' + QString::number(n);
    }
    // An empty result means the file is still in its old place.
    return QFile::rename(path, aside) ? aside : QString();
}
