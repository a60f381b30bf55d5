/*
 * Turns a script's bytes into editable text plus a layout, and text plus layout back into bytes.
 * DecodeScript takes a quick path when the line ends agree and the UTF-8 needs no escaping, and
 * otherwise goes line by line, recording each line's end. EncodeScript splits the edited text, has
 * MatchLines find the old line for each new one, and reuses that line's end, so it needs the
 * layout decoded from the same file, or a default one for a new file. DecodeEscapedUtf8 and
 * AppendEscapedUtf8 are the two halves of the byte escaping and must change together.
 */
#include "files/script_codec.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// At this limit the table in MatchLines has 2049 x 2049 entries of two bytes, about 8 MB, and its
// values reach at most 2048, which fits in 16 bits.
constexpr int kLargestLineMatch = 2048;  // beyond this many changed lines, lines pair in order

// The length of the valid UTF-8 sequence at `data[i]` and its code point,
// or 0 when the byte there starts none.
int ValidSequence(const unsigned char* data, qsizetype size, qsizetype i, char32_t* code) {
    const unsigned char lead = data[i];
    int continuation;
    char32_t minimum;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid; without this test the loop would read
    // past it.
    if (i + continuation >= size) {
        return 0;
    }
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t value = lead & (0x3F >> continuation);
    for (int k = 1; k <= continuation; ++k) {
        if ((data[i + k] & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (data[i + k] & 0x3F);
    }
    // Refuses overlong forms such as E0 80 80, which would give 0 where three bytes must give at
    // least 0x800, as well as surrogates and values past Unicode's end.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code = value;
    return continuation + 1;
}

void AppendCodePoint(std::string& bytes, char32_t code) {
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Unlike IsLineBreak this leaves out CR, so a CR inside the text stays part of its line when
// EncodeScript splits.
bool IsLineSeparator(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

const char* EndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::Lf: return "\n";
        case LineEnd::CrLf: return "\r\n";
        case LineEnd::Cr: return "\r";
        case LineEnd::None: break;
    }
    return "";
}

// For each new line, the old line it is the same as, or -1: the longest
// common subsequence of the lines that differ between the common start and
// the common end; lines between two matches pair in order.
std::vector<int> MatchLines(const QStringList& old, const QList<QStringView>& now) {
    std::vector<int> match(static_cast<std::size_t>(now.size()), -1);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) {
        match[head] = int(head);
        ++head;
    }
    qsizetype tail = 0;
    // Subtracting `head` keeps the two runs from overlapping: for old "a, a" and new "a" the head
    // takes the only new line and the tail stays 0.
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) {
        match[now.size() - 1 - tail] = int(old.size() - 1 - tail);
        ++tail;
    }
    const qsizetype oldCount = old.size() - head - tail;
    const qsizetype newCount = now.size() - head - tail;
    auto pairInOrder = [&](qsizetype oldFrom, qsizetype oldTo, qsizetype newFrom, qsizetype newTo) {
        for (qsizetype k = 0; oldFrom + k < oldTo && newFrom + k < newTo; ++k) {
            match[newFrom + k] = int(oldFrom + k);
        }
    };
    // Also the way out for a uniform layout, whose `lines` are empty: every entry stays -1 and
    // EncodeScript uses the common end.
    if (oldCount == 0 || newCount == 0) {
        return match;
    }
    if (oldCount > kLargestLineMatch || newCount > kLargestLineMatch) {
        pairInOrder(head, head + oldCount, head, head + newCount);
        return match;
    }
    // lengths[i][j]: the common subsequence of old[i..] and now[j..].
    const auto columns = static_cast<std::size_t>(newCount + 1);
    std::vector<std::uint16_t> lengths(static_cast<std::size_t>(oldCount + 1) * columns, 0);
    auto at = [&](qsizetype i, qsizetype j) -> std::uint16_t& {
        return lengths[std::size_t(i) * columns + std::size_t(j)];
    };
    // Filled from the last lines backwards, as each cell needs those below and to the right; the
    // extra row and column of zeros stand for an exhausted side.
    for (qsizetype i = oldCount - 1; i >= 0; --i) {
        for (qsizetype j = newCount - 1; j >= 0; --j) {
            at(i, j) = old[head + i] == now[head + j] ? std::uint16_t(at(i + 1, j + 1) + 1)
                                                      : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    // gapOld and gapNew mark the first lines after the last match; at the next match, or when the
    // walk ends, the lines skipped on both sides pair in order. Old A, B, C against new A, X, C
    // leaves only B and X here, and X pairs with B, so an edited line keeps its line end.
    qsizetype i = 0, j = 0, gapOld = 0, gapNew = 0;
    while (i < oldCount && j < newCount) {
        if (old[head + i] == now[head + j]) {
            pairInOrder(head + gapOld, head + i, head + gapNew, head + j);
            match[head + j] = int(head + i);
            gapOld = ++i;
            gapNew = ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    pairInOrder(head + gapOld, head + oldCount, head + gapNew, head + newCount);
    return match;
}

}  // namespace

QString DecodeEscapedUtf8(const char* data, qsizetype size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int length = ValidSequence(bytes, size, i, &code);
        // A byte that starts no sequence is escaped alone and decoding resumes at the next one: C3
        // 41 gives U+F7C3 and then "A". Bytes below 0x80 are always valid, so the sum below lies
        // in U+F780 to U+F7FF.
        if (length == 0 || (code >= kFirstEscapedByte && code <= kLastEscapedByte)) {
            // Byte by byte: a reserved character's own sequence too.
            const int count = length == 0 ? 1 : length;
            for (int k = 0; k < count; ++k) {
                text.append(QChar(char16_t(0xF700 + bytes[i + k])));
            }
            i += count;
            continue;
        }
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return text;
}

// The branches mirror those of AppendEscapedUtf8; a change to one needs the same change in the
// other, or the lengths no longer fit the bytes written.
int EscapedUtf8Length(QStringView text, qsizetype i, int* units) {
    const QChar c = text[i];
    *units = 1;
    if (IsEscapedByte(c)) {
        return 1;
    }
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return 4;
    }
    if (c.isSurrogate()) {
        return 3;  // written as U+FFFD
    }
    return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
}

void AppendEscapedUtf8(std::string& bytes, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsEscapedByte(c)) {
            bytes += static_cast<char>(c.unicode() - 0xF700);
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AppendCodePoint(bytes, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate()) {
            AppendCodePoint(bytes, 0xFFFD);
        } else {
            AppendCodePoint(bytes, c.unicode());
        }
    }
}

namespace {

// The first `byte` in [at, end), or null. An empty view may have no data
// pointer at all, and memchr must not be given one.
const char* FindByte(const char* at, const char* end, char byte) {
    return at == end ? nullptr : static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)));
}

// The end every line but the last has, or None when they differ.
LineEnd UniformLineEnd(QByteArrayView body) {
    const qsizetype feeds = body.count('\n');
    qsizetype returns = 0;
    qsizetype pairs = 0;
    const char* const end = body.data() + body.size();
    for (const char* at = body.data(); (at = FindByte(at, end, '\r')) != nullptr; ++at) {
        ++returns;
        pairs += at + 1 < end && at[1] == '\n';
    }
    if (returns == 0) return LineEnd::Lf;
    if (feeds == 0) return LineEnd::Cr;
    // Every CR must have its LF and every LF its CR: "a\r\nb\n" has one return and one pair but
    // two feeds, so it is None.
    return pairs == returns && pairs == feeds ? LineEnd::CrLf : LineEnd::None;
}

// Valid UTF-8 that spells none of the reserved characters (U+F780 to
// U+F7FF are EF 9E xx and EF 9F xx) decodes as a whole.
bool DecodesAsAWhole(QByteArrayView body) {
    const char* const end = body.data() + body.size();
    for (const char* at = body.data(); (at = FindByte(at, end, '\xEF')) != nullptr; ++at) {
        if (at + 1 < end && (at[1] == '\x9E' || at[1] == '\x9F')) return false;
    }
    return body.isValidUtf8();
}

// Line by line: for mixed line ends, and for bytes that are not UTF-8.
void DecodeLineByLine(QByteArrayView body, DecodedScript& read) {
    ScriptLayout& layout = read.layout;
    std::size_t counts[4] = {0, 0, 0, 0};
    qsizetype start = 0;
    // Runs one step past the last byte so that the final line is stored too, even when empty;
    // `ends` thus has at least one entry, which the end() - 1 below relies on.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        LineEnd end = LineEnd::None;
        qsizetype width = 0;
        if (i == body.size()) {
            end = LineEnd::None;
        } else if (body[i] == '\n') {
            end = LineEnd::Lf, width = 1;
        } else if (body[i] == '\r') {
            const bool pair = i + 1 < body.size() && body[i + 1] == '\n';
            end = pair ? LineEnd::CrLf : LineEnd::Cr, width = pair ? 2 : 1;
        } else {
            continue;
        }
        layout.lines << DecodeEscapedUtf8(body.data() + start, i - start);
        layout.ends.push_back(end);
        ++counts[int(end)];
        if (end == LineEnd::None) {
            break;
        }
        // For CRLF this steps over the LF, which would otherwise count as a second line end.
        i += width - 1;
        start = i + 1;
    }
    // LF wins a tie for first place, and CRLF wins one against CR: two CRLF, two CR and one LF
    // give CRLF.
    if (counts[int(LineEnd::CrLf)] > counts[int(LineEnd::Lf)] &&
        counts[int(LineEnd::CrLf)] >= counts[int(LineEnd::Cr)]) {
        layout.common = LineEnd::CrLf;
    } else if (counts[int(LineEnd::Cr)] > counts[int(LineEnd::Lf)] &&
               counts[int(LineEnd::Cr)] > counts[int(LineEnd::CrLf)]) {
        layout.common = LineEnd::Cr;
    }
    for (const QString& line : layout.lines) {
        layout.escapedBytes += int(std::count_if(line.begin(), line.end(), IsEscapedByte));
    }
    read.text = layout.lines.join(u'\n');
    const bool uniform =
        std::all_of(layout.ends.begin(), layout.ends.end() - 1, [&](LineEnd end) { return end == layout.common; });
    if (uniform) {
        layout.lines.clear();
        layout.ends.clear();
    }
}

}  // namespace

DecodedScript DecodeScript(const QByteArray& bytes) {
    DecodedScript read;
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        read.error =
            u"It holds a NUL byte (line %1), so it is not a script text."_s.arg(bytes.first(nul).count('\n') + 1);
        return read;
    }
    ScriptLayout& layout = read.layout;
    layout.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(layout.byteOrderMark ? 3 : 0);
    const LineEnd uniform = UniformLineEnd(body);
    if (uniform != LineEnd::None && DecodesAsAWhole(body)) {
        layout.common = uniform;
        read.text = QString::fromUtf8(body);
        // UniformLineEnd has shown that each CR here is followed by LF, so dropping every CR
        // leaves one "\n" per line end.
        if (uniform == LineEnd::CrLf) {
            read.text.remove(u'\r');
        } else if (uniform == LineEnd::Cr) {
            read.text.replace(u'\r', u'\n');
        }
    } else {
        DecodeLineByLine(body, read);
    }
    read.ok = true;
    return read;
}

QByteArray EncodeScript(QStringView text, const ScriptLayout& layout) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsLineSeparator(text[i])) {
            lines << text.sliced(start, i - start);
            start = i + 1;
        }
    }
    const std::vector<int> match = MatchLines(layout.lines, lines);
    std::string bytes = layout.byteOrderMark ? "\xEF\xBB\xBF" : "";
    bytes.reserve(std::size_t(text.size()) + std::size_t(lines.size()) + 3);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        AppendEscapedUtf8(bytes, lines[k]);
        if (k + 1 == lines.size()) {
            break;
        }
        // None comes from a line with no match or from the old last line, which had no end. When
        // lines are added after that one, it now needs an end and takes the common one.
        const LineEnd kept = match[k] >= 0 ? layout.ends[std::size_t(match[k])] : LineEnd::None;
        bytes += EndBytes(kept == LineEnd::None ? layout.common : kept);
    }
    return QByteArray::fromStdString(bytes);
}
