#include "script_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBlockSize = 65536;

// Line feeds in `block` that get a carriage return, given the byte before it.
std::size_t BareLineFeeds(const char* block, std::size_t size, char before) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (block[i] == '\n' && (i == 0 ? before : block[i - 1]) != '\r') ++count;
    }
    return count;
}

void AppendConverted(std::string& out, const char* block, std::size_t size, char before) {
    for (std::size_t i = 0; i < size; ++i) {
        if (block[i] == '\n' && (i == 0 ? before : block[i - 1]) != '\r') out.push_back('\r');
        out.push_back(block[i]);
    }
}

// Reads `fd` to its end block by block, handing each block to `take`;
// stops early when `take` returns false. A NUL byte ends the read with an
// error as soon as its block arrives; `offset` counts the bytes before it.
template <typename Take>
ReadOutcome ReadBlocks(int fd, std::string& error, Take take) {
    char block[kBlockSize];
    std::size_t offset = 0;
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return ReadOutcome::Unreadable;
        }
        if (got == 0) return ReadOutcome::Read;
        const auto size = static_cast<std::size_t>(got);
        if (const void* nul = std::memchr(block, '\0', size)) {
            error = "holds a NUL byte at offset " +
                    std::to_string(offset + static_cast<std::size_t>(static_cast<const char*>(nul) - block));
            return ReadOutcome::Unreadable;
        }
        if (!take(block, size)) return ReadOutcome::TooLarge;
        offset += size;
    }
}

// The length a regular file's text will have from where it is read,
// measured without holding it; nothing for any other kind of input.
ReadOutcome MeasureRegularFile(int fd, bool raw, std::size_t& length, bool& measured, std::string& error) {
    struct stat status {};
    measured = false;
    // Standard input may have been read into before the runner started.
    const off_t start = lseek(fd, 0, SEEK_CUR);
    if (start < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return ReadOutcome::Read;
    length = 0;
    char before = '\0';
    ReadOutcome outcome = ReadBlocks(fd, error, [&](const char* block, std::size_t size) {
        length += size + (raw ? 0 : BareLineFeeds(block, size, before));
        before = block[size - 1];
        return true;
    });
    if (outcome != ReadOutcome::Read) return outcome;
    measured = lseek(fd, start, SEEK_SET) == start;
    return ReadOutcome::Read;
}

ReadOutcome ReadDescriptor(int fd, bool raw, InputBudget& budget, std::string& content, std::string& error) {
    std::size_t length = 0;
    bool measured = false;
    ReadOutcome outcome = MeasureRegularFile(fd, raw, length, measured, error);
    if (outcome != ReadOutcome::Read) return outcome;
    if (measured) {
        if (!budget.Fits(length)) return ReadOutcome::TooLarge;
        content.reserve(length);
    }
    char before = '\0';
    outcome = ReadBlocks(fd, error, [&](const char* block, std::size_t size) {
        const std::size_t grown = content.size() + size + (raw ? 0 : BareLineFeeds(block, size, before));
        if (!budget.Fits(grown)) return false;
        // Growing by doubling, but never past what the budget allows.
        if (grown > content.capacity())
            content.reserve(std::max(grown, std::min(2 * content.capacity(), budget.Room())));
        if (raw) {
            content.append(block, size);
        } else {
            AppendConverted(content, block, size, before);
        }
        before = block[size - 1];
        return true;
    });
    if (outcome == ReadOutcome::Read) budget.Take(content.size());
    return outcome;
}

}  // namespace

std::size_t InputBudget::Room() const {
    if (held > limit || limit - held < largest) return 0;
    const std::size_t free = limit - held;
    // A longer input than any before needs its own copy beside it, a
    // shorter one the largest's.
    return free / 2 >= largest ? free / 2 : free - largest;
}

bool InputBudget::Fits(std::size_t bytes) const { return bytes <= Room(); }

void InputBudget::Take(std::size_t bytes) {
    held += bytes;
    largest = std::max(largest, bytes);
}

ReadOutcome ReadScriptFile(const std::string& name, bool raw, InputBudget& budget, std::string& content,
                           std::string& error) {
    content.clear();
    int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return ReadOutcome::Unreadable;
    }
    ReadOutcome outcome;
    try {
        outcome = ReadDescriptor(fd, raw, budget, content, error);
    } catch (const std::bad_alloc&) {
        outcome = ReadOutcome::OutOfMemory;
    }
    if (fd != STDIN_FILENO) close(fd);
    if (outcome != ReadOutcome::Read) std::string().swap(content);
    return outcome;
}

std::size_t LengthWithCarriageReturns(const std::string& text) {
    return text.size() + BareLineFeeds(text.data(), text.size(), '\0');
}

std::string WithCarriageReturns(const std::string& text) {
    std::string converted;
    converted.reserve(LengthWithCarriageReturns(text));
    AppendConverted(converted, text.data(), text.size(), '\0');
    return converted;
}
