// What a token code is to a host: the kinds of the public TokenKind.
#pragma once

#include "fennimarch.h"
#include "token.h"

namespace fennimarch {

inline TokenKind TokenKindOf(std::int32_t code) {
    switch (code) {
        case IF: case ELSE: case WHILE: case BREAK: case CONTINUE: return TokenKind::Keyword;
        case ID: return TokenKind::Name;
        case INFUNC: return TokenKind::BuiltinName;
        case NUMBER: return TokenKind::Number;
        case STRING: return TokenKind::Text;
        case ERROR_TOKEN: return TokenKind::Unknown;
        default: return TokenKind::Operator;
    }
}

}  // namespace fennimarch
