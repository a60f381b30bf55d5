/*
 * Keeps the session's engine state swapped out while live mode is on and starts a live run
 * whenever LiveMode says one is due. OnDue starts a run or stops the live one in progress;
 * OnFinished then queues the next step, which either completes turning off or starts the rerun.
 * lastRunWasLive_ separates live runs from the session's own, since both report through the same
 * Finished signal.
 */
#include "live/live_session.h"

#include <utility>

#include "run/run_session.h"

using namespace Qt::StringLiterals;

LiveSession::LiveSession(RunSession& session, std::function<bool()> startRun, QObject* parent)
    : QObject(parent), session_(session), startRun_(std::move(startRun)) {
    connect(&mode_, &LiveMode::RunDue, this, &LiveSession::OnDue);
    connect(&mode_, &LiveMode::LimitPassed, this, [this] {
        if (session_.IsRunning() && lastRunWasLive_) session_.StopThen(AfterStop::None);
    });
    connect(&session_, &RunSession::Finished, this, &LiveSession::OnFinished);
}

LiveSession::~LiveSession() {
    // turningOff_ counts too: by then mode_ is already off, but the session's state is still
    // swapped out.
    if (mode_.IsOn() || turningOff_) {
        sessionState_.Swap();
        fennimarch::SetMemoryLimit(sessionCeiling_);
    }
}

bool LiveSession::TurnOn() {
    if (mode_.IsOn()) return true;
    // While turning off, the session's state is still set aside.
    if (session_.IsRunning() || turningOff_) {
        emit Problem(u"Live mode waits until the run in progress has ended"_s);
        return false;
    }
    // Read before the first live run lowers the ceiling, so that turning off can restore it.
    sessionCeiling_ = fennimarch::MemoryLimit();
    if (!sessionState_.Swap()) {
        emit Problem(u"Live mode is off: the engine could not set the session's variables aside"_s);
        return false;
    }
    outcome_.clear();
    emit Changed(true);
    // SetOn emits RunDue directly, so OnDue and StartNow run inside this call; the state must be
    // set aside by now.
    mode_.SetOn(true);  // the script runs at once
    return true;
}

void LiveSession::TurnOff(std::function<void()> then) {
    if (then) afterOff_.push_back(std::move(then));
    if (turningOff_) return;
    if (!mode_.IsOn()) {
        FinishTurnOff();
        return;
    }
    mode_.SetOn(false);
    rerun_ = false;
    if (session_.IsRunning() && lastRunWasLive_) {
        turningOff_ = true;
        session_.DiscardWaitingOutput();
        session_.StopThen(AfterStop::None);
        return;
    }
    // No live run to wait for. The flag is what makes FinishTurnOff swap the state back rather
    // than only do the callbacks.
    turningOff_ = true;
    FinishTurnOff();
}

void LiveSession::OnDue() {
    if (!mode_.IsOn()) return;
    dueClock_.start();
    if (session_.IsRunning()) {
        // The live run of an older text: it ends first, then the new one starts.
        if (lastRunWasLive_) {
            // One flag is enough: several runs falling due before the old one ends become a single
            // rerun.
            rerun_ = true;
            session_.StopThen(AfterStop::None);
        }
        return;
    }
    StartNow();
}

void LiveSession::StartNow() {
    // A fresh state for this run; the last live run's goes with `older`.
    fennimarch::SwappedState older;
    if (!older.Swap()) {
        emit Problem(u"Live run not started: the engine had no memory for a fresh state"_s);
        return;
    }
    fennimarch::SetMemoryLimit(LiveMode::kMemoryCeiling);
    lastRunWasLive_ = true;
    if (!startRun_()) {
        lastRunWasLive_ = false;
        return;
    }
    mode_.NoteRunStarted();
}

void LiveSession::OnFinished() {
    if (!lastRunWasLive_) return;
    const bool limitReached = mode_.NoteRunEnded();
    outcome_ = limitReached ? DescribeLiveStop(mode_.LimitMs()) : QString();
    emit LiveRunEnded(limitReached);
    // After every slot of this Finished has seen the run that ended.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (turningOff_) {
                FinishTurnOff();
            } else if (std::exchange(rerun_, false) && mode_.IsOn() && !session_.IsRunning()) {
                StartNow();
            }
        },
        Qt::QueuedConnection);
}

void LiveSession::FinishTurnOff() {
    // False when live mode was already off; then there is no state to bring back and only the
    // callbacks are done.
    const bool wasLive = turningOff_;
    turningOff_ = false;
    if (wasLive) {
        if (!sessionState_.Swap()) {
            emit Problem(u"The session's variables could not be brought back"_s);
        }
        sessionState_.Free();
        fennimarch::SetMemoryLimit(sessionCeiling_);
        lastRunWasLive_ = false;
        emit Changed(false);
    }
    // The list is emptied before the first callback, so one that calls TurnOff again does not
    // change the list being walked.
    for (auto& then : std::exchange(afterOff_, {})) then();
}
