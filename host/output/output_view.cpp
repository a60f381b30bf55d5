/*
 * Draws run output in a read-only scroll area and handles selection, search and jumps between
 * errors. Output comes in through Changed, which updates the scroll bars and then either follows
 * the end or holds the reader's place. Painting, hit testing and rectangle lookup all go through
 * LayOutVisible, LayOutLine and MakePiece, so they agree on where text stands. The vertical scroll
 * value counts lines, plus the note row, even when wrapping; topRowInLine_ holds how many rows of
 * the top line lie above the viewport. Selection ends are byte positions in lines_, not character
 * or row numbers.
 */
#include "output/output_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "look/code_font.h"
#include "look/workbench_colours.h"

namespace {

constexpr int kMargin = 4;
// Lines longer than this are decoded and laid out only where they show,
// at the font's character width.
constexpr std::uint64_t kLongLineBytes = 2048;
// Bytes laid out beyond each side of the viewport in a long line.
constexpr std::int64_t kWindowSlack = 16;

// Scroll bars count in int; the cap also leaves headroom for sums made with the result.
std::int64_t ToRows(std::int64_t count) { return std::min<std::int64_t>(count, INT_MAX / 2); }

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // Drawn on the window colour, so that it looks different from the box
    // one can type in.
    QPalette shades = palette();
    shades.setColor(QPalette::Base, shades.color(QPalette::Window));
    setPalette(shades);
    // A move of the scroll bar that sets no row of its own, such as a drag, starts at the top
    // line's first row, or at the last screenful when it reaches the end. ShowEnd, ScrollRows and
    // ScrollToShow set keepRowInLine_ around their moves, because they choose the row themselves.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!keepRowInLine_) {
            topRowInLine_ = AtEnd() ? endRowInLine_ : 0;
        }
    });
    UpdateScrollBars();
}

OutputView::~OutputView() = default;

QString OutputView::NoteText(std::int64_t hiddenLines) { return QString::fromStdString(CapNoteText(hiddenLines)); }

template <typename Change>
void OutputView::Changed(Change change) {
    // These three are read before the change: afterwards the range, the hidden count and possibly
    // the scroll value are different, and a view that was at the end could no longer be told from
    // one scrolled back.
    const bool following = Following();
    const std::int64_t hiddenBefore = lines_.HiddenLines();
    const int top = verticalScrollBar()->value();
    change();
    const std::int64_t dropped = lines_.HiddenLines() - hiddenBefore;
    UpdateScrollBars();
    if (following) {
        ShowEnd();
    } else if (dropped > 0) {
        // A reader scrolled back stays on the lines being read.
        const std::int64_t kept = top - dropped + (hiddenBefore == 0 ? 1 : 0);
        // Example: top 50 with 10 lines dropped gives 40, or 41 when these are the first to be
        // hidden, because the note then takes a row above them.
        verticalScrollBar()->setValue(static_cast<int>(std::max<std::int64_t>(0, kept)));
    }
    Invalidate();
}

void OutputView::Append(std::string_view bytes) {
    Changed([&] { lines_.Append(bytes); });
}

void OutputView::AppendError(std::string_view bytes, ScriptPlace place) {
    Changed([&] { lines_.AppendError(bytes, place); });
}

void OutputView::BeginRun() {
    Changed([&] { lines_.BeginRun(); });
    // No byte of the new run has arrived yet, so its output starts exactly here. The next
    // SelectNextError call uses this mark instead of the cursor, unless a key or click in the box
    // comes first.
    runStart_ = lines_.EndPos();
    searchFromRunStart_ = true;
    horizontalScrollBar()->setValue(0);
}

void OutputView::Clear() {
    lines_.Clear();
    laidOut_.clear();
    // Positions go on counting after a clear, so an empty selection is one at the current end, not
    // at 0.
    anchor_ = cursor_ = lines_.EndPos();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Invalidate();
}

void OutputView::SetMaxLines(std::int64_t lines) { lines_.SetMaxLines(lines); }

void OutputView::SetMaxBytes(std::uint64_t bytes) { lines_.SetMaxBytes(bytes); }

QString OutputView::LineText(std::int64_t line) const {
    return DecodeLine(lines_.Bytes(lines_.LineStart(line), lines_.LineContentEnd(line))).text;
}

QString OutputView::Text() const {
    QString text;
    if (lines_.HiddenLines() > 0) {
        text += NoteText(lines_.HiddenLines()) + u'\n';
    }
    const std::int64_t count = lines_.LineCount();
    for (std::int64_t line = 0; line < count; ++line) {
        text += LineText(line);
        // The last line gets a break only if its bytes hold one. A line ended by BeginRun holds
        // none, yet it has a line after it and so still gets its break here.
        if (line + 1 < count || lines_.LineEnd(line) > lines_.LineContentEnd(line)) {
            text += u'\n';
        }
    }
    return text;
}

std::string OutputView::Bytes() const { return lines_.Bytes(lines_.FirstPos(), lines_.EndPos()); }

void OutputView::SetWrapLines(bool wrap) {
    if (wrap == wrap_) {
        return;
    }
    wrap_ = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setValue(0);
    // Asked before UpdateScrollBars, which sets a new range and a new endRowInLine_ for the
    // changed wrapping.
    const bool following = Following();
    UpdateScrollBars();
    if (following) {
        ShowEnd();
    }
    Invalidate();
    emit WrapLinesChanged(wrap);
}

qreal OutputView::TabStopDistance() const { return kTabColumns * QFontMetricsF(font()).horizontalAdvance(u' '); }

OutputPos OutputView::SelectionStart() const {
    // The selected lines may have left the box since the selection was made. Clamping shrinks the
    // selection to what is still held, and to nothing once all of it has gone.
    return std::clamp(std::min(anchor_, cursor_), lines_.FirstPos(), lines_.EndPos());
}

OutputPos OutputView::SelectionEnd() const {
    return std::clamp(std::max(anchor_, cursor_), lines_.FirstPos(), lines_.EndPos());
}

void OutputView::Select(OutputPos from, OutputPos to) {
    anchor_ = from;
    cursor_ = to;
    Invalidate();
}

void OutputView::SelectAll() { Select(lines_.FirstPos(), lines_.EndPos()); }

QString OutputView::SelectedText() const { return DecodeLine(lines_.Bytes(SelectionStart(), SelectionEnd())).text; }

void OutputView::Copy() const {
    if (!HasSelection()) {
        return;
    }
    const std::string bytes = lines_.Bytes(SelectionStart(), SelectionEnd());
    auto* data = new QMimeData;
    // Two forms on the clipboard: decoded text for ordinary pasting, and the engine's exact bytes
    // for a program that asks for them. The clipboard takes ownership of the data object.
    data->setText(DecodeLine(bytes).text);
    data->setData(QStringLiteral("application/octet-stream"), QByteArray::fromStdString(bytes));
    QApplication::clipboard()->setMimeData(data);
}

// Searches line by line, so a match cannot span two lines. On success it selects the match and
// scrolls to it; on failure the selection stays as it was. A needle with a capital letter is
// matched by case, one without ignores case.
bool OutputView::Find(const QString& needle, bool forward) {
    const std::int64_t count = lines_.LineCount();
    if (needle.isEmpty() || count == 0) {
        return false;
    }
    const Qt::CaseSensitivity cs = needle != needle.toLower() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const OutputPos from = forward ? SelectionEnd() : SelectionStart();
    const std::int64_t first = lines_.LineOf(from);
    // Every line once, and the starting line's other part last.
    for (std::int64_t step = 0; step <= count; ++step) {
        const std::int64_t line = forward ? (first + step) % count : ((first - step) % count + count) % count;
        const OutputPos start = lines_.LineStart(line);
        const DecodedLine text = DecodeLine(lines_.Bytes(start, lines_.LineContentEnd(line)));
        qsizetype at = -1;
        if (forward) {
            // Starts after the current selection, so that repeated searches move on to the next
            // match.
            const qsizetype begin = step == 0 ? text.CharAt(static_cast<int>(from - start)) : 0;
            at = text.text.indexOf(needle, begin, cs);
            // Back on the starting line, a match at or after `from` is refused, since step 0 has
            // already searched that part.
            if (step == count && at >= 0 &&
                start + static_cast<OutputPos>(text.byteOf[static_cast<std::size_t>(at)]) >= from) {
                at = -1;
            }
        } else if (step == 0) {
            // Only matches that start before the selection count, so the one selected now is not
            // found again at once. With nothing before it on this line, the search goes to the
            // line above.
            const int before = from > start ? text.CharAt(static_cast<int>(from - start)) - 1 : -1;
            at = before >= 0 ? text.text.lastIndexOf(needle, before, cs) : -1;
        } else {
            at = text.text.lastIndexOf(needle, -1, cs);
        }
        if (at >= 0) {
            const OutputPos matchFrom = start + static_cast<OutputPos>(text.byteOf[static_cast<std::size_t>(at)]);
            // byteOf has one more entry than the text has characters, so a match that ends with
            // the line has an end offset too.
            const OutputPos matchTo =
                start + static_cast<OutputPos>(text.byteOf[static_cast<std::size_t>(at + needle.size())]);
            Select(matchFrom, matchTo);
            ScrollToShow(matchFrom);
            return true;
        }
    }
    return false;
}

// Steps through errors in the order of their positions and goes round at both ends, so it returns
// no place only when there are no errors at all.
std::optional<ScriptPlace> OutputView::SelectNextError(bool forward) {
    const std::deque<OutputLines::Error>& errors = lines_.Errors();
    if (errors.empty()) {
        return std::nullopt;
    }
    const auto byPos = [](const OutputLines::Error& error, OutputPos pos) { return error.at < pos; };
    std::deque<OutputLines::Error>::const_iterator found;
    if (searchFromRunStart_) {
        searchFromRunStart_ = false;
        // Forward gives the new run's first error, or the oldest one held if the run has none.
        // Backward starts past the last error and so gives the newest.
        found = forward ? std::lower_bound(errors.begin(), errors.end(), runStart_, byPos) : errors.end();
    } else {
        const std::int64_t line = lines_.LineOf(cursor_);
        // Measured from the end or start of the cursor's line, not from the cursor, so the error
        // selected now is passed over. Other errors on that same line are passed over with it.
        found = forward ? std::lower_bound(errors.begin(), errors.end(), lines_.LineEnd(line), byPos)
                        : std::lower_bound(errors.begin(), errors.end(), lines_.LineStart(line), byPos);
    }
    if (forward && found == errors.end()) {
        found = errors.begin();
    }
    if (!forward) {
        // `found` is the first error not before the limit, so the one wanted stands just ahead of
        // it; at the front this goes round to the newest.
        found = found == errors.begin() ? errors.end() - 1 : found - 1;
    }
    Select(found->at, lines_.LineContentEnd(lines_.LineOf(found->at)));
    ScrollToShow(found->at);
    return found->place;
}

std::optional<ScriptPlace> OutputView::ErrorAtPoint(QPoint point) const {
    const std::optional<OutputLines::Error> error = lines_.ErrorAt(PosAtPoint(point));
    return error ? std::optional(error->place) : std::nullopt;
}

QList<std::int64_t> OutputView::RunStartLines() const {
    QList<std::int64_t> starts;
    // Starts at 1 because the oldest line has nothing above it to be separated from; paintEvent
    // leaves out its separator too.
    for (std::int64_t line = 1; line < lines_.LineCount(); ++line) {
        if (lines_.RunStartsAt(line)) {
            starts << line;
        }
    }
    return starts;
}

QMenu* OutputView::CreateContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(tr("&Copy"), this, &OutputView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(tr("Select All"), this, &OutputView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu->addSeparator();
    QAction* wrap = menu->addAction(tr("Wrap Lines"), this, &OutputView::SetWrapLines);
    wrap->setCheckable(true);
    wrap->setChecked(wrap_);
    return menu;
}

// At least 1, because row numbers are found by dividing by this height. Advance and WrapColumns
// keep the same lower bound for the same reason.
int OutputView::RowHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

qreal OutputView::Advance() const { return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u'0')); }

int OutputView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

int OutputView::WrapColumns() const {
    return std::max(1, static_cast<int>((viewport()->width() - 2 * kMargin) / Advance()));
}

// Decided from byte positions alone, so a huge line is recognised without being decoded.
bool OutputView::IsLong(std::int64_t line) const {
    return lines_.LineContentEnd(line) - lines_.LineStart(line) > kLongLineBytes;
}

int OutputView::EstimatedRows(std::int64_t line) const {
    if (!wrap_) {
        return 1;
    }
    const std::uint64_t length = lines_.LineContentEnd(line) - lines_.LineStart(line);
    const auto columns = static_cast<std::uint64_t>(WrapColumns());
    // Rounded up and at least 1, so an empty line still takes a row. Example: 2,500 bytes at 80
    // columns are (2500 + 79) / 80 = 32 rows.
    return static_cast<int>(std::clamp<std::uint64_t>((length + columns - 1) / columns, 1, INT_MAX / 4));
}

void OutputView::UpdateScrollBars() {
    const std::int64_t rows = ToRows(NoteRows() + lines_.LineCount());
    const int visible = VisibleRows();
    std::int64_t top = std::max<std::int64_t>(0, rows - visible);
    endRowInLine_ = 0;
    if (wrap_) {
        // The top line when the end shows at the bottom, and its rows above
        // the viewport: a line taller than the box shows its end above the
        // lines after it. Only the lines that show at the end are measured.
        std::int64_t height = 0;
        top = rows;
        while (top > 0 && height < visible) {
            --top;
            height += top < NoteRows() ? 1 : RowsOf(top - NoteRows());
        }
        // Example: 20 rows visible, a last line of 3 rows and one of 30 above it: height reaches
        // 33, so 13 rows of the taller line stay above the viewport. This must be set before
        // setRange, which may move the value and so run the valueChanged handler that reads it.
        endRowInLine_ = static_cast<int>(std::max<std::int64_t>(0, height - visible));
    }
    QScrollBar* const vertical = verticalScrollBar();
    vertical->setRange(0, static_cast<int>(top));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    QScrollBar* const horizontal = horizontalScrollBar();
    if (wrap_) {
        horizontal->setRange(0, 0);
        return;
    }
    // The width is an estimate from the longest line's byte count, so no line has to be laid out
    // for it. The caps here and below keep the result within int.
    const qreal longest = static_cast<qreal>(std::min<std::uint64_t>(lines_.LongestLine(), INT_MAX / 64));
    const qreal content = longest * Advance() + 2 * kMargin;
    horizontal->setRange(
        0, std::max(0, static_cast<int>(std::min<qreal>(INT_MAX / 2, std::ceil(content - viewport()->width())))));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(static_cast<int>(std::ceil(Advance() * 2)));
}

bool OutputView::AtEnd() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

// When wrapping, the scroll bar can stand at its maximum while the last rows are still below the
// viewport, so the row within the top line counts as well.
bool OutputView::Following() const { return AtEnd() && (!wrap_ || topRowInLine_ >= endRowInLine_); }

void OutputView::Invalidate() { viewport()->update(); }

// Lays out the bytes from `from` to `end` as one unit, or reuses an earlier layout. The bytes at a
// position never change, so the two positions and the wrap width identify the text; font and
// colours are not in the key, which is why changeEvent empties the store.
OutputView::Piece OutputView::MakePiece(std::int64_t line, OutputPos from, OutputPos end, QPointF origin,
                                        qreal wrapWidth) const {
    constexpr std::size_t kKeptPieces = 512;
    const auto key = std::make_tuple(from, end, wrapWidth);
    if (const auto kept = laidOut_.find(key); kept != laidOut_.end()) {
        Piece piece = kept->second;
        // The same text may have been laid out at another scroll place, so only the origin is
        // replaced.
        piece.origin = origin;
        return piece;
    }
    // The store is emptied whole when full. A piece in use keeps its layout through its own shared
    // pointer.
    if (laidOut_.size() >= kKeptPieces) {
        laidOut_.clear();
    }
    Piece piece;
    piece.from = from;
    piece.text = DecodeLine(lines_.Bytes(from, end));
    piece.origin = origin;
    piece.layout = std::make_shared<QTextLayout>(piece.text.text, font());
    // The error colour from where the line's error starts (set before the
    // layout is made: changing formats discards it).
    const OutputPos to = from + static_cast<OutputPos>(piece.text.byteOf.back());
    const std::optional<OutputLines::Error> error =
        lines_.HasError(line) ? lines_.ErrorAt(lines_.LineStart(line)) : std::nullopt;
    if (error && error->at < std::max(to, from + 1)) {
        QTextLayout::FormatRange range;
        // In a long line the error may start before this piece; the colour then begins at the
        // piece's first character.
        range.start = piece.text.CharAt(static_cast<int>(std::max(error->at, from) - from));
        range.length = static_cast<int>(piece.text.text.size()) - range.start;
        range.format.setForeground(ErrorColour(palette()));
        piece.layout->setFormats({range});
    }
    QTextOption option;
    option.setTabStopDistance(TabStopDistance());
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    piece.layout->setTextOption(option);
    piece.layout->beginLayout();
    qreal y = 0;
    for (QTextLine row = piece.layout->createLine(); row.isValid(); row = piece.layout->createLine()) {
        row.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
        row.setPosition(QPointF(0, y));
        // Rows stand a fixed RowHeight() apart, whatever the row's own height, because
        // LayOutVisible and PosAtPoint multiply and divide by that value.
        y += RowHeight();
    }
    piece.layout->endLayout();
    laidOut_.emplace(key, piece);
    return piece;
}

// Short lines become one piece laid out in full. Long ones get pieces only for the part that
// shows, while `rows` still counts the whole line so that the lines below it are placed correctly.
// `top` may be negative for a line that begins above the viewport.
OutputView::ShownLine OutputView::LayOutLine(std::int64_t line, int top) const {
    ShownLine shown;
    shown.line = line;
    shown.top = top;
    const OutputPos start = lines_.LineStart(line);
    const OutputPos end = lines_.LineContentEnd(line);
    const qreal left = kMargin - (wrap_ ? 0 : horizontalScrollBar()->value());
    // The first byte at or after `pos` that starts a character.
    const auto snap = [&](OutputPos pos) { return std::min(end, pos + CharacterStart(lines_.Bytes(pos, pos + 3), 0)); };
    if (!IsLong(line)) {
        shown.pieces.push_back(
            MakePiece(line, start, end, QPointF(left, top), wrap_ ? viewport()->width() - 2 * kMargin : 0));
        shown.rows = std::max(1, shown.pieces.back().layout->lineCount());
        return shown;
    }
    const auto length = static_cast<std::int64_t>(end - start);
    const qreal advance = Advance();
    if (!wrap_) {
        // Treats one byte as one character width. Example: scrolled to 8,000 with an advance of 8
        // and a width of 800, first is 1000 - 16 = 984 and last is 984 + 100 + 32 = 1116.
        const std::int64_t first = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(horizontalScrollBar()->value() / advance) - kWindowSlack, 0, length);
        const std::int64_t last = std::min<std::int64_t>(
            length, first + static_cast<std::int64_t>(viewport()->width() / advance) + 2 * kWindowSlack);
        const OutputPos from = snap(start + static_cast<OutputPos>(first));
        shown.pieces.push_back(MakePiece(line, from, snap(start + static_cast<OutputPos>(last)),
                                         QPointF(left + static_cast<qreal>(from - start) * advance, top), 0));
        return shown;
    }
    const std::int64_t columns = WrapColumns();
    shown.rows = static_cast<int>(std::min<std::int64_t>((length + columns - 1) / columns, INT_MAX / 4));
    const int height = RowHeight();
    // Only rows within the viewport are made. Example: top -500, row height 20, viewport height
    // 400: rows 25 up to but not including 46.
    const std::int64_t firstRow = std::max<std::int64_t>(0, -top / height);
    const std::int64_t endRow = std::min<std::int64_t>(shown.rows, (viewport()->height() - top) / height + 1);
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const OutputPos from = snap(start + static_cast<OutputPos>(row * columns));
        // Cut at the same snapped place where the next row begins, so a character on the border is
        // neither split nor shown twice.
        const OutputPos to = snap(std::min(end, start + static_cast<OutputPos>((row + 1) * columns)));
        shown.pieces.push_back(MakePiece(line, from, to, QPointF(kMargin, top + static_cast<int>(row) * height), 0));
    }
    return shown;
}

std::vector<OutputView::ShownLine> OutputView::LayOutVisible() const {
    std::vector<ShownLine> shown;
    const int height = viewport()->height();
    const std::int64_t rows = NoteRows() + lines_.LineCount();
    // Begins above the viewport by the rows of the top line that are scrolled past. Unwrapped
    // lines have one row each, so there it is 0.
    int y = wrap_ ? -topRowInLine_ * RowHeight() : 0;
    for (std::int64_t row = verticalScrollBar()->value(); y < height && row < rows; ++row) {
        if (row < NoteRows()) {
            ShownLine note;
            // -1 marks the note, which is no line of lines_; those who walk the result must test
            // for it before using the number.
            note.line = -1;
            note.top = y;
            shown.push_back(std::move(note));
            y += RowHeight();
            continue;
        }
        shown.push_back(LayOutLine(row - NoteRows(), y));
        y += shown.back().rows * RowHeight();
    }
    return shown;
}

void OutputView::PaintPiece(QPainter& painter, const Piece& piece) const {
    const auto bytes = static_cast<OutputPos>(piece.text.byteOf.back());
    const auto charOf = [&](OutputPos pos) {
        // Selection ends outside this piece are clamped to its edges, so a selection over many
        // lines is painted piece by piece.
        return piece.text.CharAt(static_cast<int>(std::clamp(pos, piece.from, piece.from + bytes) - piece.from));
    };
    QList<QTextLayout::FormatRange> selections;
    const OutputPos from = SelectionStart();
    const OutputPos to = SelectionEnd();
    if (from < to && from < piece.from + bytes && to > piece.from) {
        QTextLayout::FormatRange range;
        range.start = charOf(from);
        range.length = charOf(to) - range.start;
        range.format.setBackground(palette().highlight());
        range.format.setForeground(palette().highlightedText());
        selections << range;
    }
    piece.layout->draw(&painter, piece.origin, selections);
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    const int width = viewport()->width();
    for (const ShownLine& shown : LayOutVisible()) {
        if (shown.line < 0) {
            QFont italic = font();
            italic.setItalic(true);
            painter.save();
            painter.setFont(italic);
            painter.setPen(palette().placeholderText().color());
            const int left = kMargin - (wrap_ ? 0 : horizontalScrollBar()->value());
            painter.drawText(QPoint(left, shown.top + fontMetrics().ascent()), NoteText(lines_.HiddenLines()));
            painter.restore();
            continue;
        }
        for (const Piece& piece : shown.pieces) {
            PaintPiece(painter, piece);
        }
        if (shown.line > 0 && lines_.RunStartsAt(shown.line)) {
            painter.save();
            painter.setPen(QPen(RunSeparatorColour(palette()), 1));
            painter.drawLine(0, shown.top, width, shown.top);
            painter.restore();
        }
    }
}

OutputPos OutputView::PosAtPoint(QPoint point) const {
    const int height = RowHeight();
    const std::vector<ShownLine> shown = LayOutVisible();
    for (const ShownLine& line : shown) {
        // The last shown line also takes points below it, so a click or drag in the empty space
        // under the text still lands on it.
        if (point.y() >= line.top + line.rows * height && &line != &shown.back()) {
            continue;
        }
        if (line.line < 0) {
            return lines_.FirstPos();
        }
        const Piece* nearest = nullptr;
        for (const Piece& piece : line.pieces) {
            // Pieces run from top to bottom, so the last one that starts at or above the point is
            // the one wanted.
            if (nearest == nullptr || piece.origin.y() <= point.y()) {
                nearest = &piece;
            }
        }
        if (nearest == nullptr) {
            return lines_.LineStart(line.line);
        }
        const qreal y = point.y() - nearest->origin.y();
        QTextLine row =
            nearest->layout->lineAt(std::clamp(static_cast<int>(y / height), 0, nearest->layout->lineCount() - 1));
        if (!row.isValid()) {
            return nearest->from;
        }
        // The layout answers in characters; byteOf turns that into a byte offset, since positions
        // are kept in bytes.
        const int at = row.xToCursor(point.x() - nearest->origin.x());
        return nearest->from + static_cast<OutputPos>(nearest->text.byteOf[static_cast<std::size_t>(
                                   std::clamp<int>(at, 0, static_cast<int>(nearest->text.text.size())))]);
    }
    return lines_.EndPos();
}

QRect OutputView::RectOf(OutputPos pos) {
    ScrollToShow(pos);
    return ShownRectOf(pos);
}

// Finds only what is laid out now and returns an empty rectangle for the rest, which ScrollToShow
// takes as "not visible". A position on the border of two pieces is placed at the end of the
// earlier one.
QRect OutputView::ShownRectOf(OutputPos pos) const {
    const std::int64_t target = lines_.LineOf(pos);
    for (const ShownLine& line : LayOutVisible()) {
        if (line.line != target) {
            continue;
        }
        for (const Piece& piece : line.pieces) {
            const auto bytes = static_cast<OutputPos>(piece.text.byteOf.back());
            if (pos < piece.from || pos > piece.from + bytes) {
                continue;
            }
            const int at = piece.text.CharAt(static_cast<int>(pos - piece.from));
            const QTextLine row = piece.layout->lineForTextPosition(at);
            if (!row.isValid()) {
                continue;
            }
            const qreal x = piece.origin.x() + row.cursorToX(at);
            return QRect(static_cast<int>(x), static_cast<int>(piece.origin.y() + row.y()), 1, RowHeight());
        }
    }
    return {};
}

void OutputView::ScrollToShow(OutputPos pos) {
    const std::int64_t row = NoteRows() + lines_.LineOf(pos);
    QScrollBar* const vertical = verticalScrollBar();
    if (!wrap_ && (row < vertical->value() || row >= vertical->value() + VisibleRows())) {
        // Puts the row near the middle, with text around it. Example: row 500 with 20 visible rows
        // scrolls to 490.
        vertical->setValue(static_cast<int>(std::max<std::int64_t>(0, row - VisibleRows() / 2)));
    }
    if (wrap_) {
        if (const QRect shown = ShownRectOf(pos);
            shown.isValid() && shown.top() >= 0 && shown.bottom() < viewport()->height()) {
            return;
        }
        // Within a tall wrapped line, the row that holds `pos`.
        const std::int64_t line = lines_.LineOf(pos);
        const ShownLine shown = LayOutLine(line, 0);
        int row = 0;
        if (IsLong(line)) {
            // Long lines are cut every WrapColumns() bytes, so the row follows by division without
            // a layout.
            row = static_cast<int>((pos - lines_.LineStart(line)) / static_cast<OutputPos>(WrapColumns()));
        } else if (!shown.pieces.empty()) {
            const Piece& piece = shown.pieces.front();
            row = piece.layout->lineForTextPosition(piece.text.CharAt(static_cast<int>(pos - piece.from))).lineNumber();
        }
        if (vertical->value() != NoteRows() + line || row < topRowInLine_ || row >= topRowInLine_ + VisibleRows()) {
            keepRowInLine_ = true;
            vertical->setValue(static_cast<int>(NoteRows() + line));
            topRowInLine_ = std::max(0, row - VisibleRows() / 2);
            if (AtEnd()) {
                // At the maximum, a later row would leave blank space below the last line.
                topRowInLine_ = std::min(topRowInLine_, endRowInLine_);
            }
            keepRowInLine_ = false;
        }
        Invalidate();
        return;
    }
    const std::int64_t line = lines_.LineOf(pos);
    const OutputPos start = lines_.LineStart(line);
    const int chars =
        IsLong(line)
            ? static_cast<int>(pos - start)
            : DecodeLine(lines_.Bytes(start, lines_.LineContentEnd(line))).CharAt(static_cast<int>(pos - start));
    const int x = static_cast<int>(chars * Advance());
    QScrollBar* const horizontal = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value() || x > horizontal->value() + width) {
        // Moves sideways only when the place is out of sight, and then centres it, so stepping
        // through nearby matches does not shake the view.
        horizontal->setValue(std::max(0, x - width / 2));
    }
}

// Short lines break at words and may need more rows than their length suggests, so they are laid
// out to be counted. Long ones are cut at a fixed number of columns, for which the estimate is
// exact. A negative line is the note, one row.
int OutputView::RowsOf(std::int64_t line) const {
    if (line < 0) {
        return 1;
    }
    return wrap_ && !IsLong(line) ? LayOutLine(line, 0).rows : EstimatedRows(line);
}

// Moves by rows on the screen. When wrapping, it steps through the rows of the top line first and
// changes the scroll value only at that line's first or last row, going to the next line's first
// row or the previous line's last.
void OutputView::ScrollRows(int rows) {
    QScrollBar* const vertical = verticalScrollBar();
    if (!wrap_) {
        vertical->setValue(vertical->value() + rows);
        return;
    }
    keepRowInLine_ = true;
    for (; rows > 0; --rows) {
        if (AtEnd() && topRowInLine_ >= endRowInLine_) {
            break;  // the end shows at the bottom already
        }
        if (topRowInLine_ + 1 < RowsOf(vertical->value() - NoteRows())) {
            ++topRowInLine_;
        } else if (vertical->value() < vertical->maximum()) {
            vertical->setValue(vertical->value() + 1);
            topRowInLine_ = 0;
        }
    }
    for (; rows < 0; ++rows) {
        if (topRowInLine_ > 0) {
            --topRowInLine_;
        } else if (vertical->value() > 0) {
            vertical->setValue(vertical->value() - 1);
            topRowInLine_ = RowsOf(vertical->value() - NoteRows()) - 1;
        }
    }
    keepRowInLine_ = false;
    // A step within the same line leaves the scroll value as it is, so no scroll event would
    // repaint the view.
    Invalidate();
}

void OutputView::ShowEnd() {
    keepRowInLine_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Set here and not left to the valueChanged handler, because setValue sends no signal when the
    // bar already stands at its maximum.
    topRowInLine_ = endRowInLine_;
    keepRowInLine_ = false;
}

void OutputView::wheelEvent(QWheelEvent* event) {
    if (!wrap_ || (event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    constexpr int kRowsPerNotch = 3;
    // One notch reports 120, so a notch upward gives -120 * 3 / 120 = -3 rows.
    ScrollRows(-event->angleDelta().y() * kRowsPerNotch / 120);
    event->accept();
}

void OutputView::resizeEvent(QResizeEvent* event) {
    // Asked before the new size takes effect, since UpdateScrollBars then works out another range
    // and end row.
    const bool following = Following();
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (following) {
        ShowEnd();
    }
}

void OutputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        // Kept layouts hold the old font and the old error colour, so they cannot be reused.
        laidOut_.clear();
        UpdateScrollBars();
        Invalidate();
    }
}

// Every paint works out its places from the scroll bars, so nothing has to be shifted here; a
// repaint is enough.
void OutputView::scrollContentsBy(int, int) { Invalidate(); }

void OutputView::keyPressEvent(QKeyEvent* event) {
    // After a key or click in the box the reader has taken over, so the next error search starts
    // from the cursor and not from the new run's beginning.
    searchFromRunStart_ = false;
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        Copy();
        return;
    }
    QScrollBar* const vertical = verticalScrollBar();
    QScrollBar* const horizontal = horizontalScrollBar();
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Up: ScrollRows(-1); return;
        case Qt::Key_Down: ScrollRows(1); return;
        case Qt::Key_PageUp: ScrollRows(-VisibleRows()); return;
        case Qt::Key_PageDown: ScrollRows(VisibleRows()); return;
        case Qt::Key_Left: horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Right: horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case Qt::Key_Home: (control ? vertical : horizontal)->triggerAction(QAbstractSlider::SliderToMinimum); return;
        case Qt::Key_End:
            if (control) {
                ShowEnd();
                Invalidate();
            } else {
                horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
            }
            return;
        default: event->ignore();  // read-only: other keys belong to the window
    }
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    searchFromRunStart_ = false;
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const OutputPos pos = PosAtPoint(event->position().toPoint());
    // With Shift held the old anchor stays and the selection stretches to the click; without it
    // the selection starts anew and empty.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        anchor_ = pos;
    }
    cursor_ = pos;
    selecting_ = true;
    Invalidate();
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    QPoint at = event->position().toPoint();
    // Dragging past an edge scrolls on.
    if (at.y() < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (at.y() > viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Brought back inside the viewport after the scroll step, so the selection ends on a line now
    // shown at the edge.
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    cursor_ = PosAtPoint(at);
    Invalidate();
}

void OutputView::mouseReleaseEvent(QMouseEvent* event) {
    selecting_ = false;
    // On platforms with a separate selection clipboard, the selected text can be pasted without a
    // copy command; the ordinary clipboard is left alone.
    if (event->button() == Qt::LeftButton && HasSelection() && QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
    }
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lines_.LineCount() == 0) {
        return;
    }
    const OutputPos pos = PosAtPoint(event->position().toPoint());
    const std::int64_t line = lines_.LineOf(pos);
    Select(lines_.LineStart(line), lines_.LineContentEnd(line));
    // Looked up with the clicked position, so on a line with several errors the last one that
    // starts at or before the click is reported.
    const std::optional<OutputLines::Error> error = lines_.ErrorAt(pos);
    if (error) {
        emit ErrorActivated(error->place);
    }
}
