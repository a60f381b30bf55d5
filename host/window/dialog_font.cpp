#include "window/dialog_font.h"

#include <QApplication>
#include <QFontDatabase>

#include "window/dialog_template.h"

namespace {

// SimSun first, then Song (Ming) faces that Linux distributions ship; all of
// them have the same fixed-width Latin letters, so the layout looks alike.
constexpr const char* kSongFamilies[] = {
    "SimSun",
    "\u5b8b\u4f53",  // SimSun's Chinese name
    "NSimSun",        "AR PL UMing CN",    "AR PL UMing TW",      "AR PL SungtiL GB",
    "AR PL New Sung", "Noto Serif CJK SC", "Source Han Serif SC",
};

}  // namespace

QFont ChooseDialogFont(const QStringList& installedFamilies, const QFont& systemFont) {
    for (const char* family : kSongFamilies) {
        const QString name = QString::fromUtf8(family);
        if (installedFamilies.contains(name, Qt::CaseInsensitive)) {
            return QFont(name, dialog_template::kFontPointSize);
        }
    }
    return systemFont;
}

QFont DialogFont() { return ChooseDialogFont(QFontDatabase::families(), QApplication::font()); }
