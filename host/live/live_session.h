// Live mode over the run session: while it is on, the session's engine
// state is swapped out, and each edit (after the pause) runs the script on
// a fresh state with a short time limit and a small memory ceiling; an edit
// during a live run stops it and runs again. Turning it off ends the live
// run and brings the session's state and memory ceiling back.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <cstddef>
#include <functional>
#include <vector>

#include "fennimarch.hpp"
#include "live/live_mode.h"

class RunSession;

class LiveSession : public QObject {
    Q_OBJECT

public:
    // `startRun` starts a run of the script box's text through `session`;
    // false when it did not start.
    LiveSession(RunSession& session, std::function<bool()> startRun, QObject* parent = nullptr);
    // Brings the session's state back; by then no run is in progress.
    ~LiveSession() override;

    bool IsOn() const { return mode_.IsOn(); }
    // Refused while a run of the session's is in progress: false.
    bool TurnOn();
    // Once the live run in progress has ended (its output no longer shown)
    // and the session's state is back, does `then`; at once when off.
    void TurnOff(std::function<void()> then = {});
    // True while turning off: output still arriving is the ended live run's.
    bool DropsOutput() const { return turningOff_; }

    void NoteEdit() { mode_.NoteEdit(); }
    // The run in progress, or the one that ended last, was a live run.
    bool LastRunWasLive() const { return lastRunWasLive_; }
    // How the last live run ended beyond its outcome: "stopped after 1 s".
    QString Outcome() const { return outcome_; }
    LiveMode& Mode() { return mode_; }
    // Since the pause after the last edit ended (for the benchmark).
    qint64 NanosecondsSinceDue() const { return dueClock_.isValid() ? dueClock_.nsecsElapsed() : 0; }

signals:
    void Changed(bool on);
    // A live run has ended and all its output has arrived.
    void LiveRunEnded(bool limitReached);
    // Something went wrong that the user should know of.
    void Problem(const QString& message);

private:
    void OnDue();
    void OnFinished();
    void StartNow();
    void FinishTurnOff();

    RunSession& session_;
    const std::function<bool()> startRun_;
    LiveMode mode_;
    fennimarch::SwappedState sessionState_;
    std::size_t sessionCeiling_ = 0;
    bool lastRunWasLive_ = false;
    bool rerun_ = false;
    bool turningOff_ = false;
    std::vector<std::function<void()>> afterOff_;
    QString outcome_;
    QElapsedTimer dueClock_;
};
