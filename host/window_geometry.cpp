#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");

// Free area of the screen the window is on (or the main one).
QRect AvailableArea(const QWidget* window) {
    // No screen is found when the window's centre lies outside all of them, for instance after a
    // monitor was unplugged.
    const QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

void FitWindowToScreen(QWidget* window) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty() || window->isMaximized() || window->isFullScreen()) {
        return;
    }
    // The frame is known only once the window is on screen; before, it counts as none.
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    QRect fitted = outer;
    fitted.setSize(outer.size().boundedTo(area.size()));
    fitted.moveRight(qMin(fitted.right(), area.right()));
    fitted.moveBottom(qMin(fitted.bottom(), area.bottom()));
    fitted.moveLeft(qMax(fitted.left(), area.left()));
    fitted.moveTop(qMax(fitted.top(), area.top()));
    if (fitted != outer) {
        window->setGeometry(fitted.marginsRemoved(frame));
    }
}

void RestoreWindowGeometry(QWidget* window, QSize templateSize, const QSettings& settings) {
    const QRect area = AvailableArea(window);
    window->setMinimumSize(area.isEmpty() ? templateSize : templateSize.boundedTo(area.size()));
    const QByteArray saved = settings.value(kGeometryKey).toByteArray();
    if (saved.isEmpty() || !window->restoreGeometry(saved)) {
        // Placed by the window manager; only the size is ours.
        window->resize(area.isEmpty() ? templateSize : templateSize.boundedTo(area.size()));
    } else {
        FitWindowToScreen(window);
    }
}

void RememberWindowGeometry(const QWidget* window, QSettings& settings) {
    settings.setValue(kGeometryKey, window->saveGeometry());
}
