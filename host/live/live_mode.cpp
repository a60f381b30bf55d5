/*
 * Two single-shot timers and a flag turn what the caller reports into signals. An edit restarts
 * the pause timer, whose timeout emits RunDue; a run's start clears the flag and arms the limit
 * timer, whose timeout sets the flag and emits LimitPassed. The run's end stops that timer and
 * returns the flag.
 */
#include "live/live_mode.h"

using namespace Qt::StringLiterals;

LiveMode::LiveMode(QObject* parent) : QObject(parent) {
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    limit_.setSingleShot(true);
    limit_.setInterval(kLimitMs);
    // A coarse timer may fire 5% early; the limit shown is the limit kept.
    limit_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, [this] {
        if (on_) emit RunDue();
    });
    connect(&limit_, &QTimer::timeout, this, [this] {
        limitReached_ = true;
        emit LimitPassed();
    });
}

void LiveMode::SetOn(bool on) {
    if (on == on_) return;
    on_ = on;
    pause_.stop();
    if (!on_) limit_.stop();
    emit Changed(on_);
    if (on_) emit RunDue();
}

void LiveMode::NoteEdit() {
    if (on_) pause_.start();
}

void LiveMode::NoteRunStarted() {
    limitReached_ = false;
    runClock_.start();
    limit_.start();
}

bool LiveMode::NoteRunEnded() {
    limit_.stop();
    return limitReached_;
}

void LiveMode::SetTimes(int pauseMs, int limitMs) {
    pause_.setInterval(pauseMs);
    limit_.setInterval(limitMs);
}

QString DescribeLiveLimit(int limitMs) {
    // Whole seconds are shown as such: 1000 gives "1 s", while 1500 stays "1500 ms" because
    // dividing would drop the half second.
    return limitMs % 1000 == 0 ? u"Live \u00b7 %1 s limit"_s.arg(limitMs / 1000)
                               : u"Live \u00b7 %1 ms limit"_s.arg(limitMs);
}

QString DescribeLiveStop(int limitMs) {
    return limitMs % 1000 == 0 ? u"stopped after %1 s"_s.arg(limitMs / 1000) : u"stopped after %1 ms"_s.arg(limitMs);
}
