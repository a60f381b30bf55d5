// Follows a document's edits from a moment on, so that positions of its
// text as it was then (where a run read a token, where an error was) can be
// found in the text as it is now, and back.
#pragma once

#include <QObject>
#include <optional>
#include <vector>

class QTextDocument;

class EditTracker : public QObject {
    Q_OBJECT

public:
    explicit EditTracker(QTextDocument* document);

    // From now on: positions "then" are positions of the text as it is now.
    void Start();

    // The position now of position `then`; none when the text there was
    // deleted (or replaced) since. Text inserted right at a position goes
    // before it.
    std::optional<int> Map(int then) const;
    // The position then of position `now`; none when it lies in text
    // inserted since.
    std::optional<int> MapBack(int now) const;
    bool Edited() const { return !edits_.empty(); }

private:
    struct Edit {
        int position;
        int removed;
        int added;
    };
    void Note(int position, int removed, int added);

    QTextDocument* const document_;
    std::vector<Edit> edits_;
    int revision_ = -1;
};
