#include "output/output_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>

#include "look/workbench_colours.h"

namespace {

// Runs whose start is remembered for drawing their separator.
constexpr qsizetype kRememberedRuns = 4096;

// The errors that begin in one block, by their position in it.
class BlockErrors : public QTextBlockUserData {
public:
    struct Entry {
        int positionInBlock;
        ScriptPlace place;
    };
    QList<Entry> entries;
};

const BlockErrors* ErrorsOf(const QTextBlock& block) { return static_cast<const BlockErrors*>(block.userData()); }

}  // namespace

OutputView::OutputView(QWidget* parent) : QPlainTextEdit(parent) {}

void OutputView::BeginRun() {
    // A start that has collapsed to the top (the box was emptied or its
    // first lines left) needs no separator any more.
    runStarts_.removeIf([](const QTextCursor& start) { return start.position() == 0; });
    if (runStarts_.size() >= kRememberedRuns) {
        runStarts_.removeFirst();
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    runStartForSearch_ = end;
    runStartForSearch_.setKeepPositionOnInsert(true);
    searchFromRunStart_ = true;
    if (end.position() != 0) {
        end.setKeepPositionOnInsert(true);  // the run's text goes in after it
        runStarts_ << end;
    }
    viewport()->update();
}

void OutputView::MarkErrorAtEnd(ScriptPlace place) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextBlock block = end.block();
    auto* errors = static_cast<BlockErrors*>(block.userData());
    if (errors == nullptr) {
        errors = new BlockErrors;
        block.setUserData(errors);
    }
    errors->entries.append({end.positionInBlock(), place});
}

QTextCharFormat OutputView::ErrorFormat() const {
    QTextCharFormat format;
    format.setForeground(ErrorColour(palette()));
    return format;
}

std::optional<ScriptPlace> OutputView::ErrorAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const BlockErrors* errors = ErrorsOf(block);
    if (errors == nullptr || errors->entries.isEmpty()) {
        return std::nullopt;
    }
    // The error that starts last at or before the position in its block.
    const int inBlock = position - block.position();
    ScriptPlace place = errors->entries.first().place;
    for (const BlockErrors::Entry& entry : errors->entries) {
        if (entry.positionInBlock <= inBlock) {
            place = entry.place;
        }
    }
    return place;
}

std::optional<ScriptPlace> OutputView::SelectNextError(bool forward) {
    // After a run starts, the first error to go to is its own first one;
    // once the user has moved about in the box, the next from there.
    const bool fromRunStart = searchFromRunStart_;
    searchFromRunStart_ = false;
    const QTextBlock current = !fromRunStart ? textCursor().block()
                               : forward     ? runStartForSearch_.block()
                                             : document()->lastBlock();
    QTextBlock block = current;
    for (int step = 0; step <= blockCount(); ++step) {
        if (step > 0 || !fromRunStart) {
            block = forward ? block.next() : block.previous();
        }
        if (!block.isValid()) {
            block = forward ? document()->firstBlock() : document()->lastBlock();
        }
        const BlockErrors* errors = ErrorsOf(block);
        if (errors != nullptr && !errors->entries.isEmpty()) {
            QTextCursor line(block);
            line.setPosition(block.position() + errors->entries.first().positionInBlock);
            line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            setTextCursor(line);
            ensureCursorVisible();
            return errors->entries.first().place;
        }
        if (block == current && step > 0) {
            break;
        }
    }
    return std::nullopt;
}

QList<int> OutputView::RunStarts() const {
    QList<int> positions;
    for (const QTextCursor& start : runStarts_) {
        if (start.position() != 0) {
            positions << start.position();
        }
    }
    return positions;
}

void OutputView::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(RunSeparatorColour(palette()), 1));
    const QRect visible = viewport()->rect();
    for (const QTextCursor& start : runStarts_) {
        if (start.position() == 0) {
            continue;
        }
        // A run begins at the start of a line, or after a syntax error's
        // text, which has no line break: then the line begins where it does.
        const QRect at = cursorRect(start);
        if (at.bottom() < visible.top() || at.top() > visible.bottom()) {
            continue;
        }
        const int x = start.positionInBlock() == 0 ? visible.left() : at.left();
        painter.drawLine(x, at.top(), visible.right(), at.top());
        if (x != visible.left()) {
            painter.drawLine(x, at.top(), x, at.bottom());
        }
    }
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    searchFromRunStart_ = false;
    QPlainTextEdit::mousePressEvent(event);
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    searchFromRunStart_ = false;
    QPlainTextEdit::keyPressEvent(event);
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    const std::optional<ScriptPlace> place = ErrorAt(cursorForPosition(event->position().toPoint()).position());
    if (place) {
        emit ErrorActivated(*place);
    }
}
