/*
 * Scales the template to pixels and hands the difference from the window's size to the boxes,
 * while the buttons only move.
 */
#include "window/dialog_layout.h"

#include "window/dialog_template.h"

namespace {

// Stops at 0, so a very small window gives an empty box and not a negative size.
QRect Grown(const QRect& rect, int width, int height) {
    return {rect.x(), rect.y(), qMax(0, rect.width() + width), qMax(0, rect.height() + height)};
}

}  // namespace

QSize TemplateSize(DialogBaseUnits base) { return DialogUnitsToPixels(dialog_template::kDialog, base); }

DialogLayout LayOutDialog(QSize windowSize, DialogBaseUnits base) {
    const QSize extra = windowSize - TemplateSize(base);
    const int scriptExtra = extra.height() / 2;
    // The remainder, not a second half, so no pixel is lost: 101 splits into 50 and 51, and -5
    // into -2 and -3.
    const int outputExtra = extra.height() - scriptExtra;
    const QPoint belowAndRight(extra.width(), scriptExtra);
    return {
        Grown(DialogUnitsToPixels(dialog_template::kScriptBox, base), extra.width(), scriptExtra),
        Grown(DialogUnitsToPixels(dialog_template::kOutputBox, base), extra.width(), outputExtra)
            .translated(0, scriptExtra),
        DialogUnitsToPixels(dialog_template::kRunButton, base).translated(belowAndRight),
        DialogUnitsToPixels(dialog_template::kCleanButton, base).translated(belowAndRight),
    };
}
