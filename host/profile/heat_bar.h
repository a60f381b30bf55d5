// The profile in the script box's gutter: behind each line number a bar as
// long and as warm as the line's share of the run's time, scaled by the
// hottest line's (a thin tick for a line that ran but took no measurable
// time; by counts when the run was too short to be sampled at all), and
// the exact figures as the gutter's tooltip.
#pragma once

#include <QObject>

#include "profile/line_profile.h"
#include "profile/run_line_of.h"

class CodeEditor;

class HeatBar : public QObject {
    Q_OBJECT

public:
    HeatBar(CodeEditor* editor, RunLineOf runLineOf);

    void SetProfile(LineProfile rows);
    const LineProfile& Profile() const { return rows_; }
    void SetShown(bool shown);
    bool IsShown() const { return shown_; }

    // The figures of box line `lineNow`, or null (also while hidden).
    const LineFigures* FiguresAt(int lineNow) const;
    // The gutter's tooltip for box line `lineNow`; empty for none.
    QString ToolTipAt(int lineNow) const;
    // The bar's width in a gutter `width` pixels wide; 0 for none.
    int BarWidth(const LineFigures& figures, int width) const;
    // How hot `figures` is against the hottest line, 0 to 1.
    double Heat(const LineFigures& figures) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint(QPainter& painter, int line, const QRect& row) const;

    CodeEditor* const editor_;
    QWidget* const gutter_;
    const RunLineOf runLineOf_;
    LineProfile rows_;
    double hottest_ = 0.0;  // share, or count when nothing was sampled
    bool byCount_ = false;
    bool shown_ = false;
};
