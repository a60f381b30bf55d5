#include "editor/script_highlighter.h"

#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <string>

#include "files/script_codec.h"
#include "look/workbench_colours.h"

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

std::vector<CharToken> TokensOfBoxText(const QString& text) {
    // The bytes a run would be given, and for each byte the character it
    // comes from (the last entry: the text's end).
    std::string bytes;
    std::vector<int> charOf;
    bytes.reserve(static_cast<std::size_t>(text.size()) + 16);
    charOf.reserve(static_cast<std::size_t>(text.size()) + 16);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const std::size_t before = bytes.size();
        qsizetype units = 1;
        if (IsLineBreak(c)) {
            bytes += "\r\n";
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                units = 2;
            }
        } else {
            int width = 0;
            EscapedUtf8Length(text, i, &width);
            AppendEscapedUtf8(bytes, QStringView(text).sliced(i, width));
            units = width;
        }
        charOf.insert(charOf.end(), bytes.size() - before, static_cast<int>(i));
        i += units;
    }
    charOf.push_back(static_cast<int>(text.size()));

    // A token's end inside a character (one byte of a character the engine
    // cannot read) still covers that whole character.
    auto charEnd = [&](std::size_t byteEnd) {
        if (byteEnd == 0) return 0;
        std::size_t next = byteEnd;
        while (next < bytes.size() && charOf[next] == charOf[byteEnd - 1]) ++next;
        return charOf[next];
    };
    std::vector<CharToken> tokens;
    for (const fennimarch::TokenSpan& token : fennimarch::Tokenize(bytes)) {
        const int start = charOf[token.start];
        const int end = charEnd(token.start + token.length);
        if (end <= start) continue;  // a later byte of a character already covered
        tokens.push_back({start, end - start, token.kind});
    }
    return tokens;
}

ScriptHighlighter::ScriptHighlighter(QPlainTextEdit* box) : QSyntaxHighlighter(box->document()), box_(box) {
    connect(box->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if ((removed != 0 || added != 0) && !refreshScheduled_) {
            refreshScheduled_ = true;
            QTimer::singleShot(0, this, &ScriptHighlighter::RefreshChangedBlocks);
        }
    });
}

void ScriptHighlighter::EnsureTokens() {
    QTextDocument* doc = document();
    if (doc->revision() == tokensRevision_ && doc->characterCount() == tokensCharacters_) {
        return;
    }
    tokensRevision_ = doc->revision();
    tokensCharacters_ = doc->characterCount();
    tokens_ = TokensOfBoxText(doc->toRawText());
}

const CharToken* ScriptHighlighter::TokenAt(int position) {
    EnsureTokens();
    auto found = std::upper_bound(tokens_.begin(), tokens_.end(), position,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    return found != tokens_.end() && found->start <= position ? &*found : nullptr;
}

const std::vector<CharToken>& ScriptHighlighter::Tokens() {
    EnsureTokens();
    return tokens_;
}

int ScriptHighlighter::SignatureOf(int blockStart, int blockLength) const {
    // What decides the block's colours: the kinds and ranges of the tokens
    // that reach into it.
    std::size_t hash = 17;
    auto first = std::upper_bound(tokens_.begin(), tokens_.end(), blockStart,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    for (auto it = first; it != tokens_.end() && it->start < blockStart + blockLength; ++it) {
        if (it->kind == fennimarch::TokenKind::Name || it->kind == fennimarch::TokenKind::Operator) continue;
        hash = hash * 31 + static_cast<std::size_t>(std::max(it->start, blockStart) - blockStart);
        hash = hash * 31 + static_cast<std::size_t>(std::min(it->start + it->length, blockStart + blockLength) - blockStart);
        hash = hash * 31 + static_cast<std::size_t>(it->kind);
    }
    // Block states must not be -1, the value of a block never highlighted.
    return static_cast<int>(hash & 0x3FFFFFFF);
}

void ScriptHighlighter::highlightBlock(const QString& text) {
    EnsureTokens();
    const int blockStart = currentBlock().position();
    const int blockLength = static_cast<int>(text.size()) + 1;  // with its line break
    auto first = std::upper_bound(tokens_.begin(), tokens_.end(), blockStart,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    const QPalette colours = box_->palette();
    for (auto it = first; it != tokens_.end() && it->start < blockStart + blockLength; ++it) {
        const QTextCharFormat format = TokenFormat(it->kind, colours);
        if (!format.isValid() || format.properties().isEmpty()) continue;
        const int from = std::max(it->start, blockStart) - blockStart;
        const int to = std::min(it->start + it->length, blockStart + static_cast<int>(text.size())) - blockStart;
        if (to > from) setFormat(from, to - from, format);
    }
    // A byte of a file that is not UTF-8 stands out as a tinted cell: the
    // reserved character it shows as has no glyph of its own in most fonts.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsEscapedByte(text.at(i))) {
            QTextCharFormat byte = format(int(i));
            byte.setBackground(ErrorLineBackground(colours));
            byte.setFontUnderline(true);
            setFormat(int(i), 1, byte);
        }
    }
    setCurrentBlockState(SignatureOf(blockStart, blockLength));
}

void ScriptHighlighter::RefreshChangedBlocks() {
    refreshScheduled_ = false;
    EnsureTokens();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.userState() != SignatureOf(block.position(), block.length())) {
            rehighlightBlock(block);
        }
    }
}
