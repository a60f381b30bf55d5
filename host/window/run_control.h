// A run as the window shows it: starting, stepping and stopping it from
// the script box's text (or its selection), the Run button's text, the
// error marks and the output of the run, the pause in the inspector
// column, Clean, Restart and the jump to an error's place. The places of
// the run's copy of the script are kept pointing at the box as it is edited
// during the run.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "run/run_session.h"
#include "run/run_span.h"
#include "run/script_place.h"

class CodeEditor;
class EditTracker;
class InspectorColumn;
class LiveSession;
class OutputView;
class QPushButton;
class StatusLine;

// The window's parts a run shows in.
struct RunParts {
    CodeEditor* script = nullptr;
    OutputView* output = nullptr;
    StatusLine* status = nullptr;
    InspectorColumn* inspector = nullptr;
    QPushButton* runButton = nullptr;
};

class RunControl : public QObject {
    Q_OBJECT

public:
    RunControl(const RunParts& parts, QObject* parent);

    RunSession& Session() { return session_; }
    const RunSession& Session() const { return session_; }
    bool IsRunning() const { return session_.IsRunning(); }
    bool IsPaused() const { return session_.IsPaused(); }

    // Runs the script box's text, or stops the run in progress.
    void RunOrStop();
    // Runs the lines the script box's selection touches, whole, as one run
    // whose places (error marks, jumps, pauses) are the box's lines.
    void RunSelection();
    // The whole text, unless `selected` gives the lines to run.
    void Start(StepMode mode, bool observed, bool profiled = false, std::optional<RunText> selected = std::nullopt);
    // Steps a paused run to its next statement or reduction, or starts a
    // run paused at its first one.
    void Step(StepMode mode);
    // Lets a paused run go on to the next breakpoint, else presses Run.
    void ContinueOrRun();
    // A live run: the whole text, unobserved, its output in place of the last one's.
    bool StartLive();

    // Empties both boxes, output still on its way included; the engine's
    // variables stay. Ctrl+Z in the script box brings its text back.
    void Clean();
    // Empties the output box, output still on its way included.
    void ClearOutput();
    // Resets the engine to its state at program start (refused while a
    // script runs; a paused run is ended first).
    void Restart();
    // Moves the script box's cursor to the place of the next (or previous)
    // error line of the output.
    void GoToNextError(bool forward);
    // The box's lines the last run was given, as they were when it began.
    const RunSpan& Span() const { return runSpan_; }
    // Stops a run in progress, then emits CloseDue.
    void StopThenClose() { session_.StopThen(AfterStop::Close); }

    // Live mode, once made: a run started while it is on turns it off
    // first, and the output of a live run being turned off is dropped.
    void SetLive(LiveSession* live) { live_ = live; }
    // Told when a run starts (whether it is profiled), and when one has
    // ended, before the status line: `ended` may add to the summary and
    // gives the status line's note; true when the status line says nothing.
    void SetFigures(std::function<void(bool profiled)> started,
                    std::function<bool(RunSummary& summary, QString& note)> ended);

signals:
    // A run has ended and all its output is in the output box.
    void Ended();
    // A run has paused; the script box marks the token, the panes are filled.
    void Paused();
    // Running, paused or the output changed: commands may follow.
    void StateChanged();
    void CloseDue();

private:
    void OnFinished(const RunSummary& summary);
    void OnPaused(const PausePoint& point);
    void OnErrorArrived(std::string_view bytes, const RunError& error);
    void OnEngineRestarted(bool ok);
    void ClearPause();
    bool ShowsRunOutput() const;
    // Turns live mode off first when it is on, then calls `again`; false when it was off.
    bool WaitForLiveOff(std::function<void()> again);

    // Positions of the run's copy of the script in the box as it is now,
    // through the edits made since the run began; none when deleted.
    void NoteRunStart(RunSpan lines);
    std::optional<int> PositionNow(std::size_t offset) const;
    std::optional<ScriptPlace> PlaceNow(std::size_t offset) const;
    // The breakpoints as lines of the run's copy.
    std::set<int> RunBreakpoints() const;

    const RunParts parts_;
    RunSession session_;
    LiveSession* live_ = nullptr;
    std::function<void(bool)> figuresStarted_;
    std::function<bool(RunSummary&, QString&)> figuresEnded_;
    EditTracker* const runEdits_;  // the box's edits since the last run began
    RunSpan runSpan_;              // the box's lines the run was given, as they were
};
