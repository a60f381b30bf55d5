// Prints the tokens the engine cuts a file into, one a line: the kind, the
// byte offset and the length. For tests that compare other readers of
// scripts with the engine.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fennimarch.hpp"

namespace {

const char* KindName(fennimarch::TokenKind kind) {
    switch (kind) {
        case fennimarch::TokenKind::Keyword: return "Keyword";
        case fennimarch::TokenKind::Name: return "Name";
        case fennimarch::TokenKind::BuiltinName: return "BuiltinName";
        case fennimarch::TokenKind::Number: return "Number";
        case fennimarch::TokenKind::Text: return "Text";
        case fennimarch::TokenKind::Comment: return "Comment";
        case fennimarch::TokenKind::Operator: return "Operator";
        case fennimarch::TokenKind::Unknown: return "Unknown";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "print_tokens: cannot read %s\n", argv[i]);
            return 2;
        }
        std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::printf("file %s\n", argv[i]);
        for (const fennimarch::TokenSpan& token : fennimarch::Tokenize(text))
            std::printf("%s %zu %zu\n", KindName(token.kind), token.start, token.length);
    }
    return 0;
}
