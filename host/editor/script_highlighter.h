// Colours the script box by the engine's own tokenizer, so the colours
// never disagree with what a run will read. The whole text is cut into
// tokens on every change (a quote typed far below can turn a text above
// into a literal), and only the lines whose colours changed are redrawn.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <vector>

#include "fennimarch.hpp"

// A token in the box's characters.
struct CharToken {
    int start;
    int length;
    fennimarch::TokenKind kind;
};

// The tokens of a text box's text, in its character positions; line
// breaks count as the "\r\n" a run is given.
std::vector<CharToken> TokensOfBoxText(const QString& text);

class ScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Colours `box`'s document with colours fitting `box`'s palette.
    explicit ScriptHighlighter(QPlainTextEdit* box);

    // The kind of token at character `position`, if one covers it.
    const CharToken* TokenAt(int position);
    // All tokens of the box's current text, in order.
    const std::vector<CharToken>& Tokens();

protected:
    void highlightBlock(const QString& text) override;

private:
    void EnsureTokens();
    void RefreshChangedBlocks();
    int SignatureOf(int blockStart, int blockLength) const;

    QPlainTextEdit* box_;
    std::vector<CharToken> tokens_;
    int tokensRevision_ = -1;
    int tokensCharacters_ = -1;
    bool refreshScheduled_ = false;
};
