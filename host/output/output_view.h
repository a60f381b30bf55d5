// The output box: the engine's texts exactly as they came, error lines in
// the error colour, and a thin line between the output of two runs that is
// drawn, not part of the text.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <optional>

#include "run/script_place.h"

class OutputView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit OutputView(QWidget* parent = nullptr);

    // Marks where the next run's output begins.
    void BeginRun();
    // Notes that an error line about `place` starts at the end of the text;
    // it is then appended in ErrorFormat().
    void MarkErrorAtEnd(ScriptPlace place);
    QTextCharFormat ErrorFormat() const;

    // The error whose line holds document position `position`, if any.
    std::optional<ScriptPlace> ErrorAt(int position) const;
    // Selects the next (or previous) error line after the cursor (after a
    // run has begun: the run's first error line, or the one before its
    // start), wrapping around, and returns its place; nothing when there is
    // no error line.
    std::optional<ScriptPlace> SelectNextError(bool forward = true);

    // Run starts that are still in the box, as document positions.
    QList<int> RunStarts() const;

signals:
    // The user double-clicked an error line.
    void ErrorActivated(ScriptPlace place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QTextCursor> runStarts_;
    QTextCursor runStartForSearch_;
    bool searchFromRunStart_ = false;
};
