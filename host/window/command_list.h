// The window's one command list: every command with its keys and its menu,
// in order, separators included, and the commands' state (text, enabled,
// checked) following the window's. The menu bar, the context menus and
// the F1 overlay all list it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

#include "window/menu_bar.h"

class QAction;
class QWidget;

class CommandList : public QObject {
    Q_OBJECT

public:
    // The commands' keys are shortcuts of `window`; `beforeEach` runs
    // before any command's handler (it finishes a load of the script box,
    // so that no command meets a part of the script).
    CommandList(QWidget* window, std::function<void()> beforeEach);

    QList<QAction*> Commands() const { return commands_; }
    // A command in `menu` with its shortcuts and handler.
    QAction* Add(CommandMenu menu, const QString& text, const QList<QKeySequence>& keys,
                 const std::function<void()>& handler);
    // An action made elsewhere (a submenu's, a key's label), listed as it is.
    void Append(QAction* action) { commands_ << action; }
    void AddSeparator(CommandMenu menu);
    // A command whose key a control handles itself: not a shortcut of the
    // window, the key goes to the control as typed, and the command only
    // shows it. Chosen from a menu, it gives the key to the control that
    // `taker` names then.
    QAction* AddKey(CommandMenu menu, const QString& text, const QKeySequence& key, std::function<QWidget*()> taker);
    // `follow` sets `command`'s text, enabled or checked state from the
    // window's; it runs now and whenever Update does.
    void Follow(QAction* command, std::function<void(QAction*)> follow);
    void Update();

private:
    QWidget* const window_;
    const std::function<void()> beforeEach_;
    QList<QAction*> commands_;
    std::vector<std::pair<QAction*, std::function<void(QAction*)>>> states_;
};
