/*
 * Sorts one flat list of commands into the bar's menus and settles which command keeps a shared
 * key. The menu is a dynamic property on each QAction, so separators are filed exactly as commands
 * are. FillMenuBar creates the menus empty, and MenuCommands picks their contents whenever one is
 * about to show.
 */
#include "window/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const char kMenuProperty[] = "commandMenu";

}  // namespace

QString MenuTitle(CommandMenu menu) {
    switch (menu) {
        case CommandMenu::File: return u"&File"_s;
        case CommandMenu::Edit: return u"&Edit"_s;
        case CommandMenu::Run: return u"&Run"_s;
        case CommandMenu::View: return u"&View"_s;
        case CommandMenu::Help: return u"&Help"_s;
    }
    return QString();
}

void SetCommandMenu(QAction* command, CommandMenu menu) { command->setProperty(kMenuProperty, static_cast<int>(menu)); }

CommandMenu MenuOf(const QAction* command) {
    const QVariant menu = command->property(kMenuProperty);
    // An unset property would convert to 0, which is File, so validity is tested first.
    return menu.isValid() ? static_cast<CommandMenu>(menu.toInt()) : CommandMenu::Help;
}

QAction* NewMenuSeparator(QObject* parent, CommandMenu menu) {
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    SetCommandMenu(separator, menu);
    return separator;
}

QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() && !fallback.isEmpty()) {
        keys << fallback;
    }
    return keys;
}

void SettleKeyClashes(const QList<QAction*>& commands) {
    // For each key, the command that keeps it and whether it is that
    // command's first key.
    std::map<QKeySequence, std::pair<QAction*, bool>> holders;
    // The first pass only picks holders; the second strips keys from the losers. With A on F5 and
    // Ctrl+R, and B after it on Ctrl+R alone, A holds both until B claims Ctrl+R as its first key,
    // and A is left with F5.
    for (QAction* command : commands) {
        const QList<QKeySequence> keys = command->shortcuts();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const bool first = i == 0;
            auto [held, added] = holders.try_emplace(keys[i], command, first);
            if (!added && first && !held->second.second) {
                held->second = {command, first};
            }
        }
    }
    for (QAction* command : commands) {
        QList<QKeySequence> kept;
        for (const QKeySequence& key : command->shortcuts()) {
            if (holders.at(key).first == command) {
                kept << key;
            }
        }
        if (kept != command->shortcuts()) {
            command->setShortcuts(kept);
        }
    }
}

QList<QAction*> MenuCommands(const QList<QAction*>& commands, CommandMenu menu) {
    QList<QAction*> in;
    for (QAction* command : commands) {
        if (MenuOf(command) == menu) {
            in << command;
        }
    }
    return in;
}

void FillMenuBar(QMenuBar* bar, std::function<QList<QAction*>()> commands, std::function<void()> beforeShowing) {
    for (CommandMenu which : kCommandMenus) {
        QMenu* menu = bar->addMenu(MenuTitle(which));
        menu->setSeparatorsCollapsible(true);
        QObject::connect(menu, &QMenu::aboutToShow, bar, [menu, which, commands, beforeShowing] {
            // clear() deletes actions that the menu owns and no other widget shows, so the
            // commands need another parent to survive until the next opening.
            menu->clear();
            menu->addActions(MenuCommands(commands(), which));
            beforeShowing();
        });
    }
}
