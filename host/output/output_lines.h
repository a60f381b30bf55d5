// The output box's text, held as terminal emulators hold theirs: the
// engine's bytes in fixed-size chunks, one 8-byte entry per line (where it
// starts, and whether a run starts there or an error stands in it), and the
// places of the error lines. Nothing is decoded or laid out here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/script_place.h"

// Byte positions count every byte the box was ever given, so they stay
// valid while the oldest lines leave.
using OutputPos = std::uint64_t;

class OutputLines {
public:
    static constexpr std::int64_t kDefaultMaxLines = 1'000'000;
    // Very long lines fill memory long before the line limit does.
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{128} << 20;

    struct Error {
        OutputPos at;  // where the error's text starts
        ScriptPlace place;
    };

    // The engine's bytes; "\r\n", "\n" and a lone "\r" end a line, also when
    // split over two appends.
    void Append(std::string_view bytes);
    // An error's text, remembered with the script place it is about.
    void AppendError(std::string_view bytes, ScriptPlace place);
    // The next run's output starts on a line of its own, under a separator.
    // No byte is added: a line left open ("parse error") just ends here.
    void BeginRun();
    void Clear();

    // At least one line; the oldest lines leave at the next append.
    void SetMaxLines(std::int64_t lines);
    void SetMaxBytes(std::uint64_t bytes);
    std::int64_t MaxLines() const { return maxLines_; }

    // Lines held; a line with no break yet counts once it has a byte.
    std::int64_t LineCount() const;
    // Lines that have left since the last Clear.
    std::int64_t HiddenLines() const { return hidden_; }

    OutputPos FirstPos() const { return firstPos_; }
    OutputPos EndPos() const { return endPos_; }
    // The bytes of line `line` (0 is the oldest held), with and without
    // the line break that ends it.
    OutputPos LineStart(std::int64_t line) const;
    OutputPos LineEnd(std::int64_t line) const;
    OutputPos LineContentEnd(std::int64_t line) const;
    bool RunStartsAt(std::int64_t line) const;
    bool HasError(std::int64_t line) const;
    // The line that holds byte `pos` (clamped to the held lines).
    std::int64_t LineOf(OutputPos pos) const;
    // The longest line's length in bytes, without its break.
    std::uint64_t LongestLine() const;

    // The held bytes in [from, to), clamped, exactly as the engine gave them.
    std::string Bytes(OutputPos from, OutputPos to) const;

    // Errors oldest first; the ones whose line has left are gone.
    const std::deque<Error>& Errors() const { return errors_; }
    // The error whose text starts last at or before `pos` on the line of
    // `pos`, if that line holds one.
    std::optional<Error> ErrorAt(OutputPos pos) const;

private:
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    static constexpr int kFlagShift = 56;
    static constexpr std::uint64_t kPosMask = (std::uint64_t{1} << kFlagShift) - 1;
    enum Flag : std::uint64_t {
        kRunStart = std::uint64_t{1} << kFlagShift,
        kHasError = std::uint64_t{2} << kFlagShift,
    };

    void StoreBytes(std::string_view bytes);
    // The open line ends (its text at `contentEnd`), the next starts at `next`.
    void StartLine(OutputPos next, OutputPos contentEnd);
    std::uint64_t ContentLength(std::int64_t line) const;
    void DropOldest();
    void DropLines(std::int64_t lines);

    // chunks_[i] holds the bytes from chunkBase_ + i * kChunkBytes on.
    std::deque<std::unique_ptr<char[]>> chunks_;
    OutputPos chunkBase_ = 0;
    // One entry per line: its start position and its flags above kFlagShift.
    std::deque<std::uint64_t> lines_{0};
    std::deque<Error> errors_;
    OutputPos firstPos_ = 0;
    OutputPos endPos_ = 0;
    std::int64_t hidden_ = 0;
    std::int64_t maxLines_ = kDefaultMaxLines;
    std::uint64_t maxBytes_ = kDefaultMaxBytes;
    bool afterCarriageReturn_ = false;  // a '\n' next is part of the same break
    // The longest ended line, and where it starts (the newest of equal
    // ones, so that it leaves last); found again once it has left.
    mutable std::uint64_t longest_ = 0;
    mutable OutputPos longestAt_ = 0;
    mutable bool longestKnown_ = true;
};

// "[1 earlier line is no longer shown]" and so on.
std::string CapNoteText(std::int64_t hiddenLines);
