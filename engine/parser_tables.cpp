#include "parser_tables.h"

#include <array>

namespace fennimarch::tables {
namespace {

constexpr std::array<std::uint8_t, kMaxToken + 1> MakeTranslation() {
    std::array<std::uint8_t, kMaxToken + 1> t{};
    for (auto& symbol : t) symbol = 2;  // $undefined.
    t[0] = 0;
    t[256] = 1;
    for (int code = 258; code <= kMaxToken; ++code) t[code] = static_cast<std::uint8_t>(code - 255);
    const char characters[] = "=<>+-*/;{}(),";
    for (int i = 0; characters[i] != '\0'; ++i)
        t[static_cast<unsigned char>(characters[i])] = static_cast<std::uint8_t>(21 + i);
    return t;
}

constexpr auto kTranslation = MakeTranslation();

}  // namespace

// The tables are laid out as rows of numbers, as they were generated.
// clang-format off
const std::uint8_t TokenTranslation[kMaxToken + 1] = {
#define T(i) kTranslation[i]
#define T8(i) T(i), T(i + 1), T(i + 2), T(i + 3), T(i + 4), T(i + 5), T(i + 6), T(i + 7)
#define T64(i) T8(i), T8(i + 8), T8(i + 16), T8(i + 24), T8(i + 32), T8(i + 40), T8(i + 48), T8(i + 56)
    T64(0), T64(64), T64(128), T64(192), T8(256), T8(264), T(272), T(273), T(274), T(275),
#undef T64
#undef T8
#undef T
};

const char* const SymbolName[48] = {
    "$", "error", "$undefined.", "ID", "STRING", "ERROR_TOKEN", "IF", "ELSE", "WHILE", "BREAK",
    "CONTINUE", "BEGIN_CS", "END_CS", "NUMBER", "INFUNC", "SELFMINUS", "LogicalOR", "LogicalAND",
    "EQUAL", "NOTEQUAL", "LogicalNOT", "'='", "'<'", "'>'", "'+'", "'-'", "'*'", "'/'", "';'", "'{'",
    "'}'", "'('", "')'", "','", "program", "statement_list", "statement", "compound_statement",
    "while_statement", "@1", "@2", "if_statement", "@3", "@4", "optional_else_statement", "expression",
    "arglist", "",
};

// Example: state 2, after an ID, has base -9. '=' (21) lands on slot 12, where PackedCheck is 21,
// so it shifts to state 21. '+' (24) lands on slot 15, where PackedCheck is 26, so default rule 23
// reduces the ID to an expression.
const std::int16_t ActionBase[kStateCount] = {
    -32768, 57, -9, -32768, -29, -32768, -24, -21, -32768, -22, 15, 76, -32768, -32768, 76, -32768,
    -32768, -32768, -32768, 122, -32768, 76, 76, -12, -32768, -32768, 76, -32768, 141, 28, 86, 76,
    76, 76, 76, 76, 76, 76, 76, 76, 76, -32768, 141, 98, 76, 135, -19, -32768, -32768, 141,
    141, 141, 141, 141, 141, -10, -10, -32768, -32768, -32768, 110, -32768, 76, 57, -32768, 135,
    -32768, 57, 23, -32768, 57, -32768, -32768, 35, 39, -32768,
};

// 0 means no default, so an unmatched token is a syntax error. State 68, after a then-branch, has
// rule 19 (no else) but shifts ELSE through slot 30, which ties an else to the nearest if.
const std::uint8_t DefaultRule[kStateCount] = {
    3, 1, 23, 22, 0, 12, 0, 0, 20, 0, 0, 0, 4, 3, 0, 2, 5, 8, 7, 0, 36, 0, 0, 0, 9, 10,
    41, 35, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 21, 0, 0, 40, 0, 11, 37, 31, 30, 32,
    33, 29, 28, 24, 26, 25, 27, 15, 0, 38, 0, 0, 13, 39, 16, 0, 19, 14, 0, 17, 18, 0, 0, 0,
};

// Indexed by nonterminal less 34. A base of -32768 keeps every slot below 0, so that nonterminal
// always takes its DefaultGoto.
const std::int16_t GotoBase[kNonterminalCount] = {
    -32768, 27, -62, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -11, -32768,
};

// Used when the slot's check is not the exposed state. A statement_list goes to state 1 from state
// 0, but to 29 from state 13, after '{', through slot 27 + 13 = 40.
const std::int16_t DefaultGoto[kNonterminalCount] = {73, 1, 15, 16, 17, 23, 67, 18, 63, 68, 71, 19, 46};

const std::int16_t PackedNext[kLastPacked + 1] = {
    28, 66, 22, 30, 24, 69, 20, 25, 72, 26, 42, 43, 21, 61, 62, 45, 39, 40, 27, 44, 49, 50, 51, 52,
    53, 54, 55, 56, 57, 58, 70, 2, 3, 60, 4, 74, 5, 6, 7, 75, 29, 8, 9, 10, 0, 0, 0, 0,
    11, 0, 0, 65, 0, 0, 0, 0, 12, 13, 47, 14, 2, 3, 0, 4, 0, 5, 6, 7, 0, 0, 8, 9,
    10, 0, 0, 0, 0, 11, 0, 2, 3, 0, 0, 0, 0, 12, 13, 0, 14, 8, 9, 10, 0, 0, 0, 0,
    11, 0, 0, 0, 0, 0, 31, 32, 33, 34, 0, 14, 35, 36, 37, 38, 39, 40, 31, 32, 33, 34, 48, 0,
    35, 36, 37, 38, 39, 40, 31, 32, 33, 34, 59, 0, 35, 36, 37, 38, 39, 40, 31, 32, 33, 34, 64, 0,
    35, 36, 37, 38, 39, 40, 41, 31, 32, 33, 34, 0, 0, 35, 36, 37, 38, 39, 40, 35, 36, 37, 38, 39,
    40,
};

// Rows overlap, so this is the guard against reading another row's entry: it holds a symbol for a
// shift, a state for a goto, and -1 for a gap. Operator precedence lives here too: state 55, after
// a + b, shifts '*' at slot 16 but reduces on '+', whose slot 14 belongs to symbol 33.
const std::int16_t PackedCheck[kLastPacked + 1] = {
    11, 63, 31, 14, 28, 67, 15, 28, 70, 31, 21, 22, 21, 32, 33, 26, 26, 27, 3, 31, 31, 32, 33, 34,
    35, 36, 37, 38, 39, 40, 7, 3, 4, 44, 6, 0, 8, 9, 10, 0, 13, 13, 14, 15, -1, -1, -1, -1,
    20, -1, -1, 62, -1, -1, -1, -1, 28, 29, 30, 31, 3, 4, -1, 6, -1, 8, 9, 10, -1, -1, 13, 14,
    15, -1, -1, -1, -1, 20, -1, 3, 4, -1, -1, -1, -1, 28, 29, -1, 31, 13, 14, 15, -1, -1, -1, -1,
    20, -1, -1, -1, -1, -1, 16, 17, 18, 19, -1, 31, 22, 23, 24, 25, 26, 27, 16, 17, 18, 19, 32, -1,
    22, 23, 24, 25, 26, 27, 16, 17, 18, 19, 32, -1, 22, 23, 24, 25, 26, 27, 16, 17, 18, 19, 32, -1,
    22, 23, 24, 25, 26, 27, 28, 16, 17, 18, 19, -1, -1, 22, 23, 24, 25, 26, 27, 22, 23, 24, 25, 26,
    27,
};

// Rules count from 1, so entry 0 is a filler. Rule 24 (addition) gives 45, hence GotoBase index
// 11.
const std::uint8_t RuleLhs[kRuleCount + 1] = {
    0, 34, 35, 35, 36, 36, 36, 36, 36, 36, 36, 37, 39, 40, 38, 42, 43, 41, 44, 44, 45,
    45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 46, 46, 46,
};

const std::uint8_t RuleLine[kRuleCount + 1] = {
    0, 58, 63, 64, 69, 70, 71, 72, 73, 74, 75, 80, 85, 86, 87, 92, 93, 94, 98, 99, 116,
    117, 118, 119, 120, 121, 122, 123, 125, 126, 128, 129, 130, 131, 132, 136, 137, 139, 140, 144, 145, 146,
};

// Symbol numbers: ID 3, STRING 4, IF 6, ELSE 7, WHILE 8, BREAK 9, CONTINUE 10,
// NUMBER 13, INFUNC 14, SELFMINUS 15, LogicalOR 16, LogicalAND 17, EQUAL 18,
// NOTEQUAL 19, LogicalNOT 20, '=' 21, '<' 22, '>' 23, '+' 24, '-' 25, '*' 26,
// '/' 27, ';' 28, '{' 29, '}' 30, '(' 31, ')' 32, ',' 33; nonterminals from 34.
const std::int8_t RuleRhs[kRuleCount + 1][9] = {
    {-1},
    {35, -1},                              // 1 program: statement_list
    {35, 36, -1},                          // 2 statement_list: statement_list statement
    {-1},                                  // 3 statement_list: (empty)
    {28, -1},                              // 4 statement: ';'
    {37, -1},                              // 5 statement: compound_statement
    {45, 28, -1},                          // 6 statement: expression ';'
    {41, -1},                              // 7 statement: if_statement
    {38, -1},                              // 8 statement: while_statement
    {9, 28, -1},                           // 9 statement: BREAK ';'
    {10, 28, -1},                          // 10 statement: CONTINUE ';'
    {29, 35, 30, -1},                      // 11 compound_statement: '{' statement_list '}'
    {-1},                                  // 12 @1
    {-1},                                  // 13 @2
    {8, 39, 31, 45, 32, 40, 36, -1},       // 14 while_statement
    {-1},                                  // 15 @3
    {-1},                                  // 16 @4
    {6, 31, 45, 32, 42, 36, 43, 44, -1},   // 17 if_statement
    {7, 36, -1},                           // 18 optional_else_statement: ELSE statement
    {-1},                                  // 19 optional_else_statement: (empty)
    {13, -1},                              // 20 expression: NUMBER
    {3, 21, 45, -1},                       // 21 expression: ID '=' expression
    {4, -1},                               // 22 expression: STRING
    {3, -1},                               // 23 expression: ID
    {45, 24, 45, -1},                      // 24 '+'
    {45, 26, 45, -1},                      // 25 '*'
    {45, 25, 45, -1},                      // 26 '-'
    {45, 27, 45, -1},                      // 27 '/'
    {45, 23, 45, -1},                      // 28 '>'
    {45, 22, 45, -1},                      // 29 '<'
    {45, 17, 45, -1},                      // 30 LogicalAND
    {45, 16, 45, -1},                      // 31 LogicalOR
    {45, 18, 45, -1},                      // 32 EQUAL
    {45, 19, 45, -1},                      // 33 NOTEQUAL
    {20, 45, -1},                          // 34 LogicalNOT expression
    {15, 3, -1},                           // 35 SELFMINUS ID
    {3, 15, -1},                           // 36 ID SELFMINUS
    {31, 45, 32, -1},                      // 37 '(' expression ')'
    {14, 31, 46, 32, -1},                  // 38 INFUNC '(' arglist ')'
    {46, 33, 45, -1},                      // 39 arglist ',' expression
    {45, -1},                              // 40 arglist: expression
    {-1},                                  // 41 arglist: (empty)
};
// clang-format on

}  // namespace fennimarch::tables
