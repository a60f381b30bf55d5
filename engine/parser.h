// Parser driver: the table-driven LALR(1) automaton that calls the rule
// actions at every reduction, so that a script executes while it is parsed.
#pragma once

#include <cstdint>

namespace fennimarch {

// How ParseScript ended.
enum ParseResult : std::int32_t {
    ParseAccepted = 0,
    ParseSyntaxError = 1,
    ParseStackOverflow = 2,
    ParseEndedEarly = 3,  // stopped, or out of memory
};

constexpr std::int32_t kNoLookahead = -2;

struct ParserState {
    std::int32_t lookahead = kNoLookahead;
    std::int32_t syntaxErrorCount = 0;
    bool parseTrace = false;
    bool loopReplay = true;
};

// Scans, parses and executes the text the scanner was given.
std::int32_t ParseScript();

}  // namespace fennimarch
