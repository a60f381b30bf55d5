/*
 * Notes where each text block of a run begins and uses that table to turn box lines and box
 * positions into the run's lines and back. WholeText and SelectedLines fill the table from the
 * document; the Span functions read nothing but the table, so their answers hold for the text as
 * it was then. The lookups rest on starts being in ascending order.
 */
#include "run/run_span.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// The text of blocks `first` to `last` and their starts.
RunText LinesBetween(const QTextBlock& first, const QTextBlock& last) {
    RunText run;
    run.lines.firstLine = first.blockNumber() + 1;
    for (QTextBlock block = first;; block = block.next()) {
        run.lines.starts.push_back(block.position());
        // The second test ends the walk at the document's last block should `last` not be met.
        if (block == last || !block.next().isValid()) {
            // A block's length includes its separator, which is left out here: position 10 with
            // length 6 ends at 15.
            run.lines.end = block.position() + block.length() - 1;
            break;
        }
    }
    const int from = first.position();
    run.text = first.document()->toRawText().mid(from, run.lines.end - from);
    return run;
}

}  // namespace

RunText WholeText(const QTextDocument& document) {
    RunText run;
    run.text = document.toRawText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        run.lines.starts.push_back(block.position());
    }
    // The count includes the final paragraph separator, so a document holding "ab" counts 3 and
    // ends at 2.
    run.lines.end = document.characterCount() - 1;
    return run;
}

std::optional<RunText> SelectedLines(const QTextCursor& cursor) {
    if (!cursor.hasSelection() || cursor.document() == nullptr) {
        return std::nullopt;
    }
    const QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    if (last != first && last.position() == cursor.selectionEnd()) {
        last = last.previous();
    }
    return LinesBetween(first, last);
}

std::optional<int> SpanLineOf(const RunSpan& lines, int boxLine) {
    const int line = boxLine - lines.firstLine + 1;
    if (line < 1 || line > static_cast<int>(lines.starts.size())) {
        return std::nullopt;
    }
    return line;
}

std::optional<int> SpanLineAt(const RunSpan& lines, int then) {
    if (lines.starts.empty() || then < lines.starts.front() || then > lines.end) {
        return std::nullopt;
    }
    return static_cast<int>(std::upper_bound(lines.starts.begin(), lines.starts.end(), then) - lines.starts.begin());
}

std::optional<int> SpanPositionOf(const RunSpan& lines, int line, int column) {
    if (lines.starts.empty()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(std::clamp(line, 1, static_cast<int>(lines.starts.size())));
    const int lineEnd = index < lines.starts.size() ? lines.starts[index] - 1 : lines.end;
    return std::min(lines.starts[index - 1] + column - 1, lineEnd);
}
