// Variable store: every variable and every temporary of the process.
//
// Variables and temporaries share one namespace: the variable named
// "script_inner_temp_varible_N" is temporary number N. Temporaries are kept
// densely by number (a type tag and a 4-byte payload each), and names are
// interned once, so no access compares strings. Nothing is ever removed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reserved_array.h"
#include "text_chunks.h"
#include "token.h"
#include "value.h"

namespace fennimarch {

struct Value;
using BuiltinFn = Value (*)(const Value* args, std::size_t count);

// An interned identifier.
struct Symbol {
    std::string name;
    ValueRef ref = 0;             // its entry, whether or not it exists yet
    BuiltinFn builtin = nullptr;  // set when FuncList holds the name
};

constexpr ValueRef kVariableRefBit = ValueRef{1} << 63;

// A temporary's number: they count up from 1 for the life of the process
// (or to the next reset), past any 32-bit limit.
using TemporaryNumber = std::uint64_t;

// One temporary's content: its type tag and a 4-byte payload (a Number's
// bits, or a String's index in `texts`).
struct StoredTemporary {
    std::uint8_t tag;
    std::uint32_t payload;
};

// A completed block of kBlock temporaries in the lasting store. Each entry
// is of one of three kinds: stored; equal to the entry `period` before it;
// or paired: its payload differs from that earlier entry's by as much as
// that one's differs from the entry a further `period` before (modulo
// 2^32), in a block of the same period.
struct TemporaryBlock {
    std::uint64_t stored;     // bit j: entry j is stored
    std::uint64_t paired;     // bit j: entry j is paired
    // Where its first stored entry sits, counted from the first stored
    // entry of its group (TemporaryStore::kGroupBlocks blocks): 32 bits
    // serve however many entries are stored in all.
    std::uint32_t first;
    std::uint16_t period;     // 0: every entry is stored
    // The most blocks a read of one of its entries visits, and of one of
    // its entries together with the entry `period` before it.
    std::uint8_t valueHops;
    std::uint8_t pairHops;
};

// Temporaries by number (slot 0 unused). The newest kWindow of them sit in
// a ring, where the rule actions read and write them directly. Each block
// of kBlock temporaries, once complete, is also kept in the lasting store,
// compactly: the passes of a loop make the same literals and mostly the
// same results pass after pass, so an entry equal to the one a period
// earlier is not stored again but found by going back period by period. A
// counter's results differ from the ones a period earlier by the same
// amount pass after pass, mostly by the same payload bits too: such an
// entry is not stored either, but rebuilt from the two before it (the sum
// of whole numbers is exact, whatever the payload means). A read visits at
// most kMaxHops blocks. A temporary written after its block was stored
// keeps its new content in `rewritten`.
struct TemporaryStore {
    static constexpr std::uint32_t kWindow = 8192;
    static constexpr std::uint32_t kBlock = 64;
    static constexpr std::uint8_t kMaxHops = 63;
    // The longest period searched for. Taken as often as it reaches past a
    // block, it and twice it still lie within the ring.
    static constexpr std::uint32_t kReach = 2048;
    static constexpr std::uint32_t kFirstWait = 8;     // blocks between searches, at first
    static constexpr std::uint32_t kLongestWait = 256;  // after searches found nothing

    std::uint8_t ringTags[kWindow] = {};
    std::uint32_t ringPayload[kWindow] = {};
    // The period and hops of the newest complete blocks (TemporaryBlock's
    // `period`, `valueHops` << 16, `pairHops` << 24), by block number modulo
    // kRecentBlocks, for the blocks after them to look up.
    static constexpr std::uint32_t kRecentBlocks = kWindow / kBlock;
    std::uint32_t recentBlocks[kRecentBlocks] = {};
    std::deque<TemporaryBlock> blocks;       // the complete blocks, in order
    std::uint64_t firstBlock = 0;            // the number of blocks[0]: temporaries start at 1, or where a test starts them
    std::uint64_t lastingBlocks = 0;         // the number of the first block not stored yet
    static constexpr std::uint32_t kGroupBlocks = 1u << 16;
    std::vector<std::uint64_t> groupStarts;  // the first stored entry of each group of blocks
    ReservedBytes tagBytes;                  // the stored entries' tags
    ReservedBytes payloadBytes;              // the stored entries' payloads
    std::uint64_t storedEntries = 0;
    std::uint64_t entryCapacity = 0;         // what the committed storage holds
    std::uint32_t period = 0;                // the period that repeated last
    std::uint32_t blocksSinceSearch = 0;     // blocks since a better period was searched for
    std::uint32_t searchWait = kFirstWait;
    // The periods taken last, newest first: loops that alternate come back
    // to them, and they are tried before a search goes through the ring.
    static constexpr int kKnownPeriods = 4;
    std::uint32_t knownPeriods[kKnownPeriods] = {};
    std::unordered_map<TemporaryNumber, StoredTemporary> rewritten;
    // The rule actions' inline paths: temporaries below `roomUntil` (0 while
    // an entry waits under a temporary's name) can be made directly in the
    // ring, and the newest `ringReach` read there (none while any is
    // rewritten).
    TemporaryNumber roomUntil = 0;
    std::uint32_t ringReach = kWindow;
    TemporaryNumber nextCheck = 0;  // the temporary before which blocks are stored again
    TextChunks texts;

    std::uint8_t* storedTags() const { return tagBytes.data(); }
    std::uint32_t* storedPayload() const { return reinterpret_cast<std::uint32_t*>(payloadBytes.data()); }
};

struct VariableEntry {
    Value value;
    bool exists = false;
};

// Lets the symbol map be searched with a string_view, without a copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct VariableTable {
    std::vector<Symbol> symbols;
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> symbolIds;
    std::vector<VariableEntry> variables;  // named entries, by slot
    TemporaryStore temporaries;            // numbers 1 .. TempCounter - 1
    // Entries named in the temporary form whose number the counter has not
    // reached yet.
    std::unordered_map<TemporaryNumber, Value> pendingTemporaries;
};

// Forgets every name, variable and temporary; the temporaries' storage stays
// committed for reuse, each slot written afresh when its number is taken
// again. Returns the bytes it keeps.
std::size_t ResetVariableStore();

std::uint32_t InternSymbol(std::string_view name);
const Symbol& SymbolAt(std::uint32_t symbol);
// Makes the name `symbol` stand for a built-in function (or none).
void SetSymbolBuiltin(std::uint32_t symbol, BuiltinFn function);

// A temporary's slot in the ring of the newest ones.
inline std::uint32_t RingIndex(TemporaryNumber number) {
    return static_cast<std::uint32_t>(number) & (TemporaryStore::kWindow - 1);
}

// A made temporary's content, wherever it is kept.
StoredTemporary ReadTemporary(TemporaryNumber number);

// For tests of long processes: the next temporary made is `number`, as if
// those before it had been made and held nothing. Only right after
// ResetVariableStore, before any temporary is made.
void StartNumberingAt(TemporaryNumber number);

ValueRef MakeTemporary(Value&& value);
ValueRef MakeTemporaryNumber(float number);
ValueRef SetVariable(std::uint32_t symbol, const Value& value);
// SetVariable of a String: a named variable that holds no Number takes the
// text as it is, with no Value copied on the way.
ValueRef SetVariableText(std::uint32_t symbol, const Text& text);
ValueRef GetVariable(std::uint32_t symbol);

// A copy of the stored Value.
Value LoadValue(ValueRef ref);
// The stored Value's text in place, null when it is not a String; good
// until the next value is stored or temporary made.
const Text* PeekText(ValueRef ref);
// The stored Value's type and number without copying its text.
ValueType LoadType(ValueRef ref);
float LoadNumber(ValueRef ref);
// Assign (coercing) into the stored Value.
void AssignStored(ValueRef ref, const Value& source);


}  // namespace fennimarch
