// Colours the script box by the engine's own tokenizer, so the colours
// never disagree with what a run will read. After an edit the text is cut
// into tokens again from a little before the edit only until the tokens
// meet the old ones again, and no further than the lines in view: a quote
// typed far above can turn all that follows into a text, and the rest is
// cut when it is shown or asked for. Only lines in view are coloured; a
// line keeps the signature of the tokens it was coloured by, and is
// coloured again when it comes into view with other tokens. A key costs
// the same in a script of ten lines and of a million.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextLayout>
#include <array>
#include <optional>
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
    // The start of the first token at or after `position` that is not a
    // comment, or -1.
    int CodeTokenFrom(int position);
    // All tokens of the box's current text, in order.
    const std::vector<CharToken>& Tokens();
    // How many characters of script have been cut into tokens so far: a
    // measure of the colouring's work per edit that does not depend on the
    // machine.
    qint64 CharactersTokenized() const { return charactersTokenized_; }

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of the text changed since the tokens were cut: from `start`,
    // up to `oldEnd` in the text the tokens were cut from and `newEnd` in
    // the document's text.
    struct Change {
        int start;
        int oldEnd;
        int newEnd;
    };
    void NoteChange(int position, int removed, int added);
    // The start of the quote before `position` that no later quote closes
    // (cut as an unknown token), or -1.
    int OpenQuoteBefore(int position) const;
    // Makes the tokens that start before `upTo` those of the text.
    void EnsureTokens(int upTo);
    // Tokens that start before this position are those of the text.
    int TokensValidBefore() const;
    // Cuts the changed text into tokens, stopping at the first token that
    // starts at or after `limit`; returns what is left of the change.
    std::optional<Change> RetokenizeChange(const Change& change, int limit);
    // Cuts the document's text from `from` into tokens, window by window,
    // giving each to `take` until it returns true; false at the text's end.
    template <typename Take>
    bool TokenizeFrom(int from, Take&& take);
    void RefreshChangedBlocks();
    void ColourShownBlocks();
    bool IsShown(int position) const;
    int SignatureOf(int blockStart, int blockLength) const;
    // The colours of the line at `blockStart` with `text`, in order and apart.
    QList<QTextLayout::FormatRange> ColoursOf(int blockStart, const QString& text);

    QPlainTextEdit* box_;
    // The tokens before change_'s start are those of the text; those after
    // its new end are those of the text from their starts on.
    std::vector<CharToken> tokens_;
    std::optional<Change> change_;
    bool refreshScheduled_ = false;
    // Between the document's report of a change and its end.
    bool inDocumentChange_ = false;
    bool colourAfterChange_ = false;
    // The lines in view when they were last drawn, as document positions.
    int shownStart_ = 0;
    int shownEnd_ = 0;
    qint64 charactersTokenized_ = 0;
    // The format of each token kind, for the palette they were made for.
    std::array<QTextCharFormat, static_cast<std::size_t>(fennimarch::TokenKind::Unknown) + 1> formats_;
    qint64 formatsPalette_ = -1;
};
