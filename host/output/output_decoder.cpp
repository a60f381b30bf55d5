#include "output/output_decoder.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>

namespace {

// How many bytes a UTF-8 sequence with this first byte has; 1 for ASCII and
// for bytes that cannot start a sequence, which decode on their own.
std::size_t SequenceLength(unsigned char first) {
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF4) return 4;
    return 1;
}

// Length of the unfinished sequence at the end of `bytes`, 0 if there is none.
std::size_t UnfinishedTailLength(std::string_view bytes) {
    const std::size_t lookBack = std::min<std::size_t>(bytes.size(), 3);
    for (std::size_t n = 1; n <= lookBack; ++n) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - n]);
        if ((byte & 0xC0) != 0x80) {  // not a continuation byte: the sequence starts here
            return SequenceLength(byte) > n ? n : 0;
        }
    }
    return 0;
}

}  // namespace

QString OutputDecoder::Decode(std::string_view bytes) {
    std::string joined;
    if (!heldBytes_.empty()) {
        joined = heldBytes_;
        joined.append(bytes);
        bytes = joined;
    }
    const std::size_t complete = bytes.size() - UnfinishedTailLength(bytes);
    // Stateless, because unfinished characters are held above; a byte order
    // mark at the start of a piece is output like any other character.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(complete)));
    heldBytes_.assign(bytes.substr(complete));

    QString lines;
    lines.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' && skipLineFeed_) {
            skipLineFeed_ = false;
            continue;
        }
        skipLineFeed_ = c == u'\r';
        lines.append(skipLineFeed_ ? QChar(u'\n') : c);
    }
    return lines;
}
