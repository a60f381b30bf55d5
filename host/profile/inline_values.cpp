/*
 * Lays a transparent widget over the editor's viewport and draws the notes after the ends of their
 * lines. The viewport's resize events keep the overlay the same size, and the editor's update
 * requests tell it what to redraw. paintEvent walks the text blocks in the exposed area and asks
 * NoteAt for each visible one, which goes through the run's line numbers.
 */
#include "profile/inline_values.h"

#include <QEvent>
#include <QPainter>
#include <QTextBlock>

#include "editor/code_editor.h"
#include "look/workbench_colours.h"

namespace {

// Between the end of a line and its note, in character widths.
constexpr int kGapCharacters = 3;

}  // namespace

InlineValues::InlineValues(CodeEditor* editor, RunLineOf runLineOf)
    : QWidget(editor->viewport()), editor_(editor), runLineOf_(std::move(runLineOf)) {
    setObjectName(QStringLiteral("InlineValues"));
    // Clicks and the wheel must reach the text below, which this widget covers completely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    editor_->viewport()->installEventFilter(this);
    setGeometry(editor_->viewport()->rect());
    // Only the rows the box redraws: a cursor's blink is not the whole box.
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (!IsShown()) return;
        // A nonzero dy means the text scrolled and the notes moved with it, so the whole overlay
        // is redrawn. Otherwise the rows of the rectangle are enough, but at full width, because
        // notes reach past the end of the text.
        if (dy != 0) {
            update();
        } else {
            update(0, rect.y(), width(), rect.height());
        }
    });
    hide();
}

void InlineValues::SetNotes(InlineNotes notes) {
    notes_ = std::move(notes);
    update();
}

void InlineValues::SetShown(bool shown) {
    shown_ = shown;
    setVisible(shown_);
    raise();
    update();
}

const LineNote* InlineValues::NoteAt(int lineNow) const {
    const int line = runLineOf_(lineNow);
    return line > 0 ? notes_.At(line) : nullptr;
}

bool InlineValues::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the viewport also has events while the box is destroyed.
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void InlineValues::paintEvent(QPaintEvent* event) {
    if (notes_.Empty()) return;
    QPainter painter(this);
    painter.setFont(editor_->font());
    const QFontMetrics metrics(editor_->font());
    const QPalette& colours = editor_->palette();
    QColor grey = colours.color(QPalette::Text);
    grey.setAlpha(110);
    const QColor red = ErrorColour(colours);
    const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * kGapCharacters;
    // Starts at the block at the top of the exposed area, so a long script isn't walked from its
    // first line.
    QTextBlock block = editor_->cursorForPosition(QPoint(0, event->rect().top())).block();
    for (; block.isValid(); block = block.next()) {
        QTextCursor end(block);
        // The end of the block lies on its last visual row, so the note of a wrapped line follows
        // its last piece.
        end.movePosition(QTextCursor::EndOfBlock);
        const QRect at = editor_->cursorRect(end);
        if (at.top() > event->rect().bottom()) break;
        if (!block.isVisible()) continue;
        const LineNote* note = NoteAt(block.blockNumber() + 1);
        if (note == nullptr) continue;
        int x = at.right() + gap;
        const QString value = NoteText(*note, kValueLimit);
        if (!value.isEmpty()) {
            painter.setPen(grey);
            // drawText takes the baseline, hence the ascent added to the top.
            painter.drawText(QPoint(x, at.top() + metrics.ascent()), value);
            // Moves on past the value, so an error on the same line is drawn after it and not over
            // it.
            x += metrics.horizontalAdvance(value) + gap;
        }
        if (!note->error.isEmpty()) {
            painter.setPen(red);
            painter.drawText(QPoint(x, at.top() + metrics.ascent()), note->error);
        }
    }
}
