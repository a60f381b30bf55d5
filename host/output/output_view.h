// The output box: a view made for streams. The text lives in OutputLines
// (compact, bounded by a line and a byte limit); only the lines on screen
// are decoded and laid out, and a line longer than a screen is laid out
// only where it shows, so a line of any length costs nothing once it is
// out of sight. Error lines show in the error colour, a thin line separates
// the output of two runs, and every run starts on a line of its own (a
// break shown, never added to the bytes: Copy and Bytes give them as the
// engine wrote them).
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/line_text.h"
#include "output/output_lines.h"
#include "run/script_place.h"

class QMenu;
class QTextLayout;

class OutputView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    void Append(std::string_view bytes);
    // An error's text, in the error colour, tied to its script place.
    void AppendError(std::string_view bytes, ScriptPlace place);
    // Where the next run's output begins: a separator, a fresh line, and
    // the view back at the left edge.
    void BeginRun();
    void Clear();

    // The bound on what the box holds; the oldest lines leave first and
    // a grey first line says how many have.
    void SetMaxLines(std::int64_t lines);
    void SetMaxBytes(std::uint64_t bytes);
    std::int64_t MaxLines() const { return lines_.MaxLines(); }
    std::int64_t HiddenLines() const { return lines_.HiddenLines(); }
    std::int64_t ShownLines() const { return lines_.LineCount(); }
    static QString NoteText(std::int64_t hiddenLines);
    const OutputLines& Lines() const { return lines_; }

    // The text as shown: the note, then every line ended by "\n".
    QString Text() const;
    // The engine's bytes the box holds.
    std::string Bytes() const;

    bool WrapsLines() const { return wrap_; }
    void SetWrapLines(bool wrap);
    qreal TabStopDistance() const;

    bool HasSelection() const { return anchor_ != cursor_; }
    OutputPos SelectionStart() const;
    OutputPos SelectionEnd() const;
    void Select(OutputPos from, OutputPos to);
    void SelectAll();
    QString SelectedText() const;
    // The selected bytes, as the engine wrote them, to the clipboard.
    void Copy() const;

    // Finds `text` after (or before) the selection, wrapping around, and
    // selects it. Case is ignored unless `text` holds a capital letter.
    bool Find(const QString& text, bool forward);
    // Selects the next (or previous) error line after the selection (right
    // after a run has begun: the run's first error line, or the last one),
    // wrapping around, and returns its place.
    std::optional<ScriptPlace> SelectNextError(bool forward = true);
    // The error on the line at `point` of the viewport, if any.
    std::optional<ScriptPlace> ErrorAtPoint(QPoint point) const;
    // The byte shown at `point` of the viewport (nearest the point).
    OutputPos PosAtPoint(QPoint point) const;
    // Held line `line` as shown, without its break.
    QString LineText(std::int64_t line) const;

    // Where byte `pos` shows in the viewport (scrolled there first).
    QRect RectOf(OutputPos pos);
    // The held lines a separator is drawn above.
    QList<std::int64_t> RunStartLines() const;

    // Copy, Select All and the wrap setting.
    QMenu* CreateContextMenu();

signals:
    // The user double-clicked an error line.
    void ErrorActivated(ScriptPlace place);
    void WrapLinesChanged(bool wrap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Some of a line's bytes laid out on one or (wrapped) more rows.
    struct Piece {
        OutputPos from = 0;
        DecodedLine text;
        std::shared_ptr<QTextLayout> layout;
        QPointF origin;
    };
    // A held line as it shows from `top`: its pieces and its height.
    struct ShownLine {
        std::int64_t line = 0;
        int top = 0;
        int rows = 1;
        std::vector<Piece> pieces;
    };

    template <typename Change>
    void Changed(Change change);
    int NoteRows() const { return lines_.HiddenLines() > 0 ? 1 : 0; }
    int RowHeight() const;
    qreal Advance() const;
    int VisibleRows() const;
    int WrapColumns() const;
    bool IsLong(std::int64_t line) const;
    // Rows the line takes when wrapped, estimated from its bytes.
    int EstimatedRows(std::int64_t line) const;
    void UpdateScrollBars();
    // At the scroll bar's end; wrapped, the top line may still be scrolled
    // within (Following is then false until its end shows).
    bool AtEnd() const;
    bool Following() const;
    // The lines from the top of the viewport down to its bottom.
    std::vector<ShownLine> LayOutVisible() const;
    ShownLine LayOutLine(std::int64_t line, int top) const;
    Piece MakePiece(std::int64_t line, OutputPos from, OutputPos end, QPointF origin, qreal wrapWidth) const;
    void PaintPiece(QPainter& painter, const Piece& piece) const;
    void ScrollToShow(OutputPos pos);
    // Where byte `pos` shows as the view is scrolled now; empty when it does not.
    QRect ShownRectOf(OutputPos pos) const;
    // Scrolls by `rows` screen rows; wrapped, also within a line's rows.
    void ScrollRows(int rows);
    // Rows line `line` takes as shown.
    int RowsOf(std::int64_t line) const;
    // Scrolls to the end: the last line's end at the bottom.
    void ShowEnd();
    void Invalidate();

    OutputLines lines_;
    // Pieces laid out for earlier paints, by their bytes and wrap width:
    // shaping text is the dearest part of a paint.
    mutable std::map<std::tuple<OutputPos, OutputPos, qreal>, Piece> laidOut_;
    OutputPos anchor_ = 0;
    OutputPos cursor_ = 0;
    bool selecting_ = false;
    bool wrap_ = false;
    // Wrapped: rows of the top line above the viewport (a wrapped line
    // can be taller than the screen). Any other scroll resets it.
    int topRowInLine_ = 0;
    bool keepRowInLine_ = false;
    // Wrapped: topRowInLine_ at the scroll bar's end, where the end of the
    // output shows at the bottom.
    int endRowInLine_ = 0;
    bool searchFromRunStart_ = false;
    OutputPos runStart_ = 0;
};
