// Zooms the dialog's text boxes together: by its commands (whose keys are
// Ctrl+plus, Ctrl+minus and Ctrl+0) and Ctrl with the mouse wheel. The zoom
// is kept in the settings.
#pragma once

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QObject>

class QAbstractScrollArea;
class QSettings;

class TextZoom : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinPointSize = 5;
    static constexpr int kMaxPointSize = 48;

    // Puts `font`, zoomed as remembered in `settings`, into every box.
    TextZoom(QWidget* window, QList<QAbstractScrollArea*> boxes, QFont font, QSettings& settings);

    // The keys of the window's zoom commands. Ctrl+plus is Ctrl+Shift+= on
    // many keyboards, so Ctrl+= zooms in too.
    static QList<QKeySequence> ZoomInKeys();
    static QList<QKeySequence> ZoomOutKeys();
    static QList<QKeySequence> ResetKeys();

    // Steps of one point from the font's own size; 0 is the unzoomed size.
    void ZoomBy(int steps);
    void Reset();
    int PointSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    const QList<QAbstractScrollArea*> boxes_;
    const QFont font_;
    QSettings& settings_;
    int steps_ = 0;
    int wheelEighths_ = 0;  // wheel turns not yet a whole step (touchpads send small ones)
};
