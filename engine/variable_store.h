// Variable store: every variable and every temporary of the process.
//
// Variables and temporaries share one namespace: the variable named
// "script_inner_temp_varible_N" is temporary number N. Temporaries are kept
// densely by number (a type tag and a 4-byte payload each), and names are
// interned once, so no access compares strings. Nothing is ever removed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reserved_array.h"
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

constexpr ValueRef kVariableRefBit = 0x80000000u;

// Temporaries by number (slot 0 unused): a type tag and a 4-byte payload
// each, in storage that never moves.
struct TemporaryStore {
    ReservedBytes tagBytes;      // one tag per temporary
    ReservedBytes payloadBytes;  // a Number's bits, or a String's index in `texts`
    std::uint32_t capacity = 0;  // temporaries the committed storage holds
    std::vector<Text> texts;

    std::uint8_t* tags() const { return tagBytes.data(); }
    std::uint32_t* payload() const { return reinterpret_cast<std::uint32_t*>(payloadBytes.data()); }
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
    std::unordered_map<std::uint32_t, Value> pendingTemporaries;
};

std::uint32_t InternSymbol(std::string_view name);
const Symbol& SymbolAt(std::uint32_t symbol);
// Makes the name `symbol` stand for a built-in function (or none).
void SetSymbolBuiltin(std::uint32_t symbol, BuiltinFn function);

ValueRef MakeTemporary(const Value& value);
ValueRef MakeTemporaryNumber(float number);
ValueRef SetVariable(std::uint32_t symbol, const Value& value);
ValueRef GetVariable(std::uint32_t symbol);

// A copy of the stored Value.
Value LoadValue(ValueRef ref);
// The stored Value's type and number without copying its text.
ValueType LoadType(ValueRef ref);
float LoadNumber(ValueRef ref);
// Assign (coercing) into the stored Value.
void AssignStored(ValueRef ref, const Value& source);


}  // namespace fennimarch
