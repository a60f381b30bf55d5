// One script run at a time, from Start to its finished summary: the runner
// on its worker thread, the pause controller, the bytes the run was given
// and what the run printed. A run is ended one way only, StopThen, which
// also says what is to happen once it has ended.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "profile/inline_notes.h"
#include "profile/line_profile.h"
#include "run/pause_controller.h"
#include "run/run_summary.h"
#include "run/script_place.h"
#include "run/script_runner.h"

// What follows the end of a run that is being stopped. A later request
// outranks an earlier one of lower rank: closing the window beats restarting
// the engine, which beats nothing.
enum class AfterStop { None, Restart, Close };

// An error line's script place, and whether it is the run's first.
struct RunError {
    ScriptPlace place;     // of its token: in the box now, else in the run's copy
    bool deleted = false;  // the token's text was deleted since the run began
    bool first = false;
};

// Where byte `offset` of the run's script is in the script box now, which
// may have been edited since the run began; none when that text is gone.
using PlaceNowFunction = std::function<std::optional<ScriptPlace>(std::size_t offset)>;

class RunSession : public QObject {
    Q_OBJECT

public:
    explicit RunSession(QObject* parent = nullptr);
    // Releases a paused run, then the runner stops the run and waits for it.
    ~RunSession() override;

    bool IsRunning() const { return runner_.IsRunning(); }
    bool IsPaused() const { return pause_.IsPaused(); }

    // Starts running `scriptText` (the script box's text), unless a run is
    // in progress. An observed run (slower: it has a step observer) pauses
    // at `breakpoints` and as `mode` says; an unobserved one never pauses.
    // A profiled run counts the statements of each line and samples where
    // its time goes (see Profile).
    bool Start(const QString& scriptText, StepMode mode, bool observed, const std::set<int>& breakpoints = {},
               bool profiled = false);

    // How error places are found in the box as it is now; without one they
    // are places in the run's copy.
    void SetPlaceNow(PlaceNowFunction placeNow) { placeNow_ = std::move(placeNow); }

    // Breakpoints of the observed run in progress (and of the next one).
    void SetBreakpoints(const std::set<int>& lines);
    // Lets a paused run go on in `mode`; a running observed run pauses at
    // the next step `mode` names.
    void Resume(StepMode mode);

    // Ends the run in progress, a paused one included, and once it has ended
    // (at once when none is in progress) does `then`: Close emits CloseDue,
    // Restart resets the engine and emits EngineRestarted.
    void StopThen(AfterStop then);

    // Drops output that is on its way but not delivered yet.
    void DiscardWaitingOutput() { runner_.DiscardWaitingOutput(); }

    // Of the last finished run: what each of its lines printed last (and
    // how often) and the message of its last error there, by the run's lines.
    const InlineNotes& Notes() const { return notes_; }
    // Of the last finished run, when it was profiled: its rows (empty
    // otherwise), and its time as the engine took it.
    bool WasProfiled() const { return profiled_; }
    const LineProfile& Profile() const { return profile_; }
    double ProfiledMilliseconds() const { return profiledMs_; }
    // How long the engine took for the last finished run, as timed around it.
    double RunMilliseconds() const { return runner_.LastRunMilliseconds(); }
    // How long the engine took for the last plain (neither observed nor
    // profiled) run of the same script as the last run; 0 when there was none.
    double PlainMilliseconds() const;

    // The bytes the last run was given, as the engine reads them.
    std::string_view Script() const { return script_; }
    // The `length` bytes at byte `start` of the run's script as text, cut
    // to at most `limit` bytes with a "…", line breaks shown as spaces.
    QString ScriptExcerpt(std::size_t start, std::size_t length, int limit) const;

signals:
    // The engine's output bytes, in order, errors apart; valid during the call.
    void OutputArrived(std::string_view bytes);
    // One error line, in order with the output, and where its token is.
    void ErrorArrived(std::string_view bytes, const RunError& error);
    // The run has paused at `point` (a pause already released is not told).
    void Paused(const PausePoint& point);
    // The run has ended and all its output has arrived. Its summary has no
    // time: the session does not measure it.
    void Finished(const RunSummary& summary);
    // A stop asked for Close, and the run has ended (or there was none).
    void CloseDue();
    // A stop asked for Restart and the engine was reset: `ok` unless the
    // engine refused.
    void EngineRestarted(bool ok);

private:
    void OnOutput(std::string_view bytes);
    void OnError(std::string_view bytes, fennimarch::ErrorPosition position);
    void OnPaused(const PausePoint& point);
    void OnRunnerFinished();
    void DoAfterStop(AfterStop then);
    void TakeProfile();

    // Before the runner: a paused run waits in the controller until the
    // runner has stopped it, so the controller is destroyed after the runner.
    PauseController pause_;
    ScriptRunner runner_;
    PlaceNowFunction placeNow_;
    std::string script_;
    qint64 lines_ = 0;
    int errors_ = 0;
    int lastErrorLine_ = 0;
    AfterStop afterStop_ = AfterStop::None;
    bool observed_ = false;
    bool profiled_ = false;
    InlineNotes notes_;
    LineProfile profile_;
    double profiledMs_ = 0.0;
    // The last plain run: which script (by hash and size) and its time.
    std::size_t plainHash_ = 0;
    std::size_t plainSize_ = 0;
    double plainMs_ = 0.0;
};
