#include "files/kept_script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include "files/host_paths.h"

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression kHeader(u"^Brindlecombe script 1 cursor (\\d{1,10}) bytes (\\d{1,12})$"_s);

KeptScriptLoad Damaged(const QString& why) {
    return {KeptScriptLoad::Outcome::Damaged, {}, why};
}

}  // namespace

QString KeptScriptPath() { return StateDirectory() + u"/script"_s; }

KeptScriptLoad LoadKeptScript(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {KeptScriptLoad::Outcome::Unreadable, {}, file.errorString()};
    }
    const QByteArray header = file.readLine(200);
    const QByteArray body = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {KeptScriptLoad::Outcome::Unreadable, {}, file.errorString()};
    }
    const QRegularExpressionMatch fields = kHeader.match(QString::fromLatin1(header.trimmed()));
    if (!header.endsWith('\n') || !fields.hasMatch()) {
        return Damaged(u"its first line is not a script header"_s);
    }
    if (fields.captured(2).toLongLong() != body.size()) {
        return Damaged(u"it holds %1 bytes of script, not %2"_s.arg(body.size()).arg(fields.captured(2)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    KeptScript script{utf8.decode(body), 0};
    if (utf8.hasError()) {
        return Damaged(u"the script is not valid UTF-8"_s);
    }
    const qlonglong cursor = fields.captured(1).toLongLong();
    if (cursor > script.text.size()) {
        return Damaged(u"the cursor lies beyond the script's end"_s);
    }
    script.cursor = int(cursor);
    return {KeptScriptLoad::Outcome::Loaded, script, {}};
}

bool SaveKeptScript(const QString& path, const KeptScript& script, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = u"cannot create the folder %1"_s.arg(QFileInfo(path).absolutePath());
        return false;
    }
    const QByteArray body = script.text.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(u"Brindlecombe script 1 cursor %1 bytes %2\n"_s.arg(script.cursor).arg(body.size()).toLatin1());
    file.write(body);
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
