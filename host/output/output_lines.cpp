/*
 * Keeps raw output bytes in fixed-size chunks and cuts them into lines by position alone. Append
 * stores the bytes, scans them for breaks and opens lines through StartLine; DropOldest then
 * enforces the limits. Positions only grow, so dropping lines shifts nothing: firstPos_ and
 * chunkBase_ just move up. lines_ holds at least one entry, its starts rise strictly, and the last
 * entry is the open line, which may still be empty. The lookups by position are binary searches
 * that depend on this order.
 */
#include "output/output_lines.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLineEndByte(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// Appended, not `"[" + text`: once inlined, GCC 12 reports a false
// -Wstringop-overflow on that form.
std::string CapNoteText(std::int64_t hiddenLines) {
    return hiddenLines == 1
               ? std::string("[1 earlier line is no longer shown]")
               : std::string("[").append(std::to_string(hiddenLines)).append(" earlier lines are no longer shown]");
}

void OutputLines::Append(std::string_view bytes) {
    const OutputPos base = endPos_;
    StoreBytes(bytes);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin; at != end;) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (*at == '\n') {
                // The flags sit above the position bits, so adding 1 to the entry moves only the
                // start.
                ++lines_.back();  // the empty line after "\r" starts one byte later
                ++at;
                continue;
            }
        }
        const char* const next = std::find_if(at, end, IsLineEndByte);
        if (next == end) {
            break;
        }
        // Example: for "ab\r\ncd" stored at position 0, the "\r" opens a line at 3, and the "\n"
        // then moves that start to 4.
        afterCarriageReturn_ = *next == '\r';
        const OutputPos breakAt = base + static_cast<OutputPos>(next - begin);
        StartLine(breakAt + 1, breakAt);
        at = next + 1;
    }
    DropOldest();
}

void OutputLines::AppendError(std::string_view bytes, ScriptPlace place) {
    if (bytes.empty()) {
        return;
    }
    // A '\n' that completes a "\r\n" belongs to the line before.
    if (afterCarriageReturn_ && bytes.front() == '\n') {
        Append(bytes.substr(0, 1));
        bytes.remove_prefix(1);
        if (bytes.empty()) {
            return;
        }
    }
    // Marked before Append, which may open further lines: the flag belongs to the line where the
    // text starts, and endPos_ is still that start.
    lines_.back() |= kHasError;
    errors_.push_back({endPos_, place});
    Append(bytes);
}

void OutputLines::BeginRun() {
    // A "\n" that begins the new run is then a break of its own, not the second half of the last
    // run's "\r\n".
    afterCarriageReturn_ = false;
    if (endPos_ == firstPos_) {
        return;  // nothing above to separate from
    }
    if ((lines_.back() & kPosMask) != endPos_) {
        StartLine(endPos_, endPos_);
    }
    lines_.back() |= kRunStart;
}

void OutputLines::Clear() {
    chunks_.clear();
    // With no chunks left the base must equal endPos_, so that the next byte lands at offset 0 of
    // a new chunk.
    chunkBase_ = endPos_;
    lines_.assign(1, endPos_);
    errors_.clear();
    firstPos_ = endPos_;
    hidden_ = 0;
    afterCarriageReturn_ = false;
    longest_ = 0;
    longestKnown_ = true;
}

void OutputLines::SetMaxLines(std::int64_t lines) { maxLines_ = std::max<std::int64_t>(1, lines); }

void OutputLines::SetMaxBytes(std::uint64_t bytes) { maxBytes_ = std::max<std::uint64_t>(1, bytes); }

std::int64_t OutputLines::LineCount() const {
    const auto entries = static_cast<std::int64_t>(lines_.size());
    // After a final break the last entry starts at endPos_ and has no byte yet, so it is not
    // counted.
    return (lines_.back() & kPosMask) == endPos_ ? entries - 1 : entries;
}

OutputPos OutputLines::LineStart(std::int64_t line) const { return lines_[static_cast<std::size_t>(line)] & kPosMask; }

OutputPos OutputLines::LineEnd(std::int64_t line) const {
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < lines_.size() ? lines_[next] & kPosMask : endPos_;
}

OutputPos OutputLines::LineContentEnd(std::int64_t line) const {
    const OutputPos start = LineStart(line);
    OutputPos end = LineEnd(line);
    // Reads at most the last two bytes and none from before the line's start, so the cost does not
    // grow with the line.
    const std::string tail = Bytes(std::max(start, end >= 2 ? end - 2 : 0), end);
    if (tail.ends_with('\n')) {
        --end;
        if (tail.ends_with("\r\n") && end > start) {
            --end;
        }
    } else if (tail.ends_with('\r')) {
        --end;
    }
    return end;
}

bool OutputLines::RunStartsAt(std::int64_t line) const {
    return (lines_[static_cast<std::size_t>(line)] & kRunStart) != 0;
}

bool OutputLines::HasError(std::int64_t line) const {
    return (lines_[static_cast<std::size_t>(line)] & kHasError) != 0;
}

std::int64_t OutputLines::LineOf(OutputPos pos) const {
    const auto after = std::partition_point(lines_.begin(), lines_.end(),
                                            [pos](std::uint64_t entry) { return (entry & kPosMask) <= pos; });
    const std::int64_t line = std::max<std::int64_t>(0, (after - lines_.begin()) - 1);
    // A position at the very end, after a final break, goes to the last counted line instead of
    // the empty open one. With nothing held the result is 0.
    return std::min(line, std::max<std::int64_t>(0, LineCount() - 1));
}

std::uint64_t OutputLines::ContentLength(std::int64_t line) const { return LineContentEnd(line) - LineStart(line); }

std::uint64_t OutputLines::LongestLine() const {
    if (!longestKnown_) {
        longest_ = 0;
        longestAt_ = firstPos_;
        // Ended lines only; the last entry is the open line, which is added at the return.
        for (std::int64_t line = 0; line + 1 < static_cast<std::int64_t>(lines_.size()); ++line) {
            const std::uint64_t length = ContentLength(line);
            if (length >= longest_) {
                longest_ = length;
                longestAt_ = LineStart(line);
            }
        }
        longestKnown_ = true;
    }
    // The open line is still growing.
    return std::max(longest_, endPos_ - (lines_.back() & kPosMask));
}

std::string OutputLines::Bytes(OutputPos from, OutputPos to) const {
    from = std::max(from, firstPos_);
    to = std::min(to, endPos_);
    std::string out;
    if (from >= to) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(to - from));
    while (from < to) {
        const auto chunk = static_cast<std::size_t>((from - chunkBase_) / kChunkBytes);
        const auto offset = static_cast<std::size_t>((from - chunkBase_) % kChunkBytes);
        // Example: 10 bytes from offset 65,530 take 6 from this chunk and 4 from the next.
        const std::size_t take = std::min<std::uint64_t>(kChunkBytes - offset, to - from);
        out.append(chunks_[chunk].get() + offset, take);
        from += take;
    }
    return out;
}

// The line's flag is tested first, so that lines without an error need no search. A position left
// of the line's first error still gets that first error, which OutputView::MakePiece uses by
// asking with the line's start.
std::optional<OutputLines::Error> OutputLines::ErrorAt(OutputPos pos) const {
    const std::int64_t line = LineOf(pos);
    if (LineCount() == 0 || !HasError(line)) {
        return std::nullopt;
    }
    const OutputPos start = LineStart(line);
    const OutputPos end = LineEnd(line);
    auto first = std::partition_point(errors_.begin(), errors_.end(), [start](const Error& e) { return e.at < start; });
    if (first == errors_.end() || first->at >= std::max(end, start + 1)) {
        return std::nullopt;
    }
    auto found = first;
    for (auto it = first; it != errors_.end() && it->at < end && it->at <= pos; ++it) {
        found = it;
    }
    return *found;
}

// A chunk is filled to its end before another is added, so Bytes can find any byte's chunk by
// division.
void OutputLines::StoreBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto offset = static_cast<std::size_t>((endPos_ - chunkBase_) % kChunkBytes);
        if (offset == 0 && static_cast<std::uint64_t>(chunks_.size()) * kChunkBytes <= endPos_ - chunkBase_) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
        }
        const std::size_t take = std::min(kChunkBytes - offset, bytes.size());
        std::memcpy(chunks_.back().get() + offset, bytes.data(), take);
        bytes.remove_prefix(take);
        endPos_ += take;
    }
}

void OutputLines::StartLine(OutputPos next, OutputPos contentEnd) {
    const OutputPos start = lines_.back() & kPosMask;
    lines_.push_back(next);
    if (longestKnown_ && contentEnd - start >= longest_) {
        longest_ = contentEnd - start;
        longestAt_ = start;
    }
}

void OutputLines::DropOldest() {
    const std::int64_t lines = LineCount();
    std::int64_t drop = std::max<std::int64_t>(0, lines - maxLines_);
    if (endPos_ - firstPos_ > maxBytes_ && lines > 1) {
        // Whole lines up to the one that holds the excess; the last stays.
        const OutputPos keepFrom = endPos_ - maxBytes_;
        const auto firstKept = std::partition_point(
            lines_.begin(), lines_.end(), [keepFrom](std::uint64_t entry) { return (entry & kPosMask) < keepFrom; });
        // Example: limit 100, end 250, lines starting at 120, 140 and 160. keepFrom is 150, the
        // first start not below it is the third, so two lines go and 90 bytes stay.
        drop = std::max(drop, std::min<std::int64_t>(firstKept - lines_.begin(), lines - 1));
    }
    if (drop > 0) {
        DropLines(drop);
    }
}

void OutputLines::DropLines(std::int64_t lines) {
    lines_.erase(lines_.begin(), lines_.begin() + lines);
    hidden_ += lines;
    firstPos_ = lines_.front() & kPosMask;
    // A chunk goes only when all its bytes lie before firstPos_; the first one kept may still
    // begin with bytes of dropped lines.
    while (chunkBase_ + kChunkBytes <= firstPos_ && !chunks_.empty()) {
        chunks_.pop_front();
        chunkBase_ += kChunkBytes;
    }
    while (!errors_.empty() && errors_.front().at < firstPos_) {
        errors_.pop_front();
    }
    // The search for the new longest line waits until LongestLine is called, so a burst of drops
    // does not rescan each time.
    if (longestAt_ < firstPos_) {
        longestKnown_ = false;
    }
}
