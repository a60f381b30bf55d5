// Variable store: every variable and every temporary of the process (its
// words: GLOSSARY.md).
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

#include "temporary_store.h"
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

struct VariableEntry {
    Value value;
    bool exists = false;
};

// Lets the symbol map be searched with a string_view, without a copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The names and named entries, reset as one value.
struct NameTable {
    std::vector<Symbol> symbols;
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> symbolIds;
    std::vector<VariableEntry> variables;  // named entries, by slot
    // Entries named in the temporary form whose number the counter has not
    // reached yet.
    std::unordered_map<TemporaryNumber, Value> pendingTemporaries;
};

struct VariableTable : NameTable {
    TemporaryStore temporaries;  // numbers 1 .. TempCounter - 1
};

// Forgets every name, variable and temporary; the temporaries' storage stays
// committed for reuse, each slot written afresh when its number is taken
// again. Returns the bytes it keeps.
std::size_t ResetVariableStore();

std::uint32_t InternSymbol(std::string_view name);
const Symbol& SymbolAt(std::uint32_t symbol);
// Makes the name `symbol` stand for a built-in function (or none).
void SetSymbolBuiltin(std::uint32_t symbol, BuiltinFn function);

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
