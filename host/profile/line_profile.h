// A run's profile as the dialog shows it: for each script line where a
// token starts, how many statements started there and the share of the
// run's time spent there.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <vector>

struct LineFigures {
    int line = 0;               // 1-based, in the run's copy of the script
    std::uint64_t count = 0;    // statements that started on it
    double milliseconds = 0.0;  // time spent on it, from samples
    double share = 0.0;         // of the run's time, 0 to 1
};

// Rows in line order, each line at most once.
using LineProfile = std::vector<LineFigures>;

// The rows with the most time first; equal times by count, then by line.
LineProfile ByTime(LineProfile rows);

// The row of `line`, or null.
const LineFigures* FiguresOfLine(const LineProfile& rows, int line);

// The largest share of any row (0 for none), which the heat bars are
// scaled by, so the hottest line always fills its bar.
double HottestShare(const LineProfile& rows);

// "Line 4: ran 5 times · 1.25 ms · 12.5% of the run's time"
QString DescribeLineFigures(const LineFigures& figures);

// "12.5%", "<0.1%" for a share too small to show, "0%" for none.
QString ShareText(double share);

// The heat bar's colour for a line whose share is `heat` (0 to 1) of the
// hottest line's: from a pale yellow to a strong red.
QColor HeatColour(double heat, const QPalette& palette);

// "profile run 1.8× the plain run's time" from the two times; empty when
// either is unknown (0 or less).
QString DescribeSlowdown(double profiledMs, double plainMs);
