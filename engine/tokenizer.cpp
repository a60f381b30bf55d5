// Cuts a text into classified tokens for a host (syntax colouring), by the
// scanner's own rules, touching no engine state.
#include <algorithm>
#include <cstring>
#include <limits>

#include "builtins.h"
#include "fennimarch.h"
#include "lexical_rules.h"
#include "token_kind.h"

namespace fennimarch {
namespace {

bool IsBuiltinName(std::string_view name) {
    return std::any_of(std::begin(kBuiltinFunctions), std::end(kBuiltinFunctions),
                       [name](const BuiltinFunction& builtin) { return builtin.name == name; });
}

}  // namespace
}  // namespace fennimarch

std::size_t fennimarch_tokenize(const char* text, std::size_t length, fennimarch_token_receiver receiver,
                                void* user) noexcept {
    using namespace fennimarch;
    if (text == nullptr) return 0;
    // A run reads its text up to the first NUL byte. The scanner's positions
    // are 32-bit; the rest of a longer text is left out rather than misread.
    const void* nul = std::memchr(text, '\0', length);
    const std::size_t end = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
    const auto scanned =
        static_cast<std::uint32_t>(std::min<std::size_t>(end, std::numeric_limits<std::uint32_t>::max() - 16));
    std::size_t count = 0;
    bool goOn = true;
    auto hand = [&](fennimarch_token_kind kind, std::uint32_t start, std::uint32_t stop) {
        const fennimarch_token_span span{kind, start, stop - start};
        ++count;
        if (receiver != nullptr) goOn = receiver(user, &span);
    };
    auto nameCode = [](std::string_view name, Lexeme&) -> std::int32_t { return IsBuiltinName(name) ? INFUNC : ID; };
    auto comment = [&](std::uint32_t start, std::uint32_t stop) {
        if (goOn) hand(FENNIMARCH_TOKEN_COMMENT, start, stop);
    };
    std::uint32_t position = 0;
    while (goOn) {
        const Lexeme lexeme = lexical::MatchToken(text, scanned, position, nameCode, comment);
        if (lexeme.code == END_OF_INPUT || !goOn) break;
        hand(TokenKindOf(lexeme.code), lexeme.start, lexeme.end);
        position = lexeme.end;
    }
    return count;
}
