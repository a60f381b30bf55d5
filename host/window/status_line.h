// The status line below the boxes: whether a script runs (and for how long)
// or how the last run ended, and where the script box's cursor is. A message
// too long for the line is cut in the middle and shown whole as its tooltip;
// every message is kept in a log for View > Messages.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>

#include "run/run_summary.h"

class QLabel;
class ElidedLabel;

// "Accepted · 2 errors · 3 ms · 7 lines", "Syntax error at line 3 · ...",
// with " · " and `note` after it when there is one.
QString DescribeRunEnd(const RunSummary& summary, const QString& note = {});
// "Running 1.2 s"
QString DescribeRunning(qint64 milliseconds);

struct LoggedMessage {
    QDateTime time;
    QString text;
};

class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    void ShowRunStarted();
    // Ends the running display; the summary's time is measured here when it
    // has none.
    void ShowRunEnded(RunSummary summary, const QString& note = {});
    void ShowMessage(const QString& text);
    // A message that the next one replaces soon (how far a task has come):
    // shown, and left out of the log.
    void ShowProgress(const QString& text);
    void ShowCursor(int line, int column);

    // The whole message, also when the line shows it cut.
    QString Message() const;
    // The message as drawn, and its tooltip (empty when it fits).
    QString ShownMessage() const;
    QString MessageToolTip() const;
    QString CursorText() const;
    qint64 ElapsedMilliseconds() const { return elapsed_.isValid() ? elapsed_.elapsed() : 0; }

    // The messages shown so far, oldest first (the running clock's ticks
    // left out), at most kLogLength of them.
    static constexpr std::size_t kLogLength = 500;
    const std::deque<LoggedMessage>& Log() const { return log_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Logged(const LoggedMessage& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Record(const QString& text);

    ElidedLabel* message_;
    QLabel* cursor_;
    QElapsedTimer elapsed_;
    QTimer ticker_;
    std::deque<LoggedMessage> log_;
};
