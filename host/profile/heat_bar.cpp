#include "profile/heat_bar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "editor/code_editor.h"

namespace {

constexpr int kTickWidth = 2;

}  // namespace

HeatBar::HeatBar(CodeEditor* editor, RunLineOf runLineOf)
    : QObject(editor), editor_(editor), runLineOf_(std::move(runLineOf)) {
    editor_->Gutter()->installEventFilter(this);
}

void HeatBar::SetProfile(LineProfile rows) {
    rows_ = std::move(rows);
    hottest_ = HottestShare(rows_);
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

int HeatBar::BarWidth(const LineFigures& figures, int width) const {
    if (figures.count == 0 && figures.share <= 0.0) return 0;
    if (hottest_ <= 0.0) return kTickWidth;
    return qBound(kTickWidth, qRound(width * figures.share / hottest_), width);
}

void HeatBar::Paint(QPainter& painter, int line, const QRect& row) const {
    const LineFigures* figures = FiguresAt(line);
    if (figures == nullptr) return;
    const int width = BarWidth(*figures, row.width());
    if (width == 0) return;
    const double heat = hottest_ > 0.0 ? figures->share / hottest_ : 0.0;
    painter.fillRect(QRect(row.left(), row.top() + 1, width, qMax(1, row.height() - 2)),
                     HeatColour(heat, editor_->palette()));
}

bool HeatBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->Gutter() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(editor_->LineAt(help->pos().y()));
        if (text.isEmpty()) {
            QToolTip::hideText();
            return shown_ && !rows_.empty();
        }
        QToolTip::showText(help->globalPos(), text, editor_->Gutter());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
