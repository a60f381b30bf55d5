// Dialog units: positions and sizes expressed in fractions of the dialog
// font's character cell, so that a layout scales with its font.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>

// One horizontal base unit is four dialog units, one vertical base unit is
// eight.
struct DialogBaseUnits {
    int width;   // average character width in pixels
    int height;  // character height in pixels
};

// The average width is taken over the 52 Latin letters, rounded up to whole
// pixels the way the original platform does: (width / 26 + 1) / 2.
DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics);

// Each coordinate is scaled on its own and rounded to the nearest pixel,
// halves away from zero.
int HorizontalUnitsToPixels(int units, DialogBaseUnits base);
int VerticalUnitsToPixels(int units, DialogBaseUnits base);
QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base);
QSize DialogUnitsToPixels(const QSize& units, DialogBaseUnits base);
