// What a token code is to a host: the public token kinds.
#pragma once

#include "fennimarch.h"
#include "token.h"

namespace fennimarch {

inline fennimarch_token_kind TokenKindOf(std::int32_t code) {
    switch (code) {
        case IF:
        case ELSE:
        case WHILE:
        case BREAK:
        case CONTINUE: return FENNIMARCH_TOKEN_KEYWORD;
        case ID: return FENNIMARCH_TOKEN_NAME;
        case INFUNC: return FENNIMARCH_TOKEN_BUILTIN_NAME;
        case NUMBER: return FENNIMARCH_TOKEN_NUMBER;
        case STRING: return FENNIMARCH_TOKEN_TEXT;
        case ERROR_TOKEN: return FENNIMARCH_TOKEN_UNKNOWN;
        default: return FENNIMARCH_TOKEN_OPERATOR;
    }
}

}  // namespace fennimarch
