/*
 * Adds text to the end of a QPlainTextEdit and trims its front once a line or character limit is
 * passed. Append inserts first, then LinesToDrop measures the document, DropOldest cuts whole
 * lines and WriteNote puts the count in the first block. While hidden_ is above 0 that first block
 * is the note and output starts at block 1, so hidden_ may change only after DropOldest has run.
 */
#include "output/output_cap.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The text box holds an empty last block after a final line break; it is
// where the next line will start, not a line of output.
bool EndsWithEmptyBlock(const QTextDocument& document) { return document.lastBlock().length() == 1; }

}  // namespace

QString OutputCap::NoteText(qint64 hiddenLines) {
    return hiddenLines == 1 ? u"[1 earlier line is no longer shown]"_s
                            : u"[%1 earlier lines are no longer shown]"_s.arg(hiddenLines);
}

int OutputCap::ShownLines() const {
    const QTextDocument& document = *box_->document();
    return document.blockCount() - (hidden_ > 0 ? 1 : 0) - (EndsWithEmptyBlock(document) ? 1 : 0);
}

void OutputCap::Append(const QString& text, const QTextCharFormat& format) {
    QScrollBar* const scroll = box_->verticalScrollBar();
    // Read before the insert, which can raise the maximum and make a view at the end look scrolled
    // back.
    const bool following = scroll->value() == scroll->maximum();
    const int topLine = scroll->value();  // without wrapping, one step is one line

    QTextCursor end(box_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text, format);  // never the format of the text before

    const int drop = LinesToDrop();
    if (drop > 0) {
        const bool noteIsNew = hidden_ == 0;
        DropOldest(drop);
        hidden_ += drop;
        WriteNote(noteIsNew);
        if (!following) {
            scroll->setValue(qMax(0, topLine - drop + (noteIsNew ? 1 : 0)));
        }
    }
    if (following) {
        scroll->setValue(scroll->maximum());
    }
}

void OutputCap::Clear() {
    box_->clear();
    hidden_ = 0;
}

int OutputCap::LinesToDrop() const {
    const QTextDocument& document = *box_->document();
    const int lines = ShownLines();
    int drop = qMax(0, lines - maxLines_);
    const int excessChars = document.characterCount() - maxChars_;
    if (excessChars > 0 && lines > 1) {
        // Whole lines up to and including the one that holds the excess; the
        // last line always stays.
        const int firstLine = hidden_ > 0 ? 1 : 0;
        // excessChars serves as a position in the document; the block found there is the last one
        // to go.
        const int lastDropped = document.findBlock(excessChars).blockNumber();
        drop = qMax(drop, qMin(lastDropped - firstLine + 1, lines - 1));
    }
    return drop;
}

void OutputCap::DropOldest(int lines) {
    QTextDocument* const document = box_->document();
    const int firstLine = hidden_ > 0 ? 1 : 0;
    QTextCursor range(document);
    // From the start of the oldest output line to the start of the first kept one, so the line
    // breaks go too. LinesToDrop leaves at least one line, so that end block exists.
    range.setPosition(document->findBlockByNumber(firstLine).position());
    range.setPosition(document->findBlockByNumber(firstLine + lines).position(),
                      QTextCursor::KeepAnchor);
    range.removeSelectedText();
}

void OutputCap::WriteNote(bool noteIsNew) {
    QTextDocument* const document = box_->document();
    QTextCharFormat noteFormat;
    noteFormat.setForeground(box_->palette().placeholderText());
    noteFormat.setFontItalic(true);
    QTextCursor note(document);
    if (!noteIsNew) {
        note.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        note.insertText(NoteText(hidden_), noteFormat);
        return;
    }
    note.insertText(NoteText(hidden_), noteFormat);
    // Without this break the oldest kept line would continue on the note's own line.
    note.insertBlock(QTextBlockFormat(), QTextCharFormat());
}
