// The lexical rules: how the bytes at a text position form the next token.
// Shared by the run's scanner and by the tokenizer hosts use for colouring,
// so the two never read a text differently.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner.h"
#include "token.h"

namespace fennimarch::lexical {

enum CharClass : std::uint8_t {
    kOther,   // a byte that starts no token but an error token
    kLetter,  // A-Z a-z _
    kDigit,
    kBlank,   // space, tab
    kSingle,  // ; { } , ( ) + * > <  : always one-character tokens
    kLead,    // - = ! & | / " \r \n : need a look at what follows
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

inline constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool IsIdentifierByte(unsigned char c) { return kClasses[c] == kLetter || kClasses[c] == kDigit; }

// The keywords, told apart by length before comparing.
inline std::int32_t KeywordCode(std::string_view name) {
    switch (name.size()) {
        case 2: return name == "if" ? IF : 0;
        case 4: return name == "else" ? ELSE : 0;
        case 5: return name == "break" ? BREAK : name == "while" ? WHILE : 0;
        case 8: return name == "continue" ? CONTINUE : 0;
        default: return 0;
    }
}

// Digits, optionally a point and more digits, as the nearest float.
float NumberLiteralValue(const char* first, const char* last);

// The token at `position` of text[0, length), skipping blanks, line ends and
// comments before it (counted in the lexeme). `nameCode(name, lexeme)`
// gives an identifier's code and sets its value; `comment(start, end)` is
// told of every comment skipped. Token values are set as the run reads them.
template <typename NameCode, typename CommentSeen>
Lexeme MatchToken(const char* text, std::uint32_t length, std::uint32_t position, NameCode&& nameCode,
                  CommentSeen&& comment) {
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
            case kSingle: return token(c, p + 1);
            case kLetter: {
                std::uint32_t end = p + 1;
                while (end < length && IsIdentifierByte(static_cast<unsigned char>(text[end]))) ++end;
                std::int32_t code = KeywordCode(std::string_view(text + p, end - p));
                if (code == 0) {
                    code = nameCode(std::string_view(text + p, end - p), lexeme);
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
                        comment(start, p);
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
            default: return token(ERROR_TOKEN, p + 1);
        }
    }
}

}  // namespace fennimarch::lexical
