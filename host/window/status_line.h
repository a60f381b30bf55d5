// The status line below the boxes: whether a script runs (and for how long)
// or how the last run ended, and where the script box's cursor is.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "fennimarch.hpp"

class QLabel;

struct RunSummary {
    fennimarch::RunResult result = fennimarch::RunResult::Accepted;
    int syntaxErrorLine = 0;  // the script line of a syntax error, when known
    qint64 milliseconds = 0;
    qint64 lines = 0;         // output lines the run printed
};

// "Accepted", "Syntax error at line 3", ... with the run's time and lines.
QString DescribeRunEnd(const RunSummary& summary);
// "Running 1.2 s"
QString DescribeRunning(qint64 milliseconds);

class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    void ShowRunStarted();
    // Ends the running display; the summary's time is measured here when it
    // has none.
    void ShowRunEnded(RunSummary summary);
    void ShowMessage(const QString& text);
    void ShowCursor(int line, int column);

    QString Message() const;
    QString CursorText() const;
    qint64 ElapsedMilliseconds() const { return elapsed_.isValid() ? elapsed_.elapsed() : 0; }

private:
    QLabel* message_;
    QLabel* cursor_;
    QElapsedTimer elapsed_;
    QTimer ticker_;
};
