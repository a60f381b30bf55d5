// The main window's size and place: remembered between sessions, never
// smaller than the template, and always on the screen.
#pragma once

#include <QSize>

class QSettings;
class QWidget;

// Sets `window`'s smallest size to `templateSize` (or the screen's free
// area where that is smaller), then gives it the size and place it had when
// RememberWindowGeometry last ran, or else `templateSize`, fitted to the screen.
void RestoreWindowGeometry(QWidget* window, QSize templateSize, const QSettings& settings);

// A window not yet placed by the window manager keeps its place: a
// program-given place would stop the window manager from choosing one.
enum class WindowPlace { Fit, LeaveToWindowManager };

// Makes `templateSize` the window's smallest size, or less where the free
// area of its screen is smaller, and shrinks the window, frame included, to
// that area and (with WindowPlace::Fit) moves it into it; a maximised window
// keeps its place.
void FitWindowToScreen(QWidget* window, QSize templateSize, WindowPlace place);

void RememberWindowGeometry(const QWidget* window, QSettings& settings);
