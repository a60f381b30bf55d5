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
