// The workbench's commands, menu by menu: what each does to the window's
// parts, its keys, and the state it follows (enabled, checked, its text).
#pragma once

#include <functional>

class CodeEditor;
class CommandList;
class FileSession;
class FindBar;
class InspectorColumn;
class OutputView;
class QPushButton;
class QWidget;
class RunControl;
class StatusLine;
class TextZoom;

// What the commands act on: the window's parts, and what only the window does.
struct CommandTargets {
    QWidget* window = nullptr;
    CodeEditor* script = nullptr;
    OutputView* output = nullptr;
    QPushButton* runButton = nullptr;
    QPushButton* cleanButton = nullptr;
    StatusLine* status = nullptr;
    FindBar* find = nullptr;
    InspectorColumn* inspector = nullptr;
    FileSession* files = nullptr;
    RunControl* runs = nullptr;
    TextZoom* zoom = nullptr;
    std::function<QWidget*()> focusedBox;  // the box with the focus, if either has it
    std::function<void(bool goToLine)> openFind;
    std::function<bool()> menuBarShown;
    std::function<void(bool shown)> showMenuBar;
    std::function<void(bool next)> focusNext;
    std::function<void()> showShortcuts;
    std::function<void()> saveOutput;  // Save Output As, with its file chooser
    std::function<void()> showAbout;
};

// Adds the commands of the File, Edit, Run, View and Help menus to `list`.
void InstallWorkbenchCommands(CommandList& list, const CommandTargets& t);
