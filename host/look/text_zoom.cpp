/*
 * Keeps one zoom, counted in points from the unzoomed font, and applies it to every box. Commands
 * and Ctrl+wheel both end in ZoomBy, which clamps the size, stores the steps in the settings and
 * calls Apply. The event filter sits on the boxes' viewports, where wheel events arrive.
 */
#include "look/text_zoom.h"

#include <QFontMetricsF>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "look/code_font.h"

namespace {

const QString kZoomKey = QStringLiteral("Text/ZoomSteps");
constexpr int kEighthsPerStep = 120;  // one notch of a mouse wheel

}  // namespace

TextZoom::TextZoom(QWidget* window, QList<QAbstractScrollArea*> boxes, QFont font, QSettings& settings)
    : QObject(window), boxes_(std::move(boxes)), font_(std::move(font)), settings_(settings) {
    for (QAbstractScrollArea* box : boxes_) {
        box->viewport()->installEventFilter(this);
    }
    steps_ = settings_.value(kZoomKey, 0).toInt();
    // Zero steps still clamps the remembered zoom, writes it back and sets the boxes' fonts.
    ZoomBy(0);
}

QList<QKeySequence> TextZoom::ZoomInKeys() {
    return {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
}

QList<QKeySequence> TextZoom::ZoomOutKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_Minus)}; }

QList<QKeySequence> TextZoom::ResetKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_0)}; }

int TextZoom::PointSize() const { return font_.pointSize() + steps_; }

void TextZoom::ZoomBy(int steps) {
    const int size = std::clamp(PointSize() + steps, kMinPointSize, kMaxPointSize);
    // Steps are taken back from the clamped size: with a 9 point font, 45 steps would be 54
    // points, so 48 and 39 steps are kept, and the next zoom out shows at once.
    steps_ = size - font_.pointSize();
    settings_.setValue(kZoomKey, steps_);
    Apply();
}

void TextZoom::Reset() { ZoomBy(-steps_); }

void TextZoom::Apply() {
    QFont zoomed = font_;
    zoomed.setPointSize(PointSize());
    const qreal tabStop = kTabColumns * QFontMetricsF(zoomed).horizontalAdvance(u' ');
    for (QAbstractScrollArea* box : boxes_) {
        box->setFont(zoomed);
        // A box of another kind takes its tab stops from its font.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
            edit->setTabStopDistance(tabStop);
        }
    }
}

bool TextZoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            wheelEighths_ += wheel->angleDelta().y();
            const int steps = wheelEighths_ / kEighthsPerStep;
            // The remainder waits for the next event: three turns of 50 add up to 150, which gives
            // one step and leaves 30. Division truncates towards zero, so -150 gives -1 and leaves
            // -30.
            wheelEighths_ -= steps * kEighthsPerStep;
            if (steps != 0) {
                ZoomBy(steps);
            }
            // Consumed even without a whole step, so the box does not scroll while Ctrl is held.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
