/*
 * The script's text box, with a strip for line numbers, breakpoints and the error marker, and
 * coloured marks in the text itself. Breakpoints are user data on the text's blocks, so they
 * travel with their lines, and a shared set lists them. The error line, the step range and the
 * bracket pair are plain fields from which ShowMarks builds all the coloured marks. Text can also
 * arrive through a ScriptLoad that is still under way, so keys, composed input, drops, insertions,
 * GoToLine and ToggleBreakpoint finish the load before they act.
 */
#include "editor/code_editor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>
#include <memory>

#include "editor/script_highlighter.h"
#include "editor/script_load.h"
#include "files/file_drop.h"
#include "look/workbench_colours.h"

// The strip left of the text that shows the line numbers.
class LineNumberGutter : public QWidget {
public:
    explicit LineNumberGutter(CodeEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName(QStringLiteral("LineNumberGutter"));
    }
    QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            editor_->ToggleBreakpoint(editor_->LineAt(event->position().toPoint().y()));
        }
    }

private:
    CodeEditor* editor_;
};

// Marks a line of the script box as having a breakpoint. The marks alive
// are listed, so that finding the breakpoints need not visit every line;
// a mark goes with its line.
class BreakpointMark : public QTextBlockUserData {
public:
    // The set is shared because marks can outlive the editor's own members: the document is torn
    // down in the base class destructor, and its marks still erase themselves from the set then.
    BreakpointMark(std::shared_ptr<std::set<BreakpointMark*>> marks, const QTextBlock& block)
        : marks_(std::move(marks)), block_(block) {
        marks_->insert(this);
    }
    ~BreakpointMark() override { marks_->erase(this); }
    const QTextBlock& Block() const { return block_; }

private:
    const std::shared_ptr<std::set<BreakpointMark*>> marks_;
    const QTextBlock block_;
};

namespace {

bool HasBreakpoint(const QTextBlock& block) { return dynamic_cast<BreakpointMark*>(block.userData()) != nullptr; }

constexpr int kGutterPadding = 4;
constexpr int kMarkerWidth = 4;

}  // namespace

CodeEditor::CodeEditor(QWidget* parent)
    : QPlainTextEdit(parent),
      gutter_(new LineNumberGutter(this)),
      load_(new ScriptLoad(this)),
      breakpointMarks_(std::make_shared<std::set<BreakpointMark*>>()) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::UpdateGutterWidth);
    // Lines added or removed above a breakpoint change its line number.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::BreakpointsChanged);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::UpdateGutter);
    // Any edit of the text takes the mark away; colouring alone does not,
    // since it leaves the document's revision as it is.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (errorLine_ != 0 && document()->revision() != markedRevision_) {
            ClearErrorMark();
        }
    });
    connect(load_, &ScriptLoad::Ended, this, &CodeEditor::UpdateGutterWidth);
    UpdateGutterWidth();
}

int CodeEditor::GutterWidth() const { return GutterWidthFor(blockCount()); }

// With 1500 lines and digits 8 pixels wide the strip takes 4 * 2 + 4 + 8 * 4 = 44 pixels. Fewer
// than 1000 lines get room for three digits all the same, which keeps a short script from shifting
// sideways.
int CodeEditor::GutterWidthFor(int lines) const {
    int digits = 1;
    for (int count = qMax(1, lines); count >= 10; count /= 10) {
        ++digits;
    }
    digits = qMax(digits, 3);
    return kGutterPadding * 2 + kMarkerWidth + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::UpdateGutterWidth() {
    // Sized for the whole text from the start of a load, so it never widens midway.
    SetGutterWidth(GutterWidthFor(std::max({blockCount(), linesComing_, load_->FinalLines()})));
}

void CodeEditor::SetGutterWidth(int width) {
    // A new margin lays the text out again and can come back here through resizeEvent, so it is
    // set only when it differs. The strip is placed every time, as its height can change while the
    // width stays.
    if (viewportMargins().left() != width) {
        setViewportMargins(width, 0, 0, 0);
    }
    const QRect contents = contentsRect();
    gutter_->setGeometry(QRect(contents.left(), contents.top(), width, contents.height()));
}

void CodeEditor::setPlainText(const QString& text) {
    load_->Cancel();
    // The gutter first takes the width the new line count needs, and keeps
    // it while the old text is cleared: widening the text's margin once the
    // new text is in would lay out every line once more.
    linesComing_ = static_cast<int>(text.count(u'\n')) + 1;
    UpdateGutterWidth();
    QPlainTextEdit::setPlainText(text);
    linesComing_ = 0;
    UpdateGutterWidth();
}

void CodeEditor::LoadText(const QString& text) {
    // Two line feeds make three lines. The value holds the width while Start runs; after that
    // blockCount() and the load's FinalLines() decide.
    linesComing_ = static_cast<int>(text.count(u'\n')) + 1;
    UpdateGutterWidth();
    load_->Start(text);
    linesComing_ = 0;
    UpdateGutterWidth();
}

bool CodeEditor::Loading() const { return load_->Loading(); }

void CodeEditor::FinishLoading() { load_->Finish(); }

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
    UpdateGutterWidth();
}

void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateGutterWidth();  // zooming changes the digits' width
    }
}

void CodeEditor::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Window));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int current = textCursor().blockNumber();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int line = block.blockNumber() + 1;
            // Drawn first so that marks and numbers lie on top; save and restore keep the layer's
            // pen or font from reaching them.
            if (gutterLayer_) {
                painter.save();
                gutterLayer_(painter, line, QRect(0, top, gutter_->width(), height));
                painter.restore();
            }
            if (line == errorLine_) {
                painter.fillRect(0, top, kMarkerWidth, height, ErrorColour(colours));
            }
            if (HasBreakpoint(block)) {
                // Sized by one text line, so a wrapped line gets no bigger dot: height 40 and font
                // height 16 give 16 - 4 = 12 pixels, set 14 below the top.
                const int diameter = qMax(4, qMin(height, fontMetrics().height()) - 4);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(BreakpointColour(colours));
                painter.drawEllipse(kMarkerWidth, top + (height - diameter) / 2, diameter, diameter);
                painter.restore();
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

void CodeEditor::SetGutterLayer(GutterLayer layer) {
    gutterLayer_ = std::move(layer);
    gutter_->update();
}

void CodeEditor::MarkErrorLine(int line) {
    errorLine_ = qBound(1, line, blockCount());
    markedRevision_ = document()->revision();
    ShowMarks();
}

void CodeEditor::ClearErrorMark() {
    if (errorLine_ == 0) {
        return;
    }
    errorLine_ = 0;
    ShowMarks();
}

// Lines count from 1, and 0 means that no line from here on can hold a breakpoint, so callers must
// test for it before using the result.
int CodeEditor::BreakableLineFrom(int line) const {
    if (auto* highlighter = findChild<ScriptHighlighter*>()) {
        // The colouring's tokens, cut only as far as the search goes.
        const QTextBlock block = document()->findBlockByNumber(line - 1);
        const int start = block.isValid() ? highlighter->CodeTokenFrom(block.position()) : -1;
        return start < 0 ? 0 : document()->findBlock(start).blockNumber() + 1;
    }
    const QString text = document()->toRawText();
    int best = 0;
    for (const CharToken& token : TokensOfBoxText(text)) {
        if (token.kind == fennimarch::TokenKind::Comment) {
            continue;
        }
        const int tokenLine = document()->findBlock(token.start).blockNumber() + 1;
        if (tokenLine >= line) {
            best = tokenLine;
            break;
        }
    }
    return best;
}

void CodeEditor::ToggleBreakpoint(int line) {
    FinishLoading();  // the next line with a token may not be in yet
    QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) {
        return;
    }
    if (HasBreakpoint(block)) {
        block.setUserData(nullptr);
    } else {
        const int at = BreakableLineFrom(line);
        if (at != line) {
            // Sent for 0 too, so a receiver has to read that as no place found.
            emit BreakpointMoved(line, at);
        }
        if (at == 0) {
            return;
        }
        // Should the line found already have a mark, the new one replaces it, so a line never has
        // two.
        AddBreakpointMark(document()->findBlockByNumber(at - 1));
    }
    gutter_->update();
    emit BreakpointsChanged();
}

// The block owns the mark from here on and deletes it with itself or when its user data is set
// anew.
void CodeEditor::AddBreakpointMark(QTextBlock block) { block.setUserData(new BreakpointMark(breakpointMarks_, block)); }

void CodeEditor::SetBreakpoints(const QList<int>& lines) {
    // Goes over a copy, because setUserData deletes the mark, which erases itself from the set
    // being walked.
    for (BreakpointMark* mark : std::set<BreakpointMark*>(*breakpointMarks_)) {
        QTextBlock(mark->Block()).setUserData(nullptr);
    }
    for (int line : lines) {
        const QTextBlock block = document()->findBlockByNumber(line - 1);
        if (block.isValid() && !HasBreakpoint(block)) {
            ToggleBreakpoint(line);
        }
    }
    gutter_->update();
    emit BreakpointsChanged();
}

void CodeEditor::MoveBreakpointsToTokens() {
    // A snapshot of the numbers, so marks can move while the loop runs. Two breakpoints can end on
    // one line: if 3 moves to 5 and 5 was marked already, one mark is left there.
    const std::set<int> lines = Breakpoints();
    bool moved = false;
    for (int line : lines) {
        const int at = BreakableLineFrom(line);
        if (at == line) {
            continue;
        }
        moved = true;
        document()->findBlockByNumber(line - 1).setUserData(nullptr);
        emit BreakpointMoved(line, at);
        if (at != 0) {
            AddBreakpointMark(document()->findBlockByNumber(at - 1));
        }
    }
    if (moved) {
        gutter_->update();
        emit BreakpointsChanged();
    }
}

std::set<int> CodeEditor::Breakpoints() const {
    std::set<int> lines;
    // The list serves only while each mark is still its block's user data; after a single mismatch
    // every line is visited instead.
    const bool marksHeld = std::all_of(
        breakpointMarks_->begin(), breakpointMarks_->end(),
        [](const BreakpointMark* mark) { return mark->Block().isValid() && mark->Block().userData() == mark; });
    if (marksHeld) {
        for (const BreakpointMark* mark : *breakpointMarks_) {
            lines.insert(mark->Block().blockNumber() + 1);
        }
        return lines;
    }
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (HasBreakpoint(block)) {
            lines.insert(block.blockNumber() + 1);
        }
    }
    return lines;
}

int CodeEditor::LineAt(int y) const { return cursorForPosition(QPoint(0, y)).blockNumber() + 1; }

// An end before start is raised to start. The cursor goes to the token so that the view can follow
// it; characterCount() includes the final separator, so one less is the last place a cursor can
// stand.
void CodeEditor::MarkStep(int start, int end) {
    stepStart_ = start;
    stepEnd_ = qMax(start, end);
    ShowMarks();
    QTextCursor at(document());
    at.setPosition(qBound(0, start, document()->characterCount() - 1));
    setTextCursor(at);
    ensureCursorVisible();
}

void CodeEditor::ClearStepMark() {
    if (stepEnd_ < 0) {
        return;
    }
    stepStart_ = stepEnd_ = -1;
    ShowMarks();
}

void CodeEditor::MarkBrackets(int at, int match) {
    // Cursor moves lead here often; for the same pair again there is no need to build all the
    // marks anew.
    if (at == bracketAt_ && match == bracketMatch_) {
        return;
    }
    bracketAt_ = at;
    bracketMatch_ = match;
    ShowMarks();
}

void CodeEditor::ClearBracketMarks() { MarkBrackets(-1, -1); }

bool CodeEditor::event(QEvent* event) {
    // Every key pressed in the box, typed or sent, comes first as this
    // question, before the box's key filters (indenting, completion) see
    // the key itself: a key meets the whole text, and none is lost.
    if (event->type() == QEvent::ShortcutOverride) FinishLoading();
    return QPlainTextEdit::event(event);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // While its list is open, QCompleter shows a key to the box first; one left ignored goes on to
    // the list.
    if (completer_ != nullptr && completer_->popup()->isVisible()) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                event->ignore();  // the list takes them
                return;
            default: break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// setExtraSelections replaces the whole list, so a change to one mark builds them all again from
// the fields. Positions may be older than the last edit, hence the bounds: a text of 3 characters
// has a characterCount() of 4, so last is 3 and a bracket can stand at 2 at most.
void CodeEditor::ShowMarks() {
    QList<QTextEdit::ExtraSelection> selections;
    const int last = document()->characterCount() - 1;
    for (int position : {bracketAt_, bracketMatch_}) {
        if (position < 0 || position >= last) continue;
        QTextEdit::ExtraSelection bracket;
        bracket.cursor = QTextCursor(document());
        bracket.cursor.setPosition(position);
        bracket.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        // A bracket without a partner has bracketMatch_ at -1: that position is skipped above, and
        // the lone bracket gets the error colour.
        bracket.format.setBackground(bracketMatch_ < 0 ? ErrorLineBackground(palette())
                                                       : MatchingBracketBackground(palette()));
        bracket.format.setFontWeight(QFont::Bold);
        selections << bracket;
    }
    if (errorLine_ != 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document()->findBlockByNumber(errorLine_ - 1));
        mark.format.setBackground(ErrorLineBackground(palette()));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections << mark;
    }
    if (stepEnd_ >= 0) {
        // The token itself, or at the end of the input a mark one character wide.
        QTextEdit::ExtraSelection token;
        token.cursor = QTextCursor(document());
        const int start = qBound(0, stepStart_, last);
        token.cursor.setPosition(start);
        token.cursor.setPosition(qBound(0, stepEnd_ > stepStart_ ? stepEnd_ : start + 1, last),
                                 QTextCursor::KeepAnchor);
        token.format.setBackground(StepTokenBackground(palette()));
        token.format.setForeground(palette().color(QPalette::Text));
        token.format.setFontUnderline(true);
        selections << token;
    }
    setExtraSelections(selections);
    gutter_->update();
}

void CodeEditor::GoToLine(int line, int column) {
    // Comes before the bound below, or a line not yet loaded would be pulled back to the last one
    // present.
    FinishLoading();
    const QTextBlock block = document()->findBlockByNumber(qBound(1, line, blockCount()) - 1);
    QTextCursor cursor(block);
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

void CodeEditor::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text need not come as key presses, so the load is finished here as well.
    FinishLoading();
    QPlainTextEdit::inputMethodEvent(event);
}

void CodeEditor::dropEvent(QDropEvent* event) {
    FinishLoading();  // a move takes the dragged text away before the drop goes in
    QPlainTextEdit::dropEvent(event);
}

void CodeEditor::insertFromMimeData(const QMimeData* source) {
    FinishLoading();
    const QStringList files = LocalFilesOf(source);
    if (!files.isEmpty()) {
        emit FilesDropped(files);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
