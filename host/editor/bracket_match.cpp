/*
 * Finds the partner of a bracket by walking the token list rather than the characters, and marks
 * the pair in the box as the cursor moves. MatchingBracket is the search alone;
 * InstallBracketMatching feeds it the highlighter's tokens and hands the result to MarkBrackets or
 * ClearBracketMarks. The tokens must be in text order without overlaps, since the lookup is a
 * binary search.
 */
#include "editor/bracket_match.h"

#include <QTextDocument>

#include "editor/code_editor.h"

namespace {

// +1 for an opening bracket, -1 for a closing one, 0 for anything else.
int Direction(QChar c) {
    if (c == u'(' || c == u'{') return 1;
    if (c == u')' || c == u'}') return -1;
    return 0;
}

QChar Partner(QChar c) {
    switch (c.unicode()) {
        case u'(': return u')';
        case u')': return u'(';
        case u'{': return u'}';
        default: return u'{';
    }
}

// The index of the bracket token covering `position`, or -1.
int BracketTokenAt(const std::vector<CharToken>& tokens, const CharAt& charAt, int position) {
    // Finds the first token that ends after position. With tokens at 0 to 1 and 2 to 3, position 1
    // lands on the second, whose start is not 1, so a gap gives -1; so does position -1, before
    // charAt is asked.
    auto found = std::upper_bound(tokens.begin(), tokens.end(), position,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    if (found == tokens.end() || found->start != position || found->length != 1 ||
        found->kind != fennimarch::TokenKind::Operator || Direction(charAt(position)) == 0) {
        return -1;
    }
    return static_cast<int>(found - tokens.begin());
}

}  // namespace

std::optional<BracketPair> MatchingBracket(const std::vector<CharToken>& tokens, const CharAt& charAt, int cursor) {
    int index = BracketTokenAt(tokens, charAt, cursor);
    if (index < 0) index = BracketTokenAt(tokens, charAt, cursor - 1);
    if (index < 0) return std::nullopt;
    const QChar bracket = charAt(tokens[static_cast<std::size_t>(index)].start);
    const QChar partner = Partner(bracket);
    const int step = Direction(bracket);
    // The walk starts on the bracket itself, which makes the depth 1. From the first bracket of
    // ((a)) it goes 1, 2, 1, 0 and stops at position 4. Brackets of the other kind are not
    // counted.
    int depth = 0;
    for (int i = index; i >= 0 && i < static_cast<int>(tokens.size()); i += step) {
        const CharToken& token = tokens[static_cast<std::size_t>(i)];
        if (token.kind != fennimarch::TokenKind::Operator || token.length != 1) continue;
        const QChar c = charAt(token.start);
        if (c == bracket) {
            ++depth;
        } else if (c == partner && --depth == 0) {
            return BracketPair{tokens[static_cast<std::size_t>(index)].start, token.start};
        }
    }
    return BracketPair{tokens[static_cast<std::size_t>(index)].start, -1};
}

void InstallBracketMatching(CodeEditor* box, ScriptHighlighter* highlighter) {
    auto update = [box, highlighter] {
        const QTextDocument* document = box->document();
        const auto charAt = [document](int position) { return document->characterAt(position); };
        const int cursor = box->textCursor().position();
        // All tokens only when a bracket is there: the partner may be far.
        auto isBracket = [&](int at) {
            const CharToken* token = highlighter->TokenAt(at);
            return token != nullptr && token->start == at && token->length == 1 && Direction(charAt(at)) != 0;
        };
        if (!isBracket(cursor) && (cursor == 0 || !isBracket(cursor - 1))) {
            box->ClearBracketMarks();
            return;
        }
        const auto pair = MatchingBracket(highlighter->Tokens(), charAt, cursor);
        if (pair) {
            box->MarkBrackets(pair->at, pair->match);
        } else {
            // The quick test above leaves out the token's kind, so the full search may still find
            // no bracket.
            box->ClearBracketMarks();
        }
    };
    QObject::connect(box, &QPlainTextEdit::cursorPositionChanged, box, update);
}
