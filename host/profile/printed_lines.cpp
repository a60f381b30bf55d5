/*
 * Keeps a pointer to the latest line's entry, so repeated prints from one line skip the map
 * lookup.
 */
#include "profile/printed_lines.h"

void PrintedLines::Add(int line, std::string_view text) {
    if (last_ == nullptr || line != lastLine_) {
        // Entries of an unordered_map keep their address when it grows, so the pointer holds until
        // Clear.
        last_ = &lines_[line];
        lastLine_ = line;
    }
    last_->text.assign(text.substr(0, kKeptBytes));
    ++last_->count;
}

void PrintedLines::Clear() {
    lines_.clear();
    last_ = nullptr;
    lastLine_ = 0;
}

void PrintedLines::AddTo(InlineNotes& notes) const {
    for (const auto& [line, last] : lines_) notes.AddPrints(line, last.text, last.count);
}
