/*
 * Paints a bar per profiled line into the editor's gutter and answers the gutter's tooltip events
 * from the same figures. SetProfile stores the rows and fixes the scale; SetShown then gives the
 * editor a paint callback, or an empty one when hidden or without rows. Painting and tooltips both
 * go through FiguresAt, which turns the box's line into the run's line before looking it up, so
 * figures follow their text through edits.
 */
#include "profile/heat_bar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "editor/code_editor.h"

namespace {

constexpr int kTickWidth = 2;

}  // namespace

HeatBar::HeatBar(CodeEditor* editor, RunLineOf runLineOf)
    : QObject(editor), editor_(editor), gutter_(editor->Gutter()), runLineOf_(std::move(runLineOf)) {
    gutter_->installEventFilter(this);
}

// When no row has a share above 0, the scale switches to counts: rows with counts 3 and 12 give a
// hottest of 12 and heats of 0.25 and 1.
void HeatBar::SetProfile(LineProfile rows) {
    rows_ = std::move(rows);
    hottest_ = HottestShare(rows_);
    byCount_ = hottest_ <= 0.0;
    if (byCount_) {
        for (const LineFigures& row : rows_) hottest_ = std::max(hottest_, static_cast<double>(row.count));
    }
    // Whether there are rows also decides if a layer is installed, so that choice is made again
    // for the new profile.
    SetShown(shown_);
}

void HeatBar::SetShown(bool shown) {
    shown_ = shown;
    if (shown_ && !rows_.empty()) {
        editor_->SetGutterLayer([this](QPainter& painter, int line, const QRect& row) { Paint(painter, line, row); });
    } else {
        editor_->SetGutterLayer({});
    }
}

const LineFigures* HeatBar::FiguresAt(int lineNow) const {
    if (!shown_ || rows_.empty()) return nullptr;
    const int line = runLineOf_(lineNow);
    return line > 0 ? FiguresOfLine(rows_, line) : nullptr;
}

QString HeatBar::ToolTipAt(int lineNow) const {
    const LineFigures* figures = FiguresAt(lineNow);
    if (figures == nullptr) return QString();
    QString text = DescribeLineFigures(*figures);
    if (runLineOf_(lineNow) != lineNow) text += QStringLiteral(" (line %1 when it ran)").arg(figures->line);
    return text;
}

double HeatBar::Heat(const LineFigures& figures) const {
    if (hottest_ <= 0.0) return 0.0;
    return (byCount_ ? static_cast<double>(figures.count) : figures.share) / hottest_;
}

int HeatBar::BarWidth(const LineFigures& figures, int width) const {
    if (figures.count == 0 && figures.share <= 0.0) return 0;
    // In a gutter 40 wide, a heat of 0.01 rounds to 0 and is raised to the tick width, so a line
    // that ran stays visible.
    return qBound(kTickWidth, qRound(width * Heat(figures)), width);
}

void HeatBar::Paint(QPainter& painter, int line, const QRect& row) const {
    const LineFigures* figures = FiguresAt(line);
    if (figures == nullptr) return;
    const int width = BarWidth(*figures, row.width());
    if (width == 0) return;
    // Leaves a pixel free above and below, so bars of neighbouring lines don't touch.
    painter.fillRect(QRect(row.left(), row.top() + 1, width, qMax(1, row.height() - 2)),
                     HeatColour(Heat(*figures), editor_->palette()));
}

bool HeatBar::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the gutter also has events while the box is destroyed.
    if (event->type() == QEvent::ToolTip && watched == gutter_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(editor_->LineAt(help->pos().y()));
        if (text.isEmpty()) {
            QToolTip::hideText();
            // While bars are shown the event ends here even over a line without figures; otherwise
            // the gutter handles it itself.
            return shown_ && !rows_.empty();
        }
        QToolTip::showText(help->globalPos(), text, gutter_);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
