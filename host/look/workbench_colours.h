// The colours the workbench marks errors and code with, chosen from the
// palette's lightness so they stay readable on light and dark palettes.
#pragma once

#include <QColor>
#include <QPalette>

// True when the text boxes are drawn dark.
bool IsDarkPalette(const QPalette& palette);

// Error lines in the output and the gutter's error marker.
QColor ErrorColour(const QPalette& palette);
// The background of the script line holding the error.
QColor ErrorLineBackground(const QPalette& palette);
// The thin line between the output of two runs.
QColor RunSeparatorColour(const QPalette& palette);
// A breakpoint's dot in the gutter.
QColor BreakpointColour(const QPalette& palette);
// The background of the token a paused run is reading.
QColor StepTokenBackground(const QPalette& palette);
// The background of a bracket at the cursor and of its partner.
QColor MatchingBracketBackground(const QPalette& palette);

#include <QTextCharFormat>

#include "fennimarch.hpp"

// How the script box shows a token of `kind`; an empty format for plain
// names and operators.
QTextCharFormat TokenFormat(fennimarch::TokenKind kind, const QPalette& palette);
