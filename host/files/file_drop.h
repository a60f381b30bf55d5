// Files dropped onto a window open as scripts.
#pragma once

#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// The local files among dropped or pasted data.
QStringList LocalFilesOf(const QMimeData* data);

// Makes `window` accept local files dropped onto it (or onto a child that
// takes no drops itself) and hands their paths to `open`.
void AcceptFileDrops(QWidget* window, std::function<void(const QStringList&)> open);
