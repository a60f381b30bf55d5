/*
 * Watches a window's drag and drop events and passes local files on to a callback. The same look
 * at the data decides on entering, moving and dropping, so the cursor promises a drop just when
 * the drop will be taken. Other events, and drags without local files, go on to the window's own
 * handling.
 */
#include "files/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

QStringList LocalFilesOf(const QMimeData* data) {
    QStringList paths;
    if (data != nullptr && data->hasUrls()) {
        // A mixed drop keeps its local part, in the order given: two files and a web link give two
        // paths.
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                paths << url.toLocalFile();
            }
        }
    }
    return paths;
}

namespace {

class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* window, std::function<void(const QStringList&)> open)
        : QObject(window), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!LocalFilesOf(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFilesOf(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                open_(files);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QStringList&)> open_;
};

}  // namespace

void AcceptFileDrops(QWidget* window, std::function<void(const QStringList&)> open) {
    window->setAcceptDrops(true);
    // The filter is the window's child and goes with it, so whatever `open` captures must stay
    // valid as long as the window does.
    window->installEventFilter(new FileDropFilter(window, std::move(open)));
}
