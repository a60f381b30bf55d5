// The menu bar, built from the dialog's one command list: every command
// names the menu it belongs to, and the bar holds each menu's commands in
// the order of the list, so a command added to the list is in its menu.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

// The menus of the bar, left to right.
enum class CommandMenu { File, Edit, Run, View, Help };

inline constexpr CommandMenu kCommandMenus[] = {CommandMenu::File, CommandMenu::Edit, CommandMenu::Run,
                                                CommandMenu::View, CommandMenu::Help};

// "&File", "&Edit" and so on, with their mnemonics.
QString MenuTitle(CommandMenu menu);

void SetCommandMenu(QAction* command, CommandMenu menu);
// The menu a command was given; a command given none is in Help's.
CommandMenu MenuOf(const QAction* command);

// A separator in `menu`, for the command list: it divides the menu's
// commands into groups (and the context menus' too).
QAction* NewMenuSeparator(QObject* parent, CommandMenu menu);

// The platform's keys for `key`, or `fallback` where it has none (a
// platform without a Quit key still quits with Ctrl+Q).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback = {});

// A key that two commands have keeps to the one whose first key it is (or,
// when it is first or not first for both, to the earlier one): platforms
// give a standard command keys that another command of the list holds
// already, and a key with two commands would do neither.
void SettleKeyClashes(const QList<QAction*>& commands);

// The commands of `commands` in `menu`, in order, separators included.
QList<QAction*> MenuCommands(const QList<QAction*>& commands, CommandMenu menu);

// Gives `bar` one menu per CommandMenu. Each time one opens, it is filled
// afresh from `commands` (so commands added later are in it too), then
// `beforeShowing` brings the commands' state up to date.
void FillMenuBar(QMenuBar* bar, std::function<QList<QAction*>()> commands, std::function<void()> beforeShowing);
