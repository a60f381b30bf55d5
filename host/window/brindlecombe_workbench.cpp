// The main dialog as a script workbench: commands, find, error navigation, the
// status line, Restart, context menus and the shortcut overlay.
#include <QAction>
#include <QCloseEvent>
#include <algorithm>
#include <QTextCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>

#include "window/brindlecombe_dlg.h"
#include "editor/bracket_match.h"
#include "editor/find_bar.h"
#include "editor/line_comments.h"
#include "editor/word_completion.h"
#include "output/output_file.h"
#include "editor/script_highlighter.h"
#include "window/message_log.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

// The names Ctrl+Space offers besides the language's words; none while a
// run holds the engine.
QStringList EngineVariableNames() {
    std::vector<fennimarch::NamedVariable> variables;
    QStringList names;
    if (fennimarch::ListVariables(variables)) {
        for (const fennimarch::NamedVariable& variable : variables) {
            names << QString::fromUtf8(variable.name);
        }
    }
    return names;
}

}  // namespace

// The highlighter comes first because bracket matching is given it. Word completion gets a
// function and not a list, so the variable names can be asked for afresh.
void CBrindlecombeDlg::InstallWorkbench() {
    highlighter_ = new ScriptHighlighter(ScriptText);
    InstallBracketMatching(ScriptText, highlighter_);
    InstallWordCompletion(ScriptText, EngineVariableNames);
    overlay_ = new ShortcutOverlay(this);
    InstallCommands();
    connect(ScriptText, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn()); });
    // The signal comes only when the cursor moves, so the first position is shown by hand.
    Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn());
    connect(OutputText, &OutputView::ErrorActivated, this,
            [this](ScriptPlace place) { ScriptText->GoToLine(place.line, place.column); });
    // The casts give both boxes their common base type, which a braced list needs to have one
    // element type.
    for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(ScriptText), static_cast<QAbstractScrollArea*>(OutputText)}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) { ShowContextMenu(box, at); });
    }
    // A message set earlier during startup is kept; the greeting only fills an empty line.
    if (Status->Message().isEmpty()) {
        Status->ShowMessage(u"Ready \u00b7 F1 lists the keys"_s);
    }
}

void CBrindlecombeDlg::ShowContextMenu(QAbstractScrollArea* box, const QPoint& at) {
    QMenu* menu = box == OutputText ? OutputText->CreateContextMenu() : ScriptText->createStandardContextMenu(at);
    // The box's own items first; a command whose key one of them has
    // already (Undo, Copy and the like) is not listed twice.
    QSet<QKeySequence> boxKeys;
    for (const QAction* own : menu->actions()) {
        for (const QKeySequence& key : own->shortcuts()) boxKeys << key;
    }
    menu->addSeparator();
    // This menu does not open from the menu bar, so the two refreshing steps given to FillMenuBar
    // are repeated here before the commands are listed.
    UpdateCommands();
    Files->RecentMenu();
    for (QAction* action : commandList_->Commands()) {
        const QList<QKeySequence> keys = action->shortcuts();
        // One shared key is enough to leave a command out. Commands without keys, and separators,
        // have nothing to compare, so they are always added.
        if (!std::any_of(keys.begin(), keys.end(), [&](const QKeySequence& key) { return boxKeys.contains(key); })) {
            menu->addAction(action);
        }
    }
    // popup() returns at once, so the menu must live on the heap and delete itself when closed.
    // The listed commands survive it, because addAction does not take ownership.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // For a scroll area the requested position is in the viewport's coordinates, so the viewport
    // maps it and not the box, whose frame would shift it.
    menu->popup(box->viewport()->mapToGlobal(at));
}

// Returns nullptr when the focus is in neither box; OpenFind then takes the script box.
QWidget* CBrindlecombeDlg::FocusedBox() const {
    if (OutputText->hasFocus()) {
        return OutputText;
    }
    return ScriptText->hasFocus() ? ScriptText : nullptr;
}

// The box's geometry is in its parent's coordinates, so the bar must have the same parent.
void CBrindlecombeDlg::PlaceFindBar() {
    // Over the bottom of the box it searches, across its width.
    const QWidget* box = Find->Target() != nullptr ? Find->Target() : ScriptText;
    const QRect area = box->geometry();
    const int height = Find->sizeHint().height();
    // QRect's bottom() is the last row inside, hence the + 1. A box at 10 that is 200 high ends at
    // row 209; a bar 30 high starts at 180 and ends on the same row.
    Find->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    Find->raise();
}

// Go to Line concerns the script alone, so the focus is not asked for it.
void CBrindlecombeDlg::OpenFind(bool goToLine) {
    QWidget* box = goToLine ? ScriptText : FocusedBox();
    if (box == nullptr) {
        box = ScriptText;
    }
    if (goToLine) {
        Find->OpenGoToLine(ScriptText);
    } else {
        Find->OpenFind(box);
    }
    // Placed after opening, because PlaceFindBar reads the target that opening has chosen.
    PlaceFindBar();
}

void CBrindlecombeDlg::ShowShortcuts() {
    // The commands come from the list; these keys belong to no command.
    overlay_->ShowFor(commandList_->Commands(), {
                                     {u"Ctrl+wheel"_s, u"Zoom"_s},
                                     {u"Double-click"_s, u"On an error: go to its line"_s},
                                     {u"Esc"_s, u"Close the find bar, else the window"_s},
                                 });
}

// WriteOutputFile reports success as an empty string. The status line gets a message either way,
// so the caller need not report a failure.
bool CBrindlecombeDlg::SaveOutputAs(const QString& path) {
    const QString error = WriteOutputFile(path, OutputText->Bytes());
    const QString name = QFileInfo(path).fileName();
    // arg() with two values fills both marks in one pass, so a %2 in the file's name is left as it
    // is.
    Status->ShowMessage(error.isEmpty() ? u"Saved the output to %1"_s.arg(name)
                                        : u"Cannot save the output to %1: %2"_s.arg(name, error));
    return error.isEmpty();
}

void CBrindlecombeDlg::ChooseFileToSaveOutput() {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + u"/output.txt"_s;
    const QString path = QFileDialog::getSaveFileName(this, u"Save Output As"_s, start, u"Text files (*.txt);;All files (*)"_s);
    // A cancelled dialog gives an empty path, and nothing is written.
    if (!path.isEmpty()) {
        SaveOutputAs(path);
    }
}

void CBrindlecombeDlg::closeEvent(QCloseEvent* event) {
    // The close box goes through done() like Escape, which asks first.
    event->ignore();
    done(Rejected);
}
