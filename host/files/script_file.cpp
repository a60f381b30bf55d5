#include "files/script_file.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Files beyond this are surely no scripts; reading them would only hang
// the dialog.
constexpr qint64 kLargestScript = qint64{256} * 1024 * 1024;

ScriptFileRead Refused(const QString& error) {
    ScriptFileRead read;
    read.error = error;
    return read;
}

// The 1-based line of byte `offset`.
qsizetype LineOf(const QByteArray& bytes, qsizetype offset) { return bytes.first(offset).count('\n') + 1; }

// The offset of the first byte that does not continue valid UTF-8, or -1.
qsizetype FirstInvalidUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        int continuation;
        unsigned minimum;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3, minimum = 0x10000;
        } else {
            return i;
        }
        if (i + continuation >= size) {
            return i;
        }
        unsigned code = lead & (0x3F >> continuation);
        for (int k = 1; k <= continuation; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) {
                return i;
            }
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return i;
        }
        i += continuation + 1;
    }
    return -1;
}

}  // namespace

ScriptFileRead DecodeScriptBytes(const QByteArray& bytes) {
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        return Refused(QStringLiteral("It holds a NUL byte (line %1), so it is not a script text.").arg(LineOf(bytes, nul)));
    }
    if (const qsizetype bad = FirstInvalidUtf8(bytes); bad >= 0) {
        return Refused(QStringLiteral("It is not valid UTF-8 text (line %1).").arg(LineOf(bytes, bad)));
    }
    QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ScriptFileRead read;
    read.ok = true;
    read.text = text;
    return read;
}

ScriptFileRead ReadScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Refused(file.errorString());
    }
    if (file.size() > kLargestScript) {
        return Refused(QStringLiteral("It is larger than %1 MiB.").arg(kLargestScript / (1024 * 1024)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Refused(file.errorString());
    }
    return DecodeScriptBytes(bytes);
}

QString WriteScriptFile(const QString& path, const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QByteArray bytes = lines.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return QString();
}
