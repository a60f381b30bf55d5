// Token codes and the value slot that the scanner and parser pass along.
#pragma once

#include <cstdint>

namespace fennimarch {

struct ArgNode;

// Single-character tokens are their character codes; 0 is end of input.
enum TokenCode : std::int32_t {
    END_OF_INPUT = 0,
    ID = 258,
    STRING = 259,
    ERROR_TOKEN = 260,
    IF = 261,
    ELSE = 262,
    WHILE = 263,
    BREAK = 264,
    CONTINUE = 265,
    BEGIN_CS = 266,  // part of the token set; never scanned
    END_CS = 267,    // part of the token set; never scanned
    NUMBER = 268,
    INFUNC = 269,
    SELFMINUS = 270,
    LogicalOR = 271,
    LogicalAND = 272,
    EQUAL = 273,
    NOTEQUAL = 274,
    LogicalNOT = 275,
};

// A reference to a stored Value: a temporary's number, or a named
// variable's slot with the top bit set. 64 bits, so that the numbering of
// temporaries never runs out in a long process.
using ValueRef = std::uint64_t;

// One parser value slot; which member is meaningful depends on the symbol
// in the slot.
union SemanticValue {
    std::uint64_t raw;
    std::uint32_t symbol;  // ID, INFUNC: the interned identifier
    struct {
        std::uint32_t offset;
        std::uint32_t length;
    } span;                  // STRING: the bytes between the quotes
    float number;            // NUMBER
    std::uint32_t position;  // WHILE and @1: text position of the keyword
    std::int32_t flag;       // IF, WHILE after the mid-rule actions: -1, 0, 1
    ValueRef ref;            // expression
    ArgNode* args;           // arglist: head of the chain, or null
};

static_assert(sizeof(SemanticValue) == 8);

// Slots are written whole: a narrower store followed by a whole-slot load
// stalls the processor's store forwarding.
inline SemanticValue RefSlot(ValueRef ref) {
    SemanticValue slot;
    slot.raw = ref;
    return slot;
}
inline SemanticValue ArgsSlot(ArgNode* args) {
    SemanticValue slot;
    slot.raw = reinterpret_cast<std::uintptr_t>(args);
    return slot;
}
inline SemanticValue FlagSlot(std::int32_t flag) {
    SemanticValue slot;
    slot.raw = static_cast<std::uint32_t>(flag);
    return slot;
}

}  // namespace fennimarch
