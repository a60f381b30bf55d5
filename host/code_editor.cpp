/*
 * A plain text box with a strip of line numbers on its left and a mark on one error line. The
 * strip is a child widget lying in the viewport's left margin; it passes its painting back to
 * PaintGutter, which walks the blocks from the first visible one. Scrolling, a new line count,
 * resizing and zooming all have to bring margin and strip back in step. errorLine_, counted from 1
 * with 0 for no mark, feeds both the text background and the strip, so a change to it ends in
 * ShowErrorBackground.
 */
#include "code_editor.h"

#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include "file_drop.h"
#include "workbench_colours.h"

// The strip left of the text that shows the line numbers.
class LineNumberGutter : public QWidget {
public:
    explicit LineNumberGutter(CodeEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName(QStringLiteral("LineNumberGutter"));
    }
    QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }

private:
    CodeEditor* editor_;
};

namespace {

constexpr int kGutterPadding = 4;
constexpr int kMarkerWidth = 4;

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new LineNumberGutter(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::UpdateGutter);
    // Any edit of the text takes the mark away; colouring alone does not,
    // since it leaves the document's revision as it is.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (errorLine_ != 0 && document()->revision() != markedRevision_) {
            ClearErrorMark();
        }
    });
    UpdateGutterWidth();
}

// Divides the line count by ten until one digit is left: 1234 goes to 123, 12 and 1, so four
// digits. The strip is that many times the width of a 9, plus the marker and the padding on both
// sides.
int CodeEditor::GutterWidth() const {
    int digits = 1;
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10) {
        ++digits;
    }
    // Three digits are the least, so the text does not shift sideways when a script grows past 9
    // or 99 lines.
    digits = qMax(digits, 3);
    return kGutterPadding * 2 + kMarkerWidth + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::UpdateGutterWidth() { setViewportMargins(GutterWidth(), 0, 0, 0); }

void CodeEditor::UpdateGutter(const QRect& rect, int dy) {
    if (dy != 0) {
        gutter_->scroll(0, dy);
    } else {
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
    if (rect.contains(viewport()->rect())) {
        UpdateGutterWidth();
    }
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    // The strip is in no layout, so it is placed by hand in the space the margin leaves free.
    gutter_->setGeometry(QRect(contents.left(), contents.top(), GutterWidth(), contents.height()));
}

void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Zooming changes the digits' width.
        UpdateGutterWidth();
        const QRect contents = contentsRect();
        gutter_->setGeometry(QRect(contents.left(), contents.top(), GutterWidth(), contents.height()));
    }
}

void CodeEditor::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Window));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // From document to viewport coordinates, which the strip shares vertically, as both start at
    // the same top edge.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int current = textCursor().blockNumber();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int line = block.blockNumber() + 1;
            if (line == errorLine_) {
                painter.fillRect(0, top, kMarkerWidth, height, ErrorColour(colours));
            }
            painter.setPen(block.blockNumber() == current ? colours.color(QPalette::WindowText)
                                                          : colours.color(QPalette::PlaceholderText));
            painter.drawText(0, top, gutter_->width() - kGutterPadding, fontMetrics().height(), Qt::AlignRight,
                             QString::number(line));
        }
        block = block.next();
        top += height;
    }
}

void CodeEditor::MarkErrorLine(int line) {
    errorLine_ = qBound(1, line, blockCount());
    markedRevision_ = document()->revision();
    ShowErrorBackground();
}

void CodeEditor::ClearErrorMark() {
    if (errorLine_ == 0) {
        return;
    }
    errorLine_ = 0;
    ShowErrorBackground();
}

// setExtraSelections replaces the whole list, so an empty one takes the old background away.
void CodeEditor::ShowErrorBackground() {
    QList<QTextEdit::ExtraSelection> selections;
    if (errorLine_ != 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document()->findBlockByNumber(errorLine_ - 1));
        mark.format.setBackground(ErrorLineBackground(palette()));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections << mark;
    }
    setExtraSelections(selections);
    gutter_->update();
}

void CodeEditor::GoToLine(int line, int column) {
    const QTextBlock block = document()->findBlockByNumber(qBound(1, line, blockCount()) - 1);
    QTextCursor cursor(block);
    // length() counts the block's separator, so length() - 1 is the place after the last
    // character: in a line "abc", column 9 gives offset 3.
    cursor.setPosition(block.position() + qBound(0, column - 1, block.length() - 1));
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

int CodeEditor::CursorLine() const { return textCursor().blockNumber() + 1; }

int CodeEditor::CursorColumn() const { return textCursor().positionInBlock() + 1; }

bool CodeEditor::canInsertFromMimeData(const QMimeData* source) const {
    return !LocalFilesOf(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

// Files win over any text the same data carries; they go out as a signal and nothing is inserted
// here.
void CodeEditor::insertFromMimeData(const QMimeData* source) {
    const QStringList files = LocalFilesOf(source);
    if (!files.isEmpty()) {
        emit FilesDropped(files);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
