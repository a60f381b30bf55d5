// F1: a panel over the dialog that lists every command of the command list,
// menu by menu, with its keys, then the keys that are no command of their
// own; any key or click closes it.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;

class ShortcutOverlay : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutOverlay(QWidget* parent);

    struct KeyRow {
        QString keys;
        QString meaning;
    };
    // Shows the commands of `actions` (their texts and first shortcuts, as
    // the menus show them, under their menus' names), then `more`, over
    // the whole parent, in as many columns as its width holds.
    void ShowFor(const QList<QAction*>& actions, const QList<KeyRow>& more = {});
    // The rich text shown.
    QString Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Dismiss();

    QScrollArea* scroll_;
    QLabel* table_;
    QPointer<QWidget> focusBefore_;
};

// "Ctrl+O" or "F5, Ctrl+Return": every shortcut of the action, readable.
QString ShortcutText(const QAction* action);
