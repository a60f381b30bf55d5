#include "profile/run_line_of.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "editor/edit_tracker.h"

int RunLineOfBoxLine(const QTextDocument& document, const EditTracker& edits, const std::vector<int>& runLineStarts,
                     int lineNow) {
    const QTextBlock block = document.findBlockByNumber(lineNow - 1);
    if (!block.isValid() || runLineStarts.empty()) return 0;
    std::optional<int> then = edits.MapBack(block.position());
    if (!then && block.length() > 1) then = edits.MapBack(block.position() + block.length() - 2);
    if (!then) return 0;
    const auto after = std::upper_bound(runLineStarts.begin(), runLineStarts.end(), *then);
    return static_cast<int>(after - runLineStarts.begin());
}
