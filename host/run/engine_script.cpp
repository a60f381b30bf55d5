#include "run/engine_script.h"

#include <QChar>

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

}  // namespace

std::string ToEngineScript(const QString& text) {
    QString converted;
    converted.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsLineBreak(c)) {
            converted.append(c);
            continue;
        }
        converted.append(u"\r\n");
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ++i;  // an existing "\r\n" stays one break
        }
    }
    return converted.toStdString();
}
