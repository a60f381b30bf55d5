#include "scanner.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine_state.h"
#include "output.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

enum CharClass : std::uint8_t {
    kOther,       // a byte that starts no token but an error token
    kLetter,      // A-Z a-z _
    kDigit,
    kBlank,       // space, tab
    kSingle,      // ; { } , ( ) + * > <  : always one-character tokens
    kLead,        // - = ! & | / " \r \n : need a look at what follows
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLetter;
    classes['_'] = kLetter;
    for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
    classes[' '] = kBlank;
    classes['\t'] = kBlank;
    for (char c : {';', '{', '}', ',', '(', ')', '+', '*', '>', '<'}) classes[static_cast<unsigned char>(c)] = kSingle;
    for (char c : {'-', '=', '!', '&', '|', '/', '"', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = kLead;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool IsIdentifierByte(unsigned char c) { return kClasses[c] == kLetter || kClasses[c] == kDigit; }

// The keywords, told apart by length and first letter before comparing.
std::int32_t KeywordCode(std::string_view name) {
    switch (name.size()) {
        case 2: return name == "if" ? IF : 0;
        case 4: return name == "else" ? ELSE : 0;
        case 5: return name == "break" ? BREAK : name == "while" ? WHILE : 0;
        case 8: return name == "continue" ? CONTINUE : 0;
        default: return 0;
    }
}

std::int32_t ClassifyIdentifier(std::string_view name, std::uint32_t& symbol) {
    if (std::int32_t keyword = KeywordCode(name); keyword != 0) return keyword;
    symbol = InternSymbol(name);
    return SymbolAt(symbol).builtin != nullptr ? INFUNC : ID;
}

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

[[noreturn]] void Fatal(const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message);
    std::exit(2);
}

}  // namespace

void ScanText(std::string_view text) {
    ScannerState& s = Engine.scanner;
    std::size_t length = text.find('\0');
    if (length == std::string_view::npos) length = text.size();
    if (length > 0xFFFFFFF0u) Fatal("out of dynamic memory in yy_scan_bytes()");
    char* chars = new (std::nothrow) char[length + 2];
    if (chars == nullptr) Fatal("out of dynamic memory in yy_scan_bytes()");
    std::memcpy(chars, text.data(), length);
    chars[length] = '\0';
    chars[length + 1] = '\0';
    s.chars.reset(chars);
    s.length = static_cast<std::uint32_t>(length);
    s.position = 0;
    s.tokenStart = 0;
    s.tokenLength = 0;
    // Cached tokens belong to the previous text.
    if (!s.cache.entries) {
        s.cache.entries = std::make_unique<TokenCache::Entry[]>(TokenCache::kSize);
    } else {
        for (std::uint32_t i = 0; i < TokenCache::kSize; ++i) s.cache.entries[i].positionPlusOne = 0;
    }
}

Lexeme ScanAt(std::uint32_t position) {
    const ScannerState& s = Engine.scanner;
    const char* text = s.chars.get();
    const std::uint32_t length = s.length;
    Lexeme lexeme;
    std::uint32_t p = position;
    for (;;) {
        if (p >= length) {
            lexeme.code = END_OF_INPUT;
            lexeme.start = lexeme.end = length;
            return lexeme;
        }
        const unsigned char c = static_cast<unsigned char>(text[p]);
        const std::uint32_t start = p;
        auto token = [&](std::int32_t code, std::uint32_t end) {
            lexeme.code = code;
            lexeme.start = start;
            lexeme.end = end;
            return lexeme;
        };
        auto next = [&](std::uint32_t offset) -> unsigned char {
            return p + offset < length ? static_cast<unsigned char>(text[p + offset]) : 0;
        };
        switch (kClasses[c]) {
            case kBlank:
                while (p < length && kClasses[static_cast<unsigned char>(text[p])] == kBlank) ++p;
                continue;
            case kSingle:
                return token(c, p + 1);
            case kLetter: {
                std::uint32_t end = p + 1;
                while (end < length && IsIdentifierByte(static_cast<unsigned char>(text[end]))) ++end;
                std::uint32_t symbol = 0;
                std::int32_t code = ClassifyIdentifier(std::string_view(text + p, end - p), symbol);
                if (code == ID || code == INFUNC) {
                    lexeme.hasValue = true;
                    lexeme.value.raw = 0;
                    lexeme.value.symbol = symbol;
                } else if (code == WHILE) {
                    lexeme.hasValue = true;
                    lexeme.value.raw = 0;
                    lexeme.value.position = start;
                }
                return token(code, end);
            }
            case kDigit: {
                std::uint32_t end = p + 1;
                while (end < length && kClasses[static_cast<unsigned char>(text[end])] == kDigit) ++end;
                if (end + 1 < length && text[end] == '.' &&
                    kClasses[static_cast<unsigned char>(text[end + 1])] == kDigit) {
                    end += 2;
                    while (end < length && kClasses[static_cast<unsigned char>(text[end])] == kDigit) ++end;
                }
                lexeme.hasValue = true;
                lexeme.value.raw = 0;
                lexeme.value.number = NumberLiteralValue(text + p, text + end);
                return token(NUMBER, end);
            }
            case kLead:
                switch (c) {
                    case '-': return next(1) == '-' ? token(SELFMINUS, p + 2) : token('-', p + 1);
                    case '=': return next(1) == '=' ? token(EQUAL, p + 2) : token('=', p + 1);
                    case '!': return next(1) == '=' ? token(NOTEQUAL, p + 2) : token(LogicalNOT, p + 1);
                    case '&': return next(1) == '&' ? token(LogicalAND, p + 2) : token(ERROR_TOKEN, p + 1);
                    case '|': return next(1) == '|' ? token(LogicalOR, p + 2) : token(ERROR_TOKEN, p + 1);
                    case '/':
                        if (next(1) != '/') return token('/', p + 1);
                        // A comment runs to its line feed or to the end of the
                        // text, and counts one line either way.
                        p += 2;
                        while (p < length && text[p] != '\n') ++p;
                        if (p < length) ++p;
                        ++lexeme.lines;
                        continue;
                    case '"': {
                        const void* close = std::memchr(text + p + 1, '"', length - p - 1);
                        if (close == nullptr) return token(ERROR_TOKEN, p + 1);
                        std::uint32_t end = static_cast<std::uint32_t>(static_cast<const char*>(close) - text) + 1;
                        lexeme.hasValue = true;
                        lexeme.value.span.offset = p + 1;
                        lexeme.value.span.length = end - p - 2;
                        return token(STRING, end);
                    }
                    case '\r':
                        if (next(1) != '\n') return token(ERROR_TOKEN, p + 1);
                        p += 2;
                        ++lexeme.lines;
                        continue;
                    default:  // a line feed that ends no "\r\n": echoed, not counted
                        ++p;
                        ++lexeme.echoes;
                        continue;
                }
            default:
                return token(ERROR_TOKEN, p + 1);
        }
    }
}

const Lexeme& ReadLexeme() {
    ScannerState& s = Engine.scanner;
    TokenCache::Entry& cached = s.cache.entries[s.position & (TokenCache::kSize - 1)];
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
        for (std::int32_t i = 0; i < lexeme.echoes; ++i) std::fputc('\n', stdout);
    }
    s.tokenStart = lexeme.start;
    s.tokenLength = lexeme.end - lexeme.start;
    s.position = lexeme.end;
    if (lexeme.hasValue) s.tokenValue = lexeme.value;
    if (lexeme.code == END_OF_INPUT) ReportEnd();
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

}  // namespace fennimarch
