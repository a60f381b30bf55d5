// Collects on the run's thread what each script line printed last and how
// often, cheaply enough to stay on for every run: a loop printing from one
// line costs one comparison and one copy into a reused buffer per print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "profile/inline_notes.h"

class PrintedLines {
public:
    // The most bytes kept of a print, far more than a note shows, so a
    // script printing long texts from many lines cannot fill memory.
    static constexpr std::size_t kKeptBytes = 1024;

    void Add(int line, std::string_view text);
    void Clear();
    // Adds every line's last print and count to `notes`.
    void AddTo(InlineNotes& notes) const;

private:
    struct Last {
        std::string text;
        std::uint64_t count = 0;
    };
    std::unordered_map<int, Last> lines_;
    int lastLine_ = 0;
    Last* last_ = nullptr;
};
