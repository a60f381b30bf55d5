// Inline fast paths of the variable store for the hot rule actions: a
// numeric temporary, a defined variable's number. Every other case goes to
// the general operations in variable_store.cpp.
#pragma once

#include <bit>

#include "engine_state.h"

namespace fennimarch {

// Whether `count` numeric temporaries can be made inline: storage at hand
// and no entry waiting under their names.
[[gnu::always_inline]] inline bool RoomForNumbers(std::uint32_t count) {
    const VariableTable& table = Engine.variableTable;
    return table.pendingTemporaries.empty() &&
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(Engine.tempCounter)) + count <= table.temporaries.capacity;
}

// A new numeric temporary, made inline; call only when RoomForNumbers.
[[gnu::always_inline]] inline ValueRef PutNumber(float number) {
    TemporaryStore& store = Engine.variableTable.temporaries;
    const std::uint32_t n = static_cast<std::uint32_t>(Engine.tempCounter);
    store.tags()[n] = static_cast<std::uint8_t>(ValueType::Number);
    store.payload()[n] = std::bit_cast<std::uint32_t>(number);
    Engine.tempCounter = static_cast<std::int32_t>(n + 1);
    return n;
}

// The type and, for a Number, the number of a stored Value.
struct StoredNumber {
    ValueType type;
    float number;
};

[[gnu::always_inline]] inline StoredNumber PeekStored(ValueRef ref) {
    VariableTable& table = Engine.variableTable;
    if ((ref & kVariableRefBit) != 0) {
        const Value& value = table.variables[ref & ~kVariableRefBit].value;
        return {value.type, value.type == ValueType::Number ? value.number : 0.0f};
    }
    if (ref < static_cast<std::uint32_t>(Engine.tempCounter)) {
        const TemporaryStore& store = table.temporaries;
        ValueType type = static_cast<ValueType>(store.tags()[ref]);
        return {type, type == ValueType::Number ? std::bit_cast<float>(store.payload()[ref]) : 0.0f};
    }
    return {LoadType(ref), LoadNumber(ref)};
}

// The entry the interned name `symbol` stands for, whether or not it exists.
[[gnu::always_inline]] inline ValueRef VariableRefOf(std::uint32_t symbol) { return Engine.variableTable.symbols[symbol].ref; }

// Whether `ref` is a named variable that exists.
[[gnu::always_inline]] inline bool IsDefinedVariable(ValueRef ref) {
    return (ref & kVariableRefBit) != 0 && Engine.variableTable.variables[ref & ~kVariableRefBit].exists;
}

// Assigns a number to the named variable `ref` when it is new or already a
// Number; false leaves the general path to do it.
[[gnu::always_inline]] inline bool AssignNumberQuickly(ValueRef ref, float number) {
    if ((ref & kVariableRefBit) == 0) return false;
    VariableEntry& entry = Engine.variableTable.variables[ref & ~kVariableRefBit];
    if (entry.value.type == ValueType::String) return false;
    entry.exists = true;
    entry.value.type = ValueType::Number;
    entry.value.number = number;
    return true;
}


}  // namespace fennimarch
