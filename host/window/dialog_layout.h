// Where the dialog's controls go at any window size: at the template's size
// exactly where the template puts them; a larger window widens both boxes
// and shares the extra height between them, with the buttons staying at the
// right of the output box.
#pragma once

#include <QRect>
#include <QSize>

#include "window/dialog_units.h"

struct DialogLayout {
    QRect scriptBox;
    QRect outputBox;
    QRect runButton;
    QRect cleanButton;
};

// The template's size in pixels for these base units.
QSize TemplateSize(DialogBaseUnits base);

// A window smaller than the template (only on a screen too small for it)
// takes the lack from the boxes in the same way.
DialogLayout LayOutDialog(QSize windowSize, DialogBaseUnits base);
