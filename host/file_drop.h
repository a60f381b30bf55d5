// Files dropped onto a window open as scripts.
#pragma once

#include <QStringList>
#include <functional>

class QWidget;

// Makes `window` accept local files dropped onto it (or onto a child that
// takes no drops itself) and hands their paths to `open`.
void AcceptFileDrops(QWidget* window, std::function<void(const QStringList&)> open);
