/*
 * Keeps a window, its frame included, inside the free area of its screen. RestoreWindowGeometry
 * applies the stored geometry or the template size and passes the window to FitWindowToScreen,
 * which sets the smallest size, shrinks the outer rectangle and moves it. Qt sizes a window
 * without its frame, so the frame is added for the comparison and taken off before the result is
 * applied.
 */
#include "window/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");

// Free area of the screen the window is on (or the main one).
QRect AvailableArea(const QWidget* window) {
    const QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // An empty rectangle tells FitWindowToScreen that there is no screen to fit to.
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The window manager's frame around the window. It is known only some time
// after the window is first shown; until then a caption and thin borders
// are assumed.
QMargins FrameMargins(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins known(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (!known.isNull() || (window->windowFlags() & Qt::FramelessWindowHint)) {
        return known;
    }
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    const int caption = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, caption + border, border, border};
}

}  // namespace

void FitWindowToScreen(QWidget* window, QSize templateSize, WindowPlace place) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) {
        window->setMinimumSize(templateSize);
        return;
    }
    const QMargins frame = FrameMargins(window);
    // A template of 800 x 600 on a free area of 1024 x 560, with 28 of frame height, gives 800 x
    // 532. This comes before `inner` is read, as a larger smallest size can enlarge the window.
    window->setMinimumSize(templateSize.boundedTo(area.marginsRemoved(frame).size()));
    if (window->isMaximized() || window->isFullScreen()) {
        return;
    }
    const QRect inner = window->geometry();
    const QRect outer = inner.marginsAdded(frame);
    QRect fitted = outer;
    fitted.setSize(outer.size().boundedTo(area.size()));
    // A frame 300 wide at x 900 in an area ending at 1023 moves to 724. The size is bounded
    // already, so the left and top steps cannot push the far edges out again.
    fitted.moveRight(qMin(fitted.right(), area.right()));
    fitted.moveBottom(qMin(fitted.bottom(), area.bottom()));
    fitted.moveLeft(qMax(fitted.left(), area.left()));
    fitted.moveTop(qMax(fitted.top(), area.top()));
    if (place == WindowPlace::LeaveToWindowManager) {
        if (fitted.size() != outer.size()) {
            window->resize(fitted.marginsRemoved(frame).size());
        }
    } else if (fitted != outer) {
        window->setGeometry(fitted.marginsRemoved(frame));
    }
}

void RestoreWindowGeometry(QWidget* window, QSize templateSize, const QSettings& settings) {
    const QByteArray saved = settings.value(kGeometryKey).toByteArray();
    if (!saved.isEmpty() && window->restoreGeometry(saved)) {
        FitWindowToScreen(window, templateSize, WindowPlace::Fit);
        return;
    }
    // Also the way for stored bytes that restoreGeometry() rejects.
    window->resize(templateSize);
    FitWindowToScreen(window, templateSize, WindowPlace::LeaveToWindowManager);
}

void RememberWindowGeometry(const QWidget* window, QSettings& settings) {
    settings.setValue(kGeometryKey, window->saveGeometry());
}
