// The script box: a plain text editor with line numbers in a gutter, and a
// mark on the line where the last run's first error really is; breakpoints
// in the gutter, and a mark on the token a paused run is reading.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <set>

class BreakpointMark;
class QTextBlock;
class QCompleter;
class ScriptLoad;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // Marks `line` (1-based) in the gutter and with a line background until
    // the text is edited or the mark is cleared.
    void MarkErrorLine(int line);
    void ClearErrorMark();
    // The marked line, or 0.
    int ErrorLine() const { return errorLine_; }

    // Puts the cursor at `line` (1-based, clamped to the text) and `column`
    // (1-based, clamped to the line), shows it and takes the focus.
    void GoToLine(int line, int column = 1);

    // The cursor's line and column, both 1-based.
    int CursorLine() const;
    int CursorColumn() const;

    int GutterWidth() const;

    // As the base class's, with the gutter sized for the text first; a
    // load under way is dropped.
    void setPlainText(const QString& text);
    // The same, except that a big text goes in a part at a time (see
    // script_load.h): while Loading(), anything that reads or edits the
    // whole text calls FinishLoading() first. Keys, input, pastes and
    // drops in the box do so themselves.
    void LoadText(const QString& text);
    bool Loading() const;
    void FinishLoading();
    ScriptLoad* Load() const { return load_; }

    // Lines (1-based) with a breakpoint; a click in the gutter toggles one.
    // A breakpoint belongs to its line's text: it moves with it when lines
    // are inserted or removed above, and goes when the line is removed.
    // A run can stop only where a token starts, so a breakpoint set on a
    // line where none does (blank, or a comment only) goes to the next line
    // where one does, or is refused when there is none; either is signalled.
    std::set<int> Breakpoints() const;
    void ToggleBreakpoint(int line);
    // Replaces all breakpoints, each moved as ToggleBreakpoint moves it.
    void SetBreakpoints(const QList<int>& lines);
    // Moves the breakpoints whose line no longer starts a token (after an
    // edit) to the next line that does.
    void MoveBreakpointsToTokens();
    // The first line from `line` on where a token starts, or 0.
    int BreakableLineFrom(int line) const;
    // The line at `y` in the gutter's (and the viewport's) coordinates.
    int LineAt(int y) const;

    // Marks the characters from `start` to `end` (document positions) as
    // the token a paused run is reading, and shows them.
    void MarkStep(int start, int end);
    void ClearStepMark();
    bool HasStepMark() const { return stepEnd_ >= 0; }

    // Marks the bracket at `at` and its partner at `match`, or `at` alone
    // as unpaired when `match` is -1.
    void MarkBrackets(int at, int match);
    void ClearBracketMarks();

    // Paints a layer under each line number of the gutter (the profile's
    // heat bars), given the line (1-based) and its row; none when empty.
    using GutterLayer = std::function<void(QPainter& painter, int line, const QRect& row)>;
    void SetGutterLayer(GutterLayer layer);
    QWidget* Gutter() const { return gutter_; }

    // The word list of Ctrl+Space: while it is open, the keys that choose
    // or close it are its own.
    void SetCompleter(QCompleter* completer) { completer_ = completer; }

signals:
    void BreakpointsChanged();
    // A breakpoint asked for at `from` was set at `to` instead (0: refused).
    void BreakpointMoved(int from, int to);
    // Local files dropped onto the box, instead of their names as text.
    void FilesDropped(const QStringList& paths);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    friend class LineNumberGutter;
    void PaintGutter(QPaintEvent* event);
    void UpdateGutterWidth();
    void SetGutterWidth(int width);
    int GutterWidthFor(int lines) const;
    void AddBreakpointMark(QTextBlock block);
    void UpdateGutter(const QRect& rect, int dy);
    void ShowMarks();

    QWidget* gutter_;
    ScriptLoad* const load_;
    int stepStart_ = -1;
    int stepEnd_ = -1;
    int errorLine_ = 0;
    int markedRevision_ = -1;
    int bracketAt_ = -1;
    int bracketMatch_ = -1;
    QCompleter* completer_ = nullptr;
    int linesComing_ = 0;  // the line count of a text being put in
    const std::shared_ptr<std::set<BreakpointMark*>> breakpointMarks_;
    GutterLayer gutterLayer_;
};
