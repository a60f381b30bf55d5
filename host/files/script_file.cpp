/*
 * Joins the codec to the disk. Reading checks the opening, the size and the read itself before
 * decoding, and each failure comes back as a DecodedScript whose `ok` is still false; writing
 * encodes first and hands the bytes to WriteFileAtomically.
 */
#include "files/script_file.h"

#include <QFile>

#include "files/private_file.h"

using namespace Qt::StringLiterals;

namespace {

// Files beyond this are surely no scripts; reading them would only hang
// the dialog.
constexpr qint64 kLargestScript = qint64{256} * 1024 * 1024;

DecodedScript Refused(const QString& error) {
    DecodedScript read;
    read.error = error;
    return read;
}

}  // namespace

DecodedScript ReadScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Refused(file.errorString());
    }
    if (file.size() > kLargestScript) {
        return Refused(u"It is larger than %1 MiB."_s.arg(kLargestScript / (1024 * 1024)));
    }
    const QByteArray bytes = file.readAll();
    // readAll gives back what it got before a failure, so without this test a partly read script
    // could pass as a whole one.
    if (file.error() != QFileDevice::NoError) {
        return Refused(file.errorString());
    }
    return DecodeScript(bytes);
}

QString WriteScriptFile(const QString& path, QStringView text, const ScriptLayout& layout, ScriptLayout* written) {
    const QByteArray bytes = EncodeScript(text, layout);
    QString error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        return error;
    }
    // Worked out from the bytes just written, since edits can change which lines there are and
    // whether their ends agree.
    if (written != nullptr) {
        *written = DecodeScript(bytes).layout;
    }
    return QString();
}

QString DescribeEscapedBytes(const ScriptLayout& layout) {
    if (layout.escapedBytes == 0) {
        return QString();
    }
    const QString count = layout.escapedBytes == 1 ? u"1 byte is"_s : u"%1 bytes are"_s.arg(layout.escapedBytes);
    return u"%1 not UTF-8 (tinted), saved and run unchanged"_s.arg(count);
}
