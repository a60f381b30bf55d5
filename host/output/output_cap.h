// Appends output to the read-only output box and keeps the box bounded: when
// more lines arrive than it may hold, the oldest leave, and the box's first
// line says how many earlier lines are no longer shown.
#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QtGlobal>

class QPlainTextEdit;

class OutputCap {
public:
    static constexpr int kDefaultMaxLines = 1'000'000;
    // A second bound, on characters, so that very long lines cannot fill
    // memory either (two bytes each).
    static constexpr int kDefaultMaxChars = 64 * 1024 * 1024;

    explicit OutputCap(QPlainTextEdit* box) : box_(box) {}

    // At least one line; takes effect with the next append.
    void SetMaxLines(int lines) { maxLines_ = qMax(1, lines); }
    void SetMaxChars(int chars) { maxChars_ = qMax(1, chars); }
    int MaxLines() const { return maxLines_; }

    // Adds `text` at the end. The view follows the end unless the user has
    // scrolled back to read; then it stays on the lines being read.
    // Appended in `format` (the default format when none is given).
    void Append(const QString& text, const QTextCharFormat& format = {});
    void Clear();

    // Lines that have left the box since it was last cleared.
    qint64 HiddenLines() const { return hidden_; }
    // Lines of output in the box, not counting the note.
    int ShownLines() const;

    // "[1 earlier line is no longer shown]" and so on.
    static QString NoteText(qint64 hiddenLines);

private:
    int LinesToDrop() const;
    void DropOldest(int lines);
    // Puts the note in front of the output, or updates the one there.
    void WriteNote(bool noteIsNew);

    QPlainTextEdit* const box_;
    int maxLines_ = kDefaultMaxLines;
    int maxChars_ = kDefaultMaxChars;
    qint64 hidden_ = 0;
};
