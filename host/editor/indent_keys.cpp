/*
 * Handles the indentation keys of a text box in an event filter, before the box sees them. The
 * filter picks an action by key and modifiers; a key that no action takes goes on to the box as
 * usual. The actions edit through a copy of the box's cursor and group compound changes into one
 * edit block, so that a single undo takes them back. Those that must leave the cursor at a certain
 * place hand the copy back to the box at the end.
 */
#include "editor/indent_keys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Serves both as the width of one indentation level and as the distance between tab stops.
constexpr int kIndentColumns = 4;

// The column `position` in `line` is shown at, a tab reaching the next stop.
int ColumnOf(const QString& line, int position) {
    int column = 0;
    for (int i = 0; i < position && i < line.size(); ++i) {
        // A tab at column 5 leads to (5 / 4 + 1) * 4 = 8, and one at column 4 also to 8, so a tab
        // is at least one column wide.
        column = line.at(i) == u'\t' ? (column / kIndentColumns + 1) * kIndentColumns : column + 1;
    }
    return column;
}

QString LeadingWhitespace(const QString& line) {
    qsizetype length = 0;
    while (length < line.size() && (line.at(length) == u' ' || line.at(length) == u'\t')) {
        ++length;
    }
    return line.left(length);
}

// The blocks from the selection's first to its last line; a selection that
// ends at the very start of a line leaves that line out.
std::pair<int, int> SelectedBlockNumbers(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    if (last != first && cursor.selectionEnd() == last.position()) {
        last = last.previous();
    }
    return {first.blockNumber(), last.blockNumber()};
}

// A selection inside one line is replaced by Tab, as typed text would be.
bool SpansLines(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    return document->findBlock(cursor.selectionStart()) != document->findBlock(cursor.selectionEnd());
}

// Runs `edit(lineCursor, block)` on every selected line as one undo step.
template <typename Edit>
void EditSelectedLines(QPlainTextEdit* box, Edit edit) {
    QTextCursor cursor = box->textCursor();
    const auto [first, last] = SelectedBlockNumbers(cursor);
    cursor.beginEditBlock();
    // Lines are looked up by number, because an edit shifts the positions of the lines after it
    // but not their numbers. This holds as long as `edit` neither adds nor removes a line.
    for (int number = first; number <= last; ++number) {
        const QTextBlock block = box->document()->findBlockByNumber(number);
        QTextCursor line(block);
        edit(line, block);
    }
    cursor.endEditBlock();
}

void Indent(QPlainTextEdit* box) {
    QTextCursor cursor = box->textCursor();
    if (!SpansLines(cursor)) {
        const int column = ColumnOf(cursor.block().text(), cursor.positionInBlock());
        // Fills up to the next stop rather than adding a fixed width: 2 spaces at column 6, 4 at
        // column 8.
        cursor.insertText(QString(kIndentColumns - column % kIndentColumns, u' '));
        return;
    }
    EditSelectedLines(box, [](QTextCursor& line, const QTextBlock& block) {
        // Empty lines stay empty, so that indenting a block leaves no trailing blanks on them.
        if (!block.text().isEmpty()) {
            line.insertText(QString(kIndentColumns, u' '));
        }
    });
}

// Without a selection this works on the cursor's line, wherever in it the cursor stands. One tab
// or up to four spaces go: a line indented by 2 spaces loses both, and one without indentation
// stays as it is.
void Dedent(QPlainTextEdit* box) {
    EditSelectedLines(box, [](QTextCursor& line, const QTextBlock& block) {
        const QString text = block.text();
        int remove = 0;
        if (text.startsWith(u'\t')) {
            remove = 1;
        } else {
            while (remove < kIndentColumns && remove < text.size() && text.at(remove) == u' ') {
                ++remove;
            }
        }
        line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, remove);
        line.removeSelectedText();
    });
}

// Enter keeps the line's indentation, one level more after a "{"; between
// "{" and "}" the "}" goes to a line of its own below.
void NewLine(QPlainTextEdit* box) {
    QTextCursor cursor = box->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Read after the selection is gone, so that the text and the cursor's place in it agree.
    const QString line = cursor.block().text();
    const QString before = line.left(cursor.positionInBlock());
    const QString indentation = LeadingWhitespace(line).left(cursor.positionInBlock());
    const bool opensBlock = before.trimmed().endsWith(u'{');
    // With the cursor between the braces of "if (x) {}", the result is "if (x) {", a line of 4
    // spaces holding the cursor, and "}".
    const bool closesAfter = opensBlock && line.mid(cursor.positionInBlock()).trimmed().startsWith(u'}');
    if (closesAfter) {
        // The blanks before the "}" go; it takes the "{" line's indentation.
        int blanks = 0;
        while (cursor.positionInBlock() + blanks < line.size() &&
               line.at(cursor.positionInBlock() + blanks).isSpace()) {
            ++blanks;
        }
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, blanks);
        cursor.removeSelectedText();
    }
    cursor.insertBlock();
    cursor.insertText(opensBlock ? indentation + QString(kIndentColumns, u' ') : indentation);
    if (closesAfter) {
        // Inserting the last line carries the cursor along with it, so the place on the middle
        // line is kept to return to.
        const int inside = cursor.position();
        cursor.insertBlock();
        cursor.insertText(indentation);
        cursor.setPosition(inside);
    }
    cursor.endEditBlock();
    // textCursor() returned a copy, and moving that does not move the box's own cursor.
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

// A "}" typed as the first thing on its line takes one level of
// indentation off the line first.
bool DedentForClosingBrace(QPlainTextEdit* box) {
    QTextCursor cursor = box->textCursor();
    if (cursor.hasSelection()) return false;
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    // At the line's very start there is no indentation to take off, and after other text the brace
    // closes nothing on a line of its own. Both return false before any edit, and the key is then
    // typed normally.
    if (before.isEmpty() || !before.trimmed().isEmpty()) return false;
    cursor.beginEditBlock();
    int remove = 0;
    if (before.endsWith(u'\t')) {
        remove = 1;
    } else {
        // Counts back from the cursor: of 6 spaces the last 4 go, and the brace lands after the
        // remaining 2.
        while (remove < kIndentColumns && remove < before.size() && before.at(before.size() - 1 - remove) == u' ') {
            ++remove;
        }
    }
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, remove);
    cursor.removeSelectedText();
    cursor.insertText(QStringLiteral("}"));
    cursor.endEditBlock();
    box->setTextCursor(cursor);
    return true;
}

// The next (or previous) control of the window that Tab would reach.
void MoveFocus(QWidget* from, bool forward) {
    // The focus chain is a ring, so coming back to `from` means that no other control can take the
    // focus, and it stays put.
    for (QWidget* next = forward ? from->nextInFocusChain() : from->previousInFocusChain(); next != from;
         next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(from->window()) &&
            next->window() == from->window() && next->focusProxy() == nullptr) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// The box is its parent as well as the object it watches, so the filter is deleted together with
// the box.
class IndentKeys : public QObject {
public:
    explicit IndentKeys(QPlainTextEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || box_->isReadOnly()) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries the keypad modifier, which would fail the test for no
        // modifiers below.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool isTab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Shift+Tab usually arrives as Key_Backtab; a Key_Tab with Shift held counts as the same.
        const bool backwards = key->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        if (isTab && (modifiers & Qt::ControlModifier)) {
            MoveFocus(box_, !backwards);
        } else if (isTab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
            backwards ? Dedent(box_) : Indent(box_);
        } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            NewLine(box_);
        } else if (key->text() != QStringLiteral("}") || !DedentForClosingBrace(box_)) {
            // Reached by other keys, and by a "}" that DedentForClosingBrace declined; the box
            // then inserts it itself.
            return QObject::eventFilter(watched, event);
        }
        // Tells Qt that the key is dealt with, so the box does not handle it a second time.
        return true;
    }

private:
    QPlainTextEdit* const box_;
};

}  // namespace

void InstallIndentKeys(QPlainTextEdit* box) {
    box->setTabChangesFocus(false);
    box->installEventFilter(new IndentKeys(box));
}
