// The main dialog: a script box, a read-only output box, Run and Clean.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QSettings>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "window/dialog_units.h"
#include "editor/code_editor.h"
#include "output/output_view.h"
#include "run/script_place.h"
#include "files/file_session.h"
#include "inspect/inspector_column.h"
#include "run/run_span.h"
#include "run/run_session.h"
#include "window/run_control.h"
#include "window/run_figures.h"
#include "window/command_list.h"
#include "window/menu_bar.h"

class EditTracker;
class FindBar;
class HeatBar;
class InlineValues;
class LiveIndicator;
class LiveSession;
class ProfileTable;
class RunLines;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class ScriptHighlighter;
class ShortcutOverlay;
class StatusLine;

class CBrindlecombeDlg : public QDialog {
    Q_OBJECT

    // First: the parts made below keep their settings in it.
    QSettings settings_;
    // The template's controls, laid out as the template has them in
    // whatever room the splitter leaves them.
    QWidget* const boxes_;
    // Every command, in the order of the menus.
    CommandList* const commandList_;

public:
    explicit CBrindlecombeDlg(QWidget* parent = nullptr);
    ~CBrindlecombeDlg() override;

    bool IsRunning() const { return Runs->IsRunning(); }

    // Closing while a script runs stops the run first and closes once it has
    // ended, so the engine is never left running behind a closed window.
    void done(int result) override;

    // Runs the script box's text, or stops the run in progress.
    void OnRun() { Runs->RunOrStop(); }
    // Runs the lines the script box's selection touches, whole, as one run
    // whose places (error marks, jumps, pauses) are the box's lines.
    void RunSelection() { Runs->RunSelection(); }
    // Empties both boxes, output still on its way included; the engine's
    // variables stay as they are. Ctrl+Z in the script box brings its text back.
    void OnClean() { Runs->Clean(); }

    // Lays the controls out for the new size.
    void resizeEvent(QResizeEvent* event) override;
    // Fits the window to the screen once its frame is known.
    void showEvent(QShowEvent* event) override;

    // Tells the user about a problem of the dialog's own (not of a script).
    void ShowStatus(const QString& message);

    // Resets the engine to its state at program start (refused while a
    // script runs) and says so in the status line.
    void Restart() { Runs->Restart(); }
    // Moves the script box's cursor to the place of the next (or previous)
    // error line of the output.
    void GoToNextError(bool forward = true) { Runs->GoToNextError(forward); }
    void ShowShortcuts();

    // Seeing inside a run. F9 shows or hides the variables pane (the choice
    // is remembered). F10 and F11 step to the next statement or reduction
    // of a paused run, or start a run paused at its first one; F5 lets a
    // paused run continue to the next breakpoint (else it presses Run).
    void StepRun(StepMode mode) { Runs->Step(mode); }
    void ContinueOrRun() { Runs->ContinueOrRun(); }
    bool IsPaused() const { return Runs->IsPaused(); }

    // A run's figures: the profile, the inline output and live mode.
    RunFigures* Figures() const { return figures_; }
    void RunWithProfile() { figures_->RunWithProfile(); }
    void ShowProfile(bool shown) { figures_->ShowProfile(shown); }
    void ShowInlineOutput(bool shown) { figures_->ShowInlineOutput(shown); }
    void ToggleLive() { figures_->ToggleLive(); }
    HeatBar* Heat() const { return figures_->Heat(); }
    InlineValues* Inline() const { return figures_->Inline(); }
    ProfileTable* ProfileWindow() const { return figures_->ProfileWindow(); }
    LiveSession* Live() const { return figures_->Live(); }
    // How long the engine took for the last finished run.
    double RunMilliseconds() const { return Runs->Session().RunMilliseconds(); }

    // Every command, with its shortcuts and its menu, as the menu bar, the
    // context menus and the F1 overlay list them; separators divide a menu.
    QList<QAction*> Commands() const { return commandList_->Commands(); }
    // A command of the list in `menu`, shortcuts and handler; it follows
    // the dialog's state through `follow`, when given (see UpdateCommands).
    QAction* AddCommand(CommandMenu menu, const QString& text, const QList<QKeySequence>& keys,
                        const std::function<void()>& handler) {
        return commandList_->Add(menu, text, keys, handler);
    }
    void AddMenuSeparator(CommandMenu menu) { commandList_->AddSeparator(menu); }
    // `follow` sets `command`'s text, enabled or checked state from the
    // dialog's; it runs whenever that may have changed.
    void FollowState(QAction* command, std::function<void(QAction*)> follow) {
        commandList_->Follow(command, std::move(follow));
    }
    void UpdateCommands() { commandList_->Update(); }

    // View > Menu Bar: hidden, the window is the template's (the choice is
    // remembered).
    QMenuBar* MenuBar() const { return menuBar_; }
    void ShowMenuBar(bool shown);

    // Empties the output box, output still on its way included; the script
    // and the engine's variables stay.
    void ClearOutput() { Runs->ClearOutput(); }
    // Writes the output box's bytes, as the engine wrote them, to `path`.
    bool SaveOutputAs(const QString& path);
    void ChooseFileToSaveOutput();

    // The template's controls at the left, the inspector column at the right.
    QSplitter* const Splitter;
    CodeEditor* const ScriptText;
    OutputView* const OutputText;
    QPushButton* const RunButton;
    QPushButton* const CleanButton;
    StatusLine* const Status;
    FindBar* const Find;
    // The step panel and the variables pane, right of the boxes.
    InspectorColumn* const Inspector;
    const QIcon AppIcon;
    // The script box's file, the kept unnamed script and the title.
    FileSession* const Files;
    // The run: started, stepped and stopped from the boxes, shown in them.
    RunControl* const Runs;

signals:
    // A run has ended and all its output is in the output box.
    void RunEnded();
    // A run has paused; the script box marks the token, the panes are filled.
    void RunPaused();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DialogBaseUnits BaseUnits() const;
    // The template's size with the status line below it.
    QSize WindowTemplateSize() const;
    void InstallWorkbench();
    void InstallCommands();
    void InstallMenuBar();
    int MenuBarHeight() const;
    void ShowContextMenu(QAbstractScrollArea* box, const QPoint& at);
    void OpenFind(bool goToLine);
    void PlaceFindBar();
    QWidget* FocusedBox() const;
    void PlaceControls();
    // Lays the template's controls out in the room the splitter gives them.
    void PlaceBoxes();
    // The window grows by the column's width as it shows and shrinks as it
    // hides, as far as the screen allows, so that the boxes keep their room.
    void OnInspectorShown(bool shown);
    void InstallRunShortcuts();
    void InstallInspector();
    void ShowAbout();

    bool shownBefore_ = false;
    ScriptHighlighter* highlighter_ = nullptr;
    ShortcutOverlay* overlay_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    int closeResult_ = Rejected;
    RunFigures* figures_ = nullptr;
};
