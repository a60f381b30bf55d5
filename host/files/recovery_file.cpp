/*
 * Stores the unsaved script of a named file under a name hashed from that file's absolute path,
 * and reads it back. A hash cannot be turned back into a path, so a header line carries the path
 * itself: listing all recoveries relies on it, and looking one up checks against it. Saving,
 * looking up and removing go through RecoveryPathFor and so agree on the name. A recovery that
 * cannot be opened or parsed counts as absent.
 */
#include "files/recovery_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "files/host_paths.h"
#include "files/private_file.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray kHeader = "Brindlecombe recovery 1 ";

std::optional<Recovery> LoadRecovery(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype lineEnd = bytes.indexOf('\n');
    // kHeader holds no line feed, so after this test lineEnd lies at or beyond the header's end
    // and the slices below cannot have a negative length.
    if (!bytes.startsWith(kHeader) || lineEnd < 0) {
        return std::nullopt;
    }
    const KeptScriptLoad load = ParseKeptScript(bytes.sliced(lineEnd + 1));
    if (load.outcome != KeptScriptLoad::Outcome::Loaded) {
        return std::nullopt;
    }
    const QByteArray encoded = bytes.sliced(kHeader.size(), lineEnd - kHeader.size());
    return Recovery{QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)), load.script,
                    QFileInfo(path).lastModified()};
}

}  // namespace

QString RecoveryDirectory() { return StateDirectory() + u"/recovery"_s; }

QString RecoveryPathFor(const QString& file) {
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(file).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    return RecoveryDirectory() + u'/' + QString::fromLatin1(hash.toHex());
}

bool SaveRecovery(const QString& file, const KeptScript& script, QString* error) {
    const QString absolute = QFileInfo(file).absoluteFilePath();
    // Encoding turns a line feed in the path into %0A, so the header stays one line; slashes are
    // exempted and stay readable.
    const QByteArray bytes = kHeader + absolute.toUtf8().toPercentEncoding("/") + '\n' + KeptScriptBytes(script);
    return WritePrivateFile(RecoveryPathFor(absolute), bytes, error);
}

std::optional<Recovery> LoadRecoveryFor(const QString& file) {
    std::optional<Recovery> recovery = LoadRecovery(RecoveryPathFor(file));
    // The recovery's own name is only a hash, so the path in the header decides whether it belongs
    // to the file asked for.
    if (recovery && recovery->file != QFileInfo(file).absoluteFilePath()) {
        return std::nullopt;
    }
    return recovery;
}

QList<Recovery> AllRecoveries() {
    QList<Recovery> all;
    for (const QFileInfo& entry : QDir(RecoveryDirectory()).entryInfoList(QDir::Files)) {
        if (std::optional<Recovery> recovery = LoadRecovery(entry.absoluteFilePath())) {
            all << *recovery;
        }
    }
    std::sort(all.begin(), all.end(), [](const Recovery& a, const Recovery& b) { return a.written > b.written; });
    return all;
}

void RemoveRecoveryFor(const QString& file) { QFile::remove(RecoveryPathFor(file)); }
