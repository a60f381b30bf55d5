// Pauses a run at breakpoints and steps, as the engine's step observer.
//
// The observer is called on the run's thread, and that is where a paused run
// waits; the window's thread only hands it commands, so pausing never blocks
// the window. Stop, closing and Restart release a paused run at once.
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "fennimarch.hpp"

// Where and why a run paused, with the variables at that moment.
struct PausePoint {
    fennimarch::Step::Kind kind = fennimarch::Step::Kind::TokenRead;
    std::size_t start = 0;  // the token read (last), in the run's script bytes
    std::size_t length = 0;
    int line = 0;    // the true script line of that token
    QString symbol;  // the token's name in the grammar
    QString rule;    // the rule just reduced, or empty
    fennimarch::ExecutionState state = fennimarch::ExecutionState::Run;
    int loopPass = 0;  // passes of the enclosing loop so far; 0 outside loops
    int stackDepth = 0;
    std::vector<fennimarch::NamedVariable> variables;
};

// How a run goes on from a pause (or from its start).
enum class StepMode {
    Continue,       // until a breakpoint
    NextStatement,  // until a token is read where a statement can begin
    NextReduction,  // until the next reduction
};

// Counts the passes of the loops being read, from the steps alone: a loop's
// WHILE read again right after its statement was reduced is its next pass.
class LoopPasses {
public:
    void Step(const fennimarch::Step& step);
    // Passes of the innermost loop being read; 0 outside loops.
    int Current() const { return open_.empty() ? 0 : open_.back().passes; }

private:
    struct Loop {
        std::size_t start;
        int passes;
    };
    std::vector<Loop> open_;
    bool justClosed_ = false;
    Loop closed_{0, 0};
};

class PauseController : public QObject {
    Q_OBJECT

public:
    explicit PauseController(QObject* parent = nullptr);
    // Takes the observer away; no run may be in progress by then.
    ~PauseController() override;

    // Lines (1-based) at which a run pauses when it first reads a token there.
    void SetBreakpoints(const std::set<int>& lines);

    // Installs the controller as the step observer for the next run, which
    // starts in `mode`; false when the engine refused (a run in progress).
    bool PrepareRun(StepMode mode);
    // No observer for the next run: it runs at full speed.
    static bool PrepareUnobservedRun();

    bool IsPaused() const;
    // Lets a paused run go on in `mode`; a run that is not paused goes on in
    // `mode` from its next step.
    void Resume(StepMode mode);
    // Lets a paused run go on without pausing again: it is being stopped, or
    // the window is closing. Lasts until the next PrepareRun.
    void Release();

    // The step observer.
    static void Observe(void* context, const fennimarch::Step& step);

signals:
    // On the window's thread: the run has paused at `point`.
    void Paused(const PausePoint& point);
    // The run's word to the window's thread (connected queued): a pause
    // waits to be delivered.
    void PauseWaiting();

private:
    bool ShouldPause(const fennimarch::Step& step);
    void Pause(const fennimarch::Step& step);
    // On the window's thread: emits Paused for the point the run left.
    void DeliverPause();

    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    std::set<int> breakpoints_;           // guarded by mutex_
    StepMode mode_ = StepMode::Continue;  // guarded by mutex_
    bool paused_ = false;                 // guarded by mutex_
    bool released_ = false;               // guarded by mutex_
    std::optional<PausePoint> pausedAt_;  // guarded by mutex_; for DeliverPause

    // The run's thread only.
    LoopPasses loops_;
    int lastLine_ = 0;
    std::size_t lastStart_ = 0;
};
