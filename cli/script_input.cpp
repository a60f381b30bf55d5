/*
 * Loads a whole script into memory and can rewrite its line breaks. Files and standard input share
 * one reader, which gives up at a read error, a NUL byte or a block that would pass the budget;
 * blocks read before the failure stay in the content.
 */
#include "script_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads the descriptor to its end block by block, checking each block as
// it arrives.
bool ReadDescriptor(int fd, std::size_t budget, std::string& content, std::string& error) {
    char block[65536];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
        if (const void* nul = std::memchr(block, '\0', static_cast<std::size_t>(got))) {
            std::size_t offset = content.size() + static_cast<std::size_t>(static_cast<const char*>(nul) - block);
            error = "holds a NUL byte at offset " + std::to_string(offset);
            return false;
        }
        // The content never exceeds the budget, so the subtraction cannot wrap: with a budget of
        // 100 and 60 bytes held, a block of 41 is refused.
        if (static_cast<std::size_t>(got) > budget - content.size()) {
            error = "longer than the memory limit of " + std::to_string(budget) +
                    " bytes (see --memory-limit)";
            return false;
        }
        content.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace

bool ReadScriptFile(const std::string& name, std::size_t budget, std::string& content, std::string& error) {
    content.clear();
    if (name == "-") return ReadDescriptor(STDIN_FILENO, budget, content, error);
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool read = ReadDescriptor(fd, budget, content, error);
    close(fd);
    return read;
}

std::string WithCarriageReturns(const std::string& text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the source text, not the result: "a\nb" becomes "a\r\nb", while "a\r\nb"
        // stays as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted.push_back('\r');
        converted.push_back(text[i]);
    }
    return converted;
}
