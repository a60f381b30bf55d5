#include "editor/script_load.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

LoadSizes& CurrentSizes() {
    static LoadSizes sizes;
    return sizes;
}

// The position of the line break that ends the `lines`-th line from
// `from` on (a break at `from` itself ends nothing), or the text's end.
qsizetype EndOfLines(const QString& text, qsizetype from, int lines) {
    qsizetype at = from;
    for (int line = 0; line < lines; ++line) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0) return text.size();
    }
    return at;
}

constexpr int kLeastSliceLines = 64;
constexpr int kMostSliceLines = 1 << 18;

}  // namespace

LoadSizes ScriptLoad::Sizes() { return CurrentSizes(); }

void ScriptLoad::SetSizes(const LoadSizes& sizes) { CurrentSizes() = sizes; }

ScriptLoad::ScriptLoad(QPlainTextEdit* box) : QObject(box), box_(box) {
    connect(&slices_, &QTimer::timeout, this, &ScriptLoad::AppendSlice);
}

void ScriptLoad::Start(const QString& text) {
    Cancel();
    const LoadSizes sizes = Sizes();
    if (text.size() < sizes.progressiveFrom) {
        box_->setPlainText(text);
        return;
    }
    // Cut at a line break, which starts what is appended: a line is never
    // split, nor a pair of surrogates or a "\r\n".
    const qsizetype head = EndOfLines(text, -1, sizes.firstLines);
    if (head >= text.size()) {
        box_->setPlainText(text);
        return;
    }
    finalLines_ = static_cast<int>(text.count(u'\n')) + 1;
    box_->setPlainText(text.left(head));
    rest_ = text;
    next_ = head;
    sliceLines_ = std::max(kLeastSliceLines, sizes.firstSliceLines);
    slices_.start(sizes.pauseMs);
    emit Progress(Percent());
}

int ScriptLoad::Percent() const { return rest_.isEmpty() ? 100 : static_cast<int>(next_ * 100 / rest_.size()); }

void ScriptLoad::AppendSlice() {
    QElapsedTimer clock;
    clock.start();
    AppendUpTo(EndOfLines(rest_, next_, sliceLines_));
    // The next slice is sized to take about the time allowed, by this one's pace.
    const double ms = std::max(0.05, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    const double lines = sliceLines_ * Sizes().sliceMs / ms;
    sliceLines_ = static_cast<int>(std::clamp(lines, double{kLeastSliceLines}, double{kMostSliceLines}));
    if (Loading()) {
        emit Progress(Percent());
    } else {
        End(true);
    }
}

void ScriptLoad::AppendUpTo(qsizetype end) {
    QTextDocument* document = box_->document();
    const bool modified = document->isModified();
    QTextCursor atEnd(document);
    atEnd.movePosition(QTextCursor::End);
    // The box's cursor put at the end of what is in stays there: the
    // appended lines go after it, not before.
    const QTextCursor user = box_->textCursor();
    const int partEnd = atEnd.position();
    const bool userAtEnd = user.position() == partEnd || user.anchor() == partEnd;
    atEnd.insertText(rest_.sliced(next_, end - next_));
    next_ = end;
    if (userAtEnd) {
        QTextCursor kept(document);
        kept.setPosition(std::min(user.anchor(), partEnd));
        kept.setPosition(std::min(user.position(), partEnd), QTextCursor::KeepAnchor);
        // Where the box is scrolled to stays too: setting the cursor shows it.
        const int down = box_->verticalScrollBar()->value();
        const int across = box_->horizontalScrollBar()->value();
        box_->setTextCursor(kept);
        box_->verticalScrollBar()->setValue(down);
        box_->horizontalScrollBar()->setValue(across);
    }
    // The appends are not edits anyone made: Ctrl+Z must never take them
    // back. The history was empty, since every edit finishes the load
    // first. (Turned off, the history would have colouring mark the
    // document modified.)
    document->clearUndoRedoStacks();
    if (!modified) document->setModified(false);
}

void ScriptLoad::Finish() {
    if (!Loading()) return;
    AppendUpTo(rest_.size());
    End(true);
}

void ScriptLoad::Cancel() {
    if (!Loading()) return;
    End(false);
}

void ScriptLoad::End(bool whole) {
    slices_.stop();
    rest_.clear();
    next_ = 0;
    finalLines_ = 0;
    emit Ended(whole);
}
