/*
 * Comments or uncomments the selected lines of a text box in two passes. The first pass changes
 * nothing: it finds the smallest indentation and whether every line with text already starts with
 * the mark. The second pass then removes the marks or inserts them at that common column, inside
 * one edit block.
 */
#include "editor/line_comments.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <limits>

namespace {

const QString kMark = QStringLiteral("//");

qsizetype IndentationOf(const QString& line) {
    qsizetype length = 0;
    while (length < line.size() && (line.at(length) == u' ' || line.at(length) == u'\t')) {
        ++length;
    }
    return length;
}

// A line of spaces and tabs alone counts as blank, and so does an empty one.
bool IsBlank(const QString& line) { return IndentationOf(line) == line.size(); }

}  // namespace

void ToggleLineComments(QPlainTextEdit* box) {
    QTextCursor cursor = box->textCursor();
    QTextDocument* document = box->document();
    const QTextBlock firstBlock = document->findBlock(cursor.selectionStart());
    QTextBlock lastBlock = document->findBlock(cursor.selectionEnd());
    if (lastBlock != firstBlock && cursor.selectionEnd() == lastBlock.position()) {
        lastBlock = lastBlock.previous();  // a selection ending at a line's start leaves that line out
    }
    const int first = firstBlock.blockNumber();
    const int last = lastBlock.blockNumber();

    bool allCommented = true;
    bool anyText = false;
    qsizetype column = std::numeric_limits<qsizetype>::max();
    for (int number = first; number <= last; ++number) {
        const QString text = document->findBlockByNumber(number).text();
        if (IsBlank(text)) continue;
        anyText = true;
        const qsizetype indentation = IndentationOf(text);
        // Lines indented by 4 and 8 both get the mark at column 4, so the second keeps its 4 extra
        // blanks after it.
        column = std::min(column, indentation);
        allCommented = allCommented && text.mid(indentation, kMark.size()) == kMark;
    }
    // Past this point `column` holds a real indentation and no longer its starting maximum.
    if (!anyText) return;

    cursor.beginEditBlock();
    for (int number = first; number <= last; ++number) {
        // Fetched anew by number, as the edits to the lines above have shifted this block's
        // position.
        const QTextBlock block = document->findBlockByNumber(number);
        const QString text = block.text();
        if (IsBlank(text)) continue;
        QTextCursor line(block);
        if (allCommented) {
            const qsizetype at = IndentationOf(text);
            // One space after the mark goes with it: "// x" loses 3 characters and "//x" loses 2,
            // both leaving "x". Further spaces stay as part of the line's own text.
            const qsizetype length = kMark.size() + (text.mid(at + kMark.size(), 1) == QStringLiteral(" ") ? 1 : 0);
            line.setPosition(block.position() + static_cast<int>(at));
            line.setPosition(block.position() + static_cast<int>(at + length), QTextCursor::KeepAnchor);
            line.removeSelectedText();
        } else {
            line.setPosition(block.position() + static_cast<int>(column));
            line.insertText(kMark + u' ');
        }
    }
    cursor.endEditBlock();
}
