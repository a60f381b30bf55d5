#include "scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine_state.h"
#include "lexical_rules.h"
#include "memory_account.h"
#include "output.h"
#include "text_steps.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

std::int32_t ClassifyIdentifier(std::string_view name, Lexeme& lexeme) {
    std::uint32_t symbol = InternSymbol(name);
    lexeme.hasValue = true;
    lexeme.value.raw = 0;
    lexeme.value.symbol = symbol;
    return SymbolAt(symbol).builtin != nullptr ? INFUNC : ID;
}

}  // namespace

namespace lexical {

// Digits, optionally a point and more digits, as the nearest float (through
// double, as decimal text converts in the standard library).
float NumberLiteralValue(const char* first, const char* last) {
    // Up to nine digits and no point: the integer itself, which a double
    // holds exactly, so its rounding to float is the same.
    if (last - first <= 9) {
        std::uint32_t whole = 0;
        const char* p = first;
        while (p != last && *p != '.') whole = whole * 10 + static_cast<std::uint32_t>(*p++ - '0');
        if (p == last) return static_cast<float>(static_cast<double>(whole));
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Only too many digits can get here: huge when a nonzero digit
        // precedes the point, else a fraction too small for any float.
        for (const char* p = first; p != last && *p != '.'; ++p) {
            if (*p != '0') return __builtin_huge_valf();
        }
        return 0.0f;
    }
    return static_cast<float>(value);
}

}  // namespace lexical

void ScanText(std::string_view text) {
    ScannerState& s = Engine.scanner;
    std::size_t length = text.find('\0');
    if (length == std::string_view::npos) length = text.size();
    // The previous text goes first: its memory is free for the copy, and an
    // error line while there is no text quotes nothing.
    s.chars.reset();
    s.length = s.position = s.tokenStart = s.tokenLength = 0;
    // Text positions are 32-bit. A text too long for them, like a copy that
    // cannot be allocated, ends the run as out of memory.
    if (length > 0xFFFFFFF0u) throw std::bad_alloc();
    char* chars = new char[length + 2];
    // In steps: a stop on the way ends the run at its first token, the text
    // cut where the copy stopped.
    std::size_t copied = 0;
    while (copied < length) {
        const std::size_t step = std::min(kTextStep, length - copied);
        std::memcpy(chars + copied, text.data() + copied, step);
        copied += step;
        if (copied < length && !TextStepGoesOn()) break;
    }
    chars[copied] = '\0';
    chars[copied + 1] = '\0';
    s.chars.reset(chars);
    s.length = static_cast<std::uint32_t>(copied);
    s.position = 0;
    s.tokenStart = 0;
    s.tokenLength = 0;
    // Cached tokens and literals belong to the previous text.
    s.literals.clear();
    // Positions run from 0 to the second end mark.
    const auto size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::bit_ceil(std::uint64_t{length} + 2), TokenCache::kMaxSize));
    if (!s.cache.entries || s.cache.mask != size - 1) {
        s.cache.entries.reset();
        s.cache.mask = 0;
        s.cache.entries = std::make_unique<TokenCache::Entry[]>(size);
        s.cache.mask = size - 1;
    } else {
        for (std::uint32_t i = 0; i < size; ++i) s.cache.entries[i].positionPlusOne = 0;
    }
}

Lexeme ScanAt(std::uint32_t position) {
    const ScannerState& s = Engine.scanner;
    return lexical::MatchToken(s.chars.get(), s.length, position, ClassifyIdentifier,
                               [](std::uint32_t, std::uint32_t) {});
}

const Lexeme& ReadLexeme() {
    ScannerState& s = Engine.scanner;
    TokenCache::Entry& cached = s.cache.entries[s.position & s.cache.mask];
    if (cached.positionPlusOne != s.position + 1) {
        cached.lexeme = ScanAt(s.position);
        cached.positionPlusOne = s.position + 1;
    }
    ApplyLexeme(cached.lexeme);
    return cached.lexeme;
}

void ApplyLexeme(const Lexeme& lexeme) {
    ScannerState& s = Engine.scanner;
    if (lexeme.lines != 0 || lexeme.echoes != 0) {
        Engine.lineCounter += lexeme.lines;
        if (lexeme.echoes != 0) EchoLineFeeds(lexeme.echoes);
    }
    s.tokenStart = lexeme.start;
    s.tokenLength = lexeme.end - lexeme.start;
    s.position = lexeme.end;
    if (lexeme.hasValue) s.tokenValue = lexeme.value;
    if (lexeme.code == END_OF_INPUT) ReportEnd();
}

void PassTextBefore(const Lexeme& lexeme) {
    Engine.lineCounter += lexeme.lines;
    Engine.scanner.position = lexeme.start;
}

std::int32_t NextToken() { return ReadLexeme().code; }

std::int32_t PeekToken() { return ScanAt(Engine.scanner.position).code; }

int SetScanPosition(std::uint32_t position) {
    Engine.scanner.position = position;
    return 1;
}

std::string_view CurrentTokenText() {
    const ScannerState& s = Engine.scanner;
    if (!s.chars) return {};
    return std::string_view(s.chars.get() + s.tokenStart, s.tokenLength);
}

const SemanticValue& TokenValue() { return Engine.scanner.tokenValue; }

std::string_view ScanSpan(std::uint32_t offset, std::uint32_t length) {
    return std::string_view(Engine.scanner.chars.get() + offset, length);
}

Text LiteralText(std::uint32_t offset, std::uint32_t length) {
    auto& literals = Engine.scanner.literals;
    auto found = literals.find(offset);
    if (found != literals.end()) return found->second;
    // Kept for the run, and by every temporary made from it.
    if (!ChargeMemory(Text::HeldBytes(length) + sizeof(Text) + 32)) return Text();
    // A stop during a long copy ends the run, and keeps nothing.
    std::optional<Text> copy = Text::CopyInSteps(ScanSpan(offset, length));
    if (!copy) return Text();
    return literals.emplace(offset, std::move(*copy)).first->second;
}

std::uint32_t ScanPosition() { return Engine.scanner.position; }

void ShowToken(std::uint32_t start, std::uint32_t length, std::int64_t line) {
    Engine.scanner.tokenStart = start;
    Engine.scanner.tokenLength = length;
    Engine.lineCounter = line;
}

void SetTokenValue(const SemanticValue& value) { Engine.scanner.tokenValue = value; }

std::int64_t LineCounter() { return Engine.lineCounter; }

void ResetScanner() {
    ScannerState& scanner = Engine.scanner;
    scanner.chars.reset();
    scanner.length = scanner.position = scanner.tokenStart = scanner.tokenLength = 0;
    scanner.tokenValue = SemanticValue{};
    scanner.literals.clear();
}

}  // namespace fennimarch
