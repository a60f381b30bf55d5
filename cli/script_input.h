// Reading the scripts to run, with the line breaks they get, within the
// memory a run may take.
#pragma once

#include <cstddef>
#include <string>

// What the inputs read so far hold, against the memory limit. Every input
// is held until its run, and a run takes the engine's copy of its text
// beside them: the inputs fit while all of them together, with one more
// copy of the largest, stay within the limit.
struct InputBudget {
    std::size_t limit = 0;
    std::size_t held = 0;     // bytes of the inputs read so far
    std::size_t largest = 0;  // the longest of them

    // The longest input that still fits beside those read.
    std::size_t Room() const;
    bool Fits(std::size_t bytes) const;
    // Counts an input of `bytes` as read.
    void Take(std::size_t bytes);
};

enum class ReadOutcome {
    Read,
    Unreadable,   // a read error or a NUL byte: `error` says which
    TooLarge,     // it would not fit in the budget
    OutOfMemory,  // memory ran out while it was read
};

// Reads the whole of `name` ("-" for standard input) into `content`, with
// every line feed not preceded by a carriage return made "\r\n" unless
// `raw`, and takes it into `budget`. A NUL byte is refused as soon as it is
// read, so an endless input of NULs ends at once; so is an input that
// passes the budget. A regular file is measured before it is held, so one
// that does not fit is refused without taking its size in memory.
ReadOutcome ReadScriptFile(const std::string& name, bool raw, InputBudget& budget, std::string& content,
                           std::string& error);

// Line breaks as the dialog's edit box delivers them: every line feed not
// preceded by a carriage return becomes "\r\n".
std::string WithCarriageReturns(const std::string& text);

// The length of `text` after WithCarriageReturns.
std::size_t LengthWithCarriageReturns(const std::string& text);
