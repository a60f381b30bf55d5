// The last run's printed values beside their lines in the script box: at the
// end of each line that printed, its last value greyed (with a count when it
// printed more than once), and on an error's line its message in red. Drawn
// over the box's text area, through which the mouse passes; the notes stay
// with their lines through edits until they are replaced.
#pragma once

#include <QWidget>

#include "profile/inline_notes.h"
#include "profile/run_line_of.h"

class CodeEditor;

class InlineValues : public QWidget {
    Q_OBJECT

public:
    // The longest value shown, in characters.
    static constexpr int kValueLimit = 60;

    InlineValues(CodeEditor* editor, RunLineOf runLineOf);

    void SetNotes(InlineNotes notes);
    const InlineNotes& Notes() const { return notes_; }
    void SetShown(bool shown);
    bool IsShown() const { return shown_; }

    // The note of box line `lineNow` as shown (value, then error), or null.
    const LineNote* NoteAt(int lineNow) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CodeEditor* const editor_;
    const RunLineOf runLineOf_;
    InlineNotes notes_;
    bool shown_ = false;
};
