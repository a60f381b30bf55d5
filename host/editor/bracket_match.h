// The bracket that pairs with the one at the cursor, found through the
// tokens the engine reads, so brackets inside texts and comments never pair.
#pragma once

#include <QChar>
#include <functional>
#include <optional>
#include <vector>

#include "editor/script_highlighter.h"

class CodeEditor;

struct BracketPair {
    int at;     // the bracket next to the cursor
    int match;  // its partner, or -1 when it has none
};

// The bracket token at `cursor`, else the one just before it, and its
// partner: (, ), {, } pair by nesting of the same kind. `charAt` gives
// the character at a position of the text `tokens` were cut from.
using CharAt = std::function<QChar(int)>;
std::optional<BracketPair> MatchingBracket(const std::vector<CharToken>& tokens, const CharAt& charAt, int cursor);

// Highlights the pair in `box` whenever its cursor moves or its text changes.
void InstallBracketMatching(CodeEditor* box, ScriptHighlighter* highlighter);
