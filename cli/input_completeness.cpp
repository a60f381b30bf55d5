/*
 * Makes one pass over the engine's tokens, counting parentheses and braces separately and
 * remembering the last token, then decides from those.
 */
#include "input_completeness.h"

#include "fennimarch.h"

InputState ClassifyInput(std::string_view text) {
    int parentheses = 0;
    int braces = 0;
    bool unopenedCloser = false;
    bool any = false;
    char last = '\0';  // the last token's character when it is one of ( ) { } ;
    for (const fennimarch::TokenSpan& token : fennimarch::Tokenize(text)) {
        if (token.kind == fennimarch::TokenKind::Comment) continue;
        any = true;
        char first = text[token.start];
        // A double quote without its partner so far: a literal still open.
        if (token.kind == fennimarch::TokenKind::Unknown && first == '"') return InputState::Incomplete;
        // Any other token resets this to '\0', so in "a; b" the earlier ';' does not count as the
        // end.
        last = token.kind == fennimarch::TokenKind::Operator && token.length == 1 ? first : '\0';
        if (last == '(') ++parentheses;
        // The flag stays set: ")(" brings the count back to 0, yet it can never be balanced.
        if (last == ')') unopenedCloser |= --parentheses < 0;
        if (last == '{') ++braces;
        if (last == '}') unopenedCloser |= --braces < 0;
    }
    if (!any) return InputState::Empty;
    if (unopenedCloser) return InputState::Complete;
    bool balanced = parentheses == 0 && braces == 0;
    return balanced && (last == ';' || last == '}') ? InputState::Complete : InputState::Incomplete;
}
