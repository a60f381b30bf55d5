/*
 * Copies the text piece by piece between line breaks, encoding each piece and joining them with
 * "\r\n".
 */
#include "run/engine_script.h"

#include <QChar>

#include "files/script_codec.h"

std::string ToEngineScript(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size() + text.size() / 16));
    qsizetype start = 0;
    // Runs one step past the end, so the text after the last break is written too, without a break
    // added.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsLineBreak(text.at(i))) {
            continue;
        }
        AppendEscapedUtf8(bytes, QStringView(text).sliced(start, i - start));
        if (i == text.size()) {
            break;
        }
        bytes += "\r\n";
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ++i;  // an existing "\r\n" stays one break
        }
        start = i + 1;
    }
    return bytes;
}
