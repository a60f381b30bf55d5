// The script box's lines a run was given, as they were when it began: the
// whole text, or the lines a selection touches (Run Selection). Places in
// the run's copy of the script become places in the box through them, so
// the error marks, the jumps and the pauses show the box's true lines while
// the engine counts its lines from the first line it was given.
#pragma once

#include <QString>
#include <climits>
#include <optional>
#include <vector>

class QTextCursor;
class QTextDocument;

struct RunSpan {
    std::vector<int> starts;  // box positions of the run's lines, in order
    int end = INT_MAX;        // box position just past the last line's text
    int firstLine = 1;        // the box's line (1-based) that is the run's line 1
};

struct RunText {
    QString text;  // as the box's raw text holds it
    RunSpan lines;
};

// The whole of `document`.
RunText WholeText(const QTextDocument& document);
// The lines `cursor`'s selection touches, whole; a selection that ends at
// the start of a line leaves that line out. Empty without a selection.
std::optional<RunText> SelectedLines(const QTextCursor& cursor);

// The run's line for box line `boxLine` when nothing was edited since the
// run began; none outside the run's lines.
std::optional<int> SpanLineOf(const RunSpan& lines, int boxLine);
// The run's line that holds box position `then` (as it was when the run
// began); none outside the run's lines.
std::optional<int> SpanLineAt(const RunSpan& lines, int then);
// The box position (when the run began) of `column` (1-based) on the run's
// line `line` (1-based, clamped to the run's lines); none without lines.
std::optional<int> SpanPositionOf(const RunSpan& lines, int line, int column);
