/*
 * Translates line numbers between the box as it is now and the script as the run began.
 * RunLines::Start records where the lines began and starts the edit tracker; both later lookups
 * combine the two, so they must date from the same moment.
 */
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
    // The block's length includes its separator: "abc" at position 10 has length 4, so this tries
    // 12, the last character. An empty line has none to try.
    if (!then && block.length() > 1) then = edits.MapBack(block.position() + block.length() - 2);
    if (!then) return 0;
    // With starts 0, 5 and 9, position 5 finds the third entry, and its index 2 is the 1-based
    // line.
    const auto after = std::upper_bound(runLineStarts.begin(), runLineStarts.end(), *then);
    return static_cast<int>(after - runLineStarts.begin());
}

RunLines::RunLines(QTextDocument* document) : document_(document), edits_(new EditTracker(document)) {}

void RunLines::Start() {
    edits_->Start();
    starts_.clear();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        starts_.push_back(block.position());
}

int RunLines::RunLineOf(int lineNow) const { return RunLineOfBoxLine(*document_, *edits_, starts_, lineNow); }

int RunLines::LineNow(int runLine) const {
    if (runLine < 1 || runLine > static_cast<int>(starts_.size())) return 0;
    const std::optional<int> now = edits_->Map(starts_[static_cast<std::size_t>(runLine - 1)]);
    return now ? document_->findBlock(*now).blockNumber() + 1 : 0;
}
