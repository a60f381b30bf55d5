// The font of both text boxes: a monospaced code face in which l, 1, I and |
// and O and 0 look different, with the dialog's Song face behind it for the
// characters the code face lacks (Chinese among them).
#pragma once

#include <QFont>
#include <QStringList>

// Both boxes put their tab stops this many spaces of their font apart.
inline constexpr int kTabColumns = 4;

// The first installed face of a short list (DejaVu Sans Mono first), else
// `systemFixedFont`'s face; `fallbackFamily` after it; 9 point.
QFont ChooseCodeFont(const QStringList& installedFamilies, const QString& fallbackFamily, const QFont& systemFixedFont);

// The same choice over the fonts this process can use, behind the dialog font.
QFont CodeFont(const QFont& dialogFont);
