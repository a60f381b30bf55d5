// Script bytes as the script box's text and back, byte for byte.
//
// Every byte sequence that holds no NUL decodes, and encodes back to the
// same bytes when the text is unchanged: valid UTF-8 becomes its
// characters; each byte that is not part of valid UTF-8 becomes one of 128
// reserved characters (U+F780 to U+F7FF, the byte's value plus U+F700),
// which encodes back as that byte. A valid sequence for one of the reserved
// characters is itself decoded byte by byte, so it too comes back the same.
// Line ends are kept per line; a byte order mark is kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

// A character that ends a line of the script box's text: LF, CR, or
// Unicode's line and paragraph separators.
inline bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

enum class LineEnd : std::uint8_t { None, Lf, CrLf, Cr };

// How a file's bytes were laid out, so that saving writes them the same way.
// When every line but the last ends the same way, `lines` and `ends` are
// empty and `common` is that end: a big file keeps no copy of its lines.
struct ScriptLayout {
    bool byteOrderMark = false;
    QStringList lines;             // the text's lines, without their ends
    std::vector<LineEnd> ends;     // the end of each line; the last line's is None
    LineEnd common = LineEnd::Lf;  // the most common end; LF when there is none
    int escapedBytes = 0;          // bytes shown as reserved characters
};

struct DecodedScript {
    bool ok = false;
    QString text;  // lines joined with "\n"
    ScriptLayout layout;
    QString error;  // why it was refused, for the user
};

constexpr char16_t kFirstEscapedByte = 0xF780;  // stands for byte 0x80
constexpr char16_t kLastEscapedByte = 0xF7FF;   // stands for byte 0xFF

inline bool IsEscapedByte(QChar c) { return c.unicode() >= kFirstEscapedByte && c.unicode() <= kLastEscapedByte; }

// Refuses only bytes that hold a NUL (saying on which line).
DecodedScript DecodeScript(const QByteArray& bytes);

// `text` as `layout`'s file holds it: lines matched to the layout's lines
// keep their ends, other lines take its most common end; the last line has
// none. "\n", U+2028 and U+2029 all separate lines.
QByteArray EncodeScript(QStringView text, const ScriptLayout& layout);

// UTF-8 with the reserved characters as single bytes.
QString DecodeEscapedUtf8(const char* data, qsizetype size);
void AppendEscapedUtf8(std::string& bytes, QStringView text);
// The number of bytes AppendEscapedUtf8 writes for the character (or
// surrogate pair) starting at `text[i]`, and how many units it takes.
int EscapedUtf8Length(QStringView text, qsizetype i, int* units);
