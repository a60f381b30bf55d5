// What a run printed, line by line: for each script line the last value its
// prints gave and how many there were, and the message of its last error.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

struct LineNote {
    QString value;             // the last printed value, as shown
    std::uint64_t prints = 0;  // how many times the line printed
    QString error;             // the message of its last error, or empty
};

class InlineNotes {
public:
    // A line `print` wrote ("<NUM>3\r\n", "<STR>hi\r\n"), from script line `line`.
    void AddPrint(int line, std::string_view bytes) { AddPrints(line, bytes, 1); }
    // `count` prints from `line`, the last of which wrote `bytes`.
    void AddPrints(int line, std::string_view bytes, std::uint64_t count);
    // An error line the engine wrote about a token of `tokenLength` bytes on
    // script line `line`.
    void AddError(int line, std::string_view bytes, std::size_t tokenLength);
    void Clear() { notes_.clear(); }

    bool Empty() const { return notes_.empty(); }
    const LineNote* At(int line) const;
    const std::map<int, LineNote>& All() const { return notes_; }

private:
    std::map<int, LineNote> notes_;
};

// The value of a printed line as the box shows it: a number as printed,
// a text in quotes; anything else as it came, line break dropped.
QString PrintedValue(std::string_view bytes);
// The message of an error line, without its line number and quoted token.
QString ErrorMessage(std::string_view bytes, std::size_t tokenLength);
// "3", "3  ×5", with the value cut to `limit` characters with a "…".
QString NoteText(const LineNote& note, int limit);
