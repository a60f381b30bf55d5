/*
 * Holds the commands in the order they were added and decides what a trigger does. Commands from
 * Add call a handler; those from AddKey replay their key to a control. State functions given to
 * Follow run again on each Update.
 */
#include "window/command_list.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CommandList::CommandList(QWidget* window, std::function<void()> beforeEach)
    : QObject(window), window_(window), beforeEach_(std::move(beforeEach)) {}

QAction* CommandList::Add(CommandMenu menu, const QString& text, const QList<QKeySequence>& keys,
                          const std::function<void()>& handler) {
    auto* action = new QAction(text, window_);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    SetCommandMenu(action, menu);
    connect(action, &QAction::triggered, window_, [before = beforeEach_, handler] {
        // beforeEach may be empty, and calling an empty std::function would throw.
        if (before) before();
        handler();
    });
    window_->addAction(action);
    commands_ << action;
    // Checked after each addition, as a new key can clash with any earlier command's.
    SettleKeyClashes(commands_);
    return action;
}

void CommandList::AddSeparator(CommandMenu menu) { commands_ << NewMenuSeparator(window_, menu); }

QAction* CommandList::AddKey(CommandMenu menu, const QString& text, const QKeySequence& key,
                             std::function<QWidget*()> taker) {
    auto* action = new QAction(text, window_);
    action->setShortcut(key);
    // The action is not added to the window either, so the typed key reaches the control directly.
    action->setShortcutContext(Qt::WidgetShortcut);
    SetCommandMenu(action, menu);
    connect(action, &QAction::triggered, window_, [key, taker = std::move(taker)] {
        QWidget* to = taker();
        to->setFocus();
        // Only the first combination is sent, so the key must not be empty.
        const QKeyCombination pressed = key[0];
        QKeyEvent press(QEvent::KeyPress, pressed.key(), pressed.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, pressed.key(), pressed.keyboardModifiers());
        // sendEvent delivers at once, which suits events on the stack; postEvent would take
        // ownership of them.
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
    });
    commands_ << action;
    return action;
}

void CommandList::Follow(QAction* command, std::function<void(QAction*)> follow) {
    states_.emplace_back(command, std::move(follow));
    // Run at once, so a new command does not wait for an Update to get its state.
    states_.back().second(command);
}

void CommandList::Update() {
    for (const auto& [command, follow] : states_) {
        follow(command);
    }
}
