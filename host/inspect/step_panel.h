// The small panel that tells where a paused run is: the token being read,
// the rule just reduced, the execution state and the enclosing loop's pass.
#pragma once

#include <QFrame>

#include "run/pause_controller.h"

class QLabel;

class StepPanel : public QFrame {
    Q_OBJECT

public:
    explicit StepPanel(QWidget* parent = nullptr);

    void ShowPoint(const PausePoint& point, const QString& tokenText);
    void Clear();

    // The panel's lines as plain text, for the status line and tests.
    QString Summary() const { return summary_; }

    static QString StateName(fennimarch::ExecutionState state);

private:
    QLabel* text_;
    QString summary_;
};
