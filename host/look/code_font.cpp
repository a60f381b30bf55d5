/*
 * Takes the first listed family that is installed, else the system fixed font's, and puts the
 * fallback family behind it. CodeFont feeds in the real font database, so ChooseCodeFont depends
 * on its arguments alone.
 */
#include "look/code_font.h"

#include <QFontDatabase>

#include "window/dialog_template.h"

namespace {

constexpr const char* kCodeFamilies[] = {
    "DejaVu Sans Mono",
    "Liberation Mono",
    "Noto Sans Mono",
};

}  // namespace

QFont ChooseCodeFont(const QStringList& installedFamilies, const QString& fallbackFamily,
                     const QFont& systemFixedFont) {
    QString family = systemFixedFont.family();
    for (const char* candidate : kCodeFamilies) {
        const QString name = QString::fromUtf8(candidate);
        if (installedFamilies.contains(name, Qt::CaseInsensitive)) {
            family = name;
            break;
        }
    }
    QFont font(family, dialog_template::kFontPointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    QStringList families{family};
    // Qt takes glyphs missing from the first family from the next one; an empty or repeated name
    // would add nothing.
    if (!fallbackFamily.isEmpty() && fallbackFamily != family) {
        families.append(fallbackFamily);
    }
    font.setFamilies(families);
    return font;
}

QFont CodeFont(const QFont& dialogFont) {
    return ChooseCodeFont(QFontDatabase::families(), dialogFont.family(),
                          QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
