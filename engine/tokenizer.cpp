// Cuts a text into classified tokens for a host (syntax colouring), by the
// scanner's own rules, touching no engine state.
#include <algorithm>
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

std::vector<TokenSpan> Tokenize(std::string_view text) {
    std::vector<TokenSpan> tokens;
    // A run reads its text up to the first NUL byte. The scanner's positions
    // are 32-bit; the rest of a longer text is left out rather than misread.
    const std::size_t end = std::min(text.find('\0'), text.size());
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(end, std::numeric_limits<std::uint32_t>::max() - 16));
    auto nameCode = [](std::string_view name, Lexeme&) -> std::int32_t { return IsBuiltinName(name) ? INFUNC : ID; };
    auto comment = [&tokens](std::uint32_t start, std::uint32_t end) {
        tokens.push_back({TokenKind::Comment, start, end - start});
    };
    std::uint32_t position = 0;
    for (;;) {
        const Lexeme lexeme = lexical::MatchToken(text.data(), length, position, nameCode, comment);
        if (lexeme.code == END_OF_INPUT) return tokens;
        tokens.push_back({TokenKindOf(lexeme.code), lexeme.start, lexeme.end - lexeme.start});
        position = lexeme.end;
    }
}

}  // namespace fennimarch
