/*
 * Writes the bytes through a QSaveFile, whose target changes only at commit(), so a short write
 * leaves the old file.
 */
#include "output/output_file.h"

#include <QSaveFile>

QString WriteOutputFile(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.commit()) {
        return file.errorString();
    }
    return QString();
}
