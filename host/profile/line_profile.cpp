/*
 * Sorts, searches and words the per-line figures for the gutter bars and the profile table. The
 * functions keep no state and depend on the order of the rows: FiguresOfLine needs line order,
 * while ByTime returns rows in another one.
 */
#include "profile/line_profile.h"

#include <algorithm>

#include "look/workbench_colours.h"

using namespace Qt::StringLiterals;

LineProfile ByTime(LineProfile rows) {
    // The line number settles the remaining ties, so equal rows come out in the same order each
    // time.
    std::stable_sort(rows.begin(), rows.end(), [](const LineFigures& a, const LineFigures& b) {
        if (a.milliseconds != b.milliseconds) return a.milliseconds > b.milliseconds;
        if (a.count != b.count) return a.count > b.count;
        return a.line < b.line;
    });
    return rows;
}

// A binary search, so rows must ascend by line; the result of ByTime won't do. The pointer leads
// into rows and lasts as long as they stay unchanged.
const LineFigures* FiguresOfLine(const LineProfile& rows, int line) {
    const auto at = std::lower_bound(rows.begin(), rows.end(), line,
                                     [](const LineFigures& row, int wanted) { return row.line < wanted; });
    return at != rows.end() && at->line == line ? &*at : nullptr;
}

double HottestShare(const LineProfile& rows) {
    double hottest = 0.0;
    for (const LineFigures& row : rows) hottest = std::max(hottest, row.share);
    return hottest;
}

QString ShareText(double share) {
    if (share <= 0.0) return u"0%"_s;
    // A share of 0.0004 would otherwise read as 0.0%, as if no time had been measured.
    if (share < 0.001) return u"<0.1%"_s;
    return u"%1%"_s.arg(share * 100.0, 0, 'f', 1);
}

QString DescribeLineFigures(const LineFigures& figures) {
    const QString times = figures.count == 1 ? u"ran once"_s : u"ran %1 times"_s.arg(figures.count);
    return u"Line %1: %2 \u00b7 %3 ms \u00b7 %4 of the run's time"_s.arg(figures.line)
        .arg(times)
        .arg(figures.milliseconds, 0, 'f', figures.milliseconds < 10.0 ? 2 : 1)
        .arg(ShareText(figures.share));
}

QColor HeatColour(double heat, const QPalette& palette) {
    // Halfway, at 0.5, this gives hue 25, saturation 188 and alpha 170.
    heat = std::clamp(heat, 0.0, 1.0);
    // Hue from yellow (50°) to red (0°); stronger and more opaque as it heats.
    const int hue = qRound(50.0 * (1.0 - heat));
    const bool dark = IsDarkPalette(palette);
    QColor colour = QColor::fromHsv(hue, qRound(120 + 135 * heat), dark ? 230 : 250);
    colour.setAlpha(qRound(110 + 120 * heat));
    return colour;
}

QString DescribeSlowdown(double profiledMs, double plainMs) {
    if (profiledMs <= 0.0 || plainMs <= 0.0) return QString();
    return u"profile run %1\u00d7 the plain run's time"_s.arg(profiledMs / plainMs, 0, 'f', 2);
}
