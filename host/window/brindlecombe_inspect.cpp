// The main dialog's commands inside a run (stepping, the variables pane)
// and the inspector column's place in the window.
#include <QAction>

#include "window/brindlecombe_dlg.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

// Needs the menu bar, splitter and command list to exist already, since PlaceControls dereferences
// the first two; the constructor therefore calls it late.
void CBrindlecombeDlg::InstallInspector() {
    AddMenuSeparator(CommandMenu::Run);
    AddCommand(CommandMenu::Run, u"&Continue (or Run)"_s, {QKeySequence(Qt::Key_F5)}, [this] { ContinueOrRun(); });
    AddCommand(CommandMenu::Run, u"Step to Next S&tatement"_s, {QKeySequence(Qt::Key_F10)},
               [this] { StepRun(StepMode::NextStatement); });
    AddCommand(CommandMenu::Run, u"Step to Next Re&duction"_s, {QKeySequence(Qt::Key_F11)},
               [this] { StepRun(StepMode::NextReduction); });
    QAction* variables = AddCommand(CommandMenu::View, u"&Variables"_s, {QKeySequence(Qt::Key_F9)},
                                    [this] {
                                        Inspector->ToggleVariables();
                                        // Qt flips a checkable action's mark by itself when
                                        // triggered; this runs the follow function below, which
                                        // sets the mark from the inspector's own state.
                                        UpdateCommands();
                                    });
    variables->setCheckable(true);
    FollowState(variables, [this](QAction* command) { command->setChecked(Inspector->VariablesShown()); });

    connect(ScriptText, &CodeEditor::BreakpointMoved, this, [this](int from, int to) {
        Status->ShowMessage(to == 0 ? u"No breakpoint: no token starts at line %1 or below it, so a run cannot stop there"_s.arg(from)
                                    : u"Breakpoint set at line %2: no token starts at line %1, so a run cannot stop there"_s.arg(from).arg(to));
    });
    // Connected after the constructor has sized the splitter, so only later showing or hiding
    // resizes the window.
    connect(Inspector, &InspectorColumn::Shown, this, &CBrindlecombeDlg::OnInspectorShown);
    PlaceControls();
}

