// Puts a big script into the script box a part at a time: the first lines
// at once, so that the box shows them, then the rest appended at the end of
// the same document in slices on the window's thread, each bounded by time,
// so that the window draws, scrolls and answers meanwhile. The appends
// leave the undo history empty and the document unmodified. Whatever would
// read, edit, save, run or keep the script calls Finish() first, which
// appends all that is left at once.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

// When a text goes in slices, and how big they are.
struct LoadSizes {
    qsizetype progressiveFrom = qsizetype{1} << 20;  // characters; smaller texts go in whole
    int firstLines = 2000;                           // put in at once: the first screens and more
    int firstSliceLines = 4096;                      // the slices' size adapts from here to the time
    int sliceMs = 8;                                 // the longest one slice should hold the thread
    int pauseMs = 0;                                 // between slices (tests make the load last)
};

class ScriptLoad : public QObject {
    Q_OBJECT

public:
    explicit ScriptLoad(QPlainTextEdit* box);

    // Replaces the box's text with `text`: whole when it is small, else the
    // first lines now and the rest in slices.
    void Start(const QString& text);
    bool Loading() const { return next_ < rest_.size(); }
    // Appends everything left now; nothing when no load is under way.
    void Finish();
    // The box's text is being replaced whole: what is left is dropped.
    void Cancel();
    // How much of the text is in the box, 0 to 100.
    int Percent() const;
    // The line count the box will have once the load is done.
    int FinalLines() const { return finalLines_; }

    static LoadSizes Sizes();
    // Tests make a small file load in several slices.
    static void SetSizes(const LoadSizes& sizes);

signals:
    // After each slice while the load goes on.
    void Progress(int percent);
    // The load is over: `whole` when all the text is in, false when the
    // text was replaced before.
    void Ended(bool whole);

private:
    void AppendSlice();
    void AppendUpTo(qsizetype end);
    void End(bool whole);

    QPlainTextEdit* const box_;
    QTimer slices_;
    QString rest_;  // the whole text; what is past next_ is not in the box yet
    qsizetype next_ = 0;
    int sliceLines_ = 0;
    int finalLines_ = 0;
};
