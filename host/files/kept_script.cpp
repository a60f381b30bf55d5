/*
 * Turns a kept script into bytes and back, and reads and writes those bytes as a file. Parsing
 * goes from the header to the byte count, the UTF-8 and the cursor; the first check that fails
 * gives Damaged with its reason and an empty script. A file that is absent or cannot be read has
 * an outcome of its own, so it is not mistaken for a damaged one.
 */
#include "files/kept_script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "files/host_paths.h"
#include "files/private_file.h"

using namespace Qt::StringLiterals;

namespace {

// The digit limits keep the numbers in range: nine digits fit the int of a breakpoint, ten and
// twelve the qlonglong of the cursor and the byte count.
const QRegularExpression kHeaderPattern(
    u"^Brindlecombe script 1 cursor (\\d{1,10}) bytes (\\d{1,12})(?: breakpoints (\\d{1,9}(?:,\\d{1,9})*))?$"_s);

KeptScriptLoad Damaged(const QString& why) { return {KeptScriptLoad::Outcome::Damaged, {}, why}; }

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
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this test a half-read file would be
    // called damaged.
    if (file.error() != QFileDevice::NoError) {
        return {KeptScriptLoad::Outcome::Unreadable, {}, file.errorString()};
    }
    return ParseKeptScript(bytes);
}

KeptScriptLoad ParseKeptScript(const QByteArray& bytes) {
    const qsizetype headerEnd = bytes.indexOf('\n');
    // Without a newline the header is taken as empty, since first() must not get -1; the test
    // below then refuses the file.
    const QByteArray header = bytes.first(headerEnd < 0 ? 0 : headerEnd);
    const QRegularExpressionMatch fields = kHeaderPattern.match(QString::fromLatin1(header));
    if (headerEnd < 0 || headerEnd > 1000 || !fields.hasMatch()) {
        return Damaged(u"its first line is not a script header"_s);
    }
    const QByteArray body = bytes.sliced(headerEnd + 1);
    // Both sides count bytes, not characters: "é" is one character but two bytes. Too many bytes
    // are refused as well as too few.
    if (fields.captured(2).toLongLong() != body.size()) {
        return Damaged(u"it holds %1 bytes of script, not %2"_s.arg(body.size()).arg(fields.captured(2)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    KeptScript script{utf8.decode(body), 0, {}};
    // Decoding happens as its result becomes the QString above, so the error can be asked for only
    // now.
    if (utf8.hasError()) {
        return Damaged(u"the script is not valid UTF-8"_s);
    }
    const qlonglong cursor = fields.captured(1).toLongLong();
    // A cursor equal to the size stands behind the last character and is allowed. It counts UTF-16
    // units, unlike the byte count.
    if (cursor > script.text.size()) {
        return Damaged(u"the cursor lies beyond the script's end"_s);
    }
    script.cursor = int(cursor);
    if (fields.hasCaptured(3)) {
        for (const QString& line : fields.captured(3).split(u',')) {
            script.breakpoints << line.toInt();
        }
    }
    return {KeptScriptLoad::Outcome::Loaded, script, {}};
}

QByteArray KeptScriptBytes(const KeptScript& script) {
    const QByteArray body = script.text.toUtf8();
    // The text "é" with the cursor behind it and breakpoints 3 and 7 gives "Brindlecombe script 1
    // cursor 1 bytes 2 breakpoints 3,7".
    QString header = u"Brindlecombe script 1 cursor %1 bytes %2"_s.arg(script.cursor).arg(body.size());
    // With no breakpoints the word is left out too, because the header pattern wants at least one
    // number after it.
    if (!script.breakpoints.isEmpty()) {
        QStringList lines;
        for (int line : script.breakpoints) {
            lines << QString::number(line);
        }
        header += u" breakpoints "_s + lines.join(u',');
    }
    return header.toLatin1() + '\n' + body;
}

bool SaveKeptScript(const QString& path, const KeptScript& script, QString* error) {
    return WritePrivateFile(path, KeptScriptBytes(script), error);
}
