// Picks the dialog's font from what is installed.
#pragma once

#include <QFont>
#include <QStringList>

// 9 point SimSun where installed (under its Latin or Chinese name), else the
// first installed Song-style CJK face at 9 point, else `systemFont` as it is.
QFont ChooseDialogFont(const QStringList& installedFamilies, const QFont& systemFont);

// The same choice over the fonts this process can use.
QFont DialogFont();
