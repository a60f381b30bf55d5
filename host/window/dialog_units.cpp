/*
 * Turns layout coordinates into pixels for one font: BaseUnitsOf measures the font, and the
 * conversions scale by that measure through ScaleRounded.
 */
#include "window/dialog_units.h"

#include <QString>

namespace {

// value * numerator / denominator, rounded to nearest with halves away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    // Widened before multiplying, so the product cannot overflow an int.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Division truncates toward zero, so the half takes the product's sign: -2 units at width 7
    // give (-14 - 2) / 4 = -4.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics) {
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Letters 339 pixels wide give 339 / 26 = 13, then (13 + 1) / 2 = 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int HorizontalUnitsToPixels(int units, DialogBaseUnits base) { return ScaleRounded(units, base.width, 4); }

int VerticalUnitsToPixels(int units, DialogBaseUnits base) { return ScaleRounded(units, base.height, 8); }

QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base) {
    return {HorizontalUnitsToPixels(units.x(), base), VerticalUnitsToPixels(units.y(), base),
            HorizontalUnitsToPixels(units.width(), base), VerticalUnitsToPixels(units.height(), base)};
}

QSize DialogUnitsToPixels(const QSize& units, DialogBaseUnits base) {
    return {HorizontalUnitsToPixels(units.width(), base), VerticalUnitsToPixels(units.height(), base)};
}
