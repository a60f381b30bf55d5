// Which line of the last run's copy of the script a line of the box holds
// now, after the edits made since the run began: the run's figures and
// printed values stay beside the text they belong to.
#pragma once

#include <functional>
#include <vector>

class EditTracker;
class QTextDocument;

// Box line now (1-based) to the run's line, 0 when the line is new since.
using RunLineOf = std::function<int(int lineNow)>;

// The run's line of box line `lineNow`: its start mapped back through
// `edits` (which began with the run), or failing that its end, so typing
// at either end of a line keeps it; `runLineStarts` are the box's line
// starts when the run began.
int RunLineOfBoxLine(const QTextDocument& document, const EditTracker& edits, const std::vector<int>& runLineStarts,
                     int lineNow);

// The box's lines as a run began, and its edits since, for the figures of
// that run: Start when the run begins.
class RunLines {
public:
    explicit RunLines(QTextDocument* document);
    void Start();
    int RunLineOf(int lineNow) const;
    // Where the run's line `runLine` is in the box now, or 0 when deleted.
    int LineNow(int runLine) const;

private:
    QTextDocument* const document_;
    EditTracker* const edits_;  // owned by the document
    std::vector<int> starts_;
};
