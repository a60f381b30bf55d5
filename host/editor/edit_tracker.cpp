/*
 * Records the edits of a document as a list of position, removed and added counts, and carries a
 * position through that list in either direction. Note appends to the list on the document's
 * change signal, Start empties it, and Map and MapBack walk it oldest first and newest first.
 */
#include "editor/edit_tracker.h"

#include <QTextDocument>

EditTracker::EditTracker(QTextDocument* document) : QObject(document), document_(document) {
    connect(document, &QTextDocument::contentsChange, this, &EditTracker::Note);
    Start();
}

void EditTracker::Start() {
    edits_.clear();
    revision_ = document_->revision();
}

void EditTracker::Note(int position, int removed, int added) {
    // Colouring reports a change of equal size and leaves the revision.
    if (removed == added && document_->revision() == revision_) {
        return;
    }
    // Stored before the empty-change check, so that the next equal-sized report is compared with
    // the current revision.
    revision_ = document_->revision();
    if (removed == 0 && added == 0) {
        return;
    }
    edits_.push_back({position, removed, added});
}

std::optional<int> EditTracker::Map(int then) const {
    int position = then;
    // An edit's position counts in the text as the edits before it left it, so the order matters.
    // After 3 characters are inserted at 10, position 10 maps to 13 and 9 stays 9.
    for (const Edit& edit : edits_) {
        if (position < edit.position) {
            continue;
        }
        if (position < edit.position + edit.removed) {
            return std::nullopt;
        }
        position += edit.added - edit.removed;
    }
    return position;
}

std::optional<int> EditTracker::MapBack(int now) const {
    int position = now;
    // Undoes the newest edit first. With 3 characters inserted at 10, position 13 goes back to 10,
    // while 10 to 12 lie in the new text and give none.
    for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
        if (position < edit->position) {
            continue;
        }
        if (position < edit->position + edit->added) {
            return std::nullopt;
        }
        position -= edit->added - edit->removed;
    }
    return position;
}
