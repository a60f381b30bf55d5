// Live mode's timing: once it is on, each edit makes a run due after a
// short pause (a later edit starts the pause again), and a live run that
// outlasts its time limit is to be stopped. It runs nothing itself.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstddef>

class LiveMode : public QObject {
    Q_OBJECT

public:
    static constexpr int kPauseMs = 300;
    static constexpr int kLimitMs = 1000;
    // The memory ceiling of a live run, well below a session run's, yet
    // above what an endless loop takes in the time limit (its temporaries
    // stay: about 80 MB a second), so that it ends by the time limit.
    static constexpr std::size_t kMemoryCeiling = std::size_t{256} << 20;

    explicit LiveMode(QObject* parent = nullptr);

    bool IsOn() const { return on_; }
    // Turning it on makes a run due at once; turning it off drops a due run.
    void SetOn(bool on);

    // The script was edited: a run is due once the pause has passed.
    void NoteEdit();
    bool RunPending() const { return pause_.isActive(); }

    // A live run began: the time limit counts from now.
    void NoteRunStarted();
    // The live run ended; whether it had reached its limit.
    bool NoteRunEnded();
    bool LimitReached() const { return limitReached_; }
    qint64 RunMilliseconds() const { return runClock_.isValid() ? runClock_.elapsed() : 0; }

    // For tests: shorter pause and limit.
    void SetTimes(int pauseMs, int limitMs);
    int LimitMs() const { return limit_.interval(); }

signals:
    void Changed(bool on);
    // The pause after the last edit has passed (or live mode came on).
    void RunDue();
    // The live run in progress has run for the whole limit.
    void LimitPassed();

private:
    bool on_ = false;
    bool limitReached_ = false;
    QTimer pause_;
    QTimer limit_;
    QElapsedTimer runClock_;
};

// "Live · 1 s limit" and how the last live run went, for the indicator.
QString DescribeLiveLimit(int limitMs);
// "stopped after 1 s"
QString DescribeLiveStop(int limitMs);
