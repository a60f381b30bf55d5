// Live mode's badge in the script box's top right corner: that live mode is
// on, its time limit, and how the last live run went ("stopped after 1 s").
// Hidden while live mode is off. The mouse passes through it.
#pragma once

#include <QLabel>

class QAbstractScrollArea;

class LiveIndicator : public QLabel {
    Q_OBJECT

public:
    explicit LiveIndicator(QAbstractScrollArea* box);

    // `limit` is the always-shown part, `outcome` the last run's (or empty).
    void Show(const QString& limit, const QString& outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    QAbstractScrollArea* const box_;
};
