// Scanner: cuts the current run's copy of the script into tokens, and can be
// moved back to an earlier text position (how a while loop repeats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "text.h"
#include "token.h"

namespace fennimarch {

// One token found at a text position, with what was skipped before it.
struct Lexeme {
    std::int32_t code = END_OF_INPUT;
    std::uint32_t start = 0;  // first byte of the token
    std::uint32_t end = 0;    // one past its last byte
    std::int32_t lines = 0;   // line ends counted in the skipped text
    std::int32_t echoes = 0;  // stray line feeds in the skipped text
    bool hasValue = false;
    SemanticValue value{};
};

// Tokens already found, by text position, so that the text of a loop is
// not cut into tokens again on every pass. Direct-mapped: a position that
// collides is simply scanned again. A text shorter than the largest cache
// gets one entry per position, so a short script neither collides nor pays
// for clearing and touching the full size.
struct TokenCache {
    static constexpr std::uint32_t kMaxSize = 1u << 14;
    struct Entry {
        std::uint32_t positionPlusOne = 0;  // 0: empty
        Lexeme lexeme;
    };
    std::unique_ptr<Entry[]> entries;
    std::uint32_t mask = 0;  // the number of entries, less one
};

struct ScannerState {
    std::unique_ptr<char[]> chars;  // the text, then two NUL end marks
    std::uint32_t length = 0;
    std::uint32_t position = 0;    // next byte not yet matched
    std::uint32_t tokenStart = 0;  // TokenText: the last match
    std::uint32_t tokenLength = 0;
    SemanticValue tokenValue{};  // TokenValue
    TokenCache cache;
    // The text of each string literal of the current text, by its offset,
    // made once: every evaluation of the literal shares it.
    std::unordered_map<std::uint32_t, Text> literals;
};

// Forgets the text and everything scanned from it.
void ResetScanner();

// Installs a copy of `text` as the current buffer and starts at its first
// byte. Throws std::bad_alloc when the copy cannot be made (the run then
// ends as out of memory).
void ScanText(std::string_view text);

// Returns the next token's code (0 at the end, after appending the end
// marker), sets TokenText, and TokenValue for tokens that carry a value.
std::int32_t NextToken();
// The same, returning the whole token found.
const Lexeme& ReadLexeme();
// Makes `lexeme`, found at the scan position, the token just read: the
// line counter, the echo, TokenText, TokenValue and the end marker.
void ApplyLexeme(const Lexeme& lexeme);
// Moves the scan position over the text before `lexeme`, found at the scan
// position and echoing nothing, counting its line ends: the token is then
// found at the scan position with nothing before it.
void PassTextBefore(const Lexeme& lexeme);

// The code of the token NextToken would return, with no effect at all.
std::int32_t PeekToken();

// Makes scanning continue at `position`; TokenText is kept. Returns 1.
int SetScanPosition(std::uint32_t position);
std::uint32_t ScanPosition();

// For a replayed pass, which does not scan: makes the scanner show the token
// at `start` as the one read last, on line `line`.
void ShowToken(std::uint32_t start, std::uint32_t length, std::int64_t line);
void SetTokenValue(const SemanticValue& value);
std::int64_t LineCounter();

std::string_view CurrentTokenText();
// The text of the string literal whose bytes lie at [offset, offset +
// length) of the current text, charged to the memory account when first
// made; an empty text when the ceiling refuses it (the run is then ending).
Text LiteralText(std::uint32_t offset, std::uint32_t length);
const SemanticValue& TokenValue();
std::string_view ScanSpan(std::uint32_t offset, std::uint32_t length);

// Finds the token at `position` of the current buffer without side effects.
Lexeme ScanAt(std::uint32_t position);

}  // namespace fennimarch
