// Inline fast paths of the variable store for the hot rule actions: a
// numeric temporary, a defined variable's number. Every other case goes to
// the general operations in variable_store.cpp.
#pragma once

#include <bit>

#include "engine_state.h"

namespace fennimarch {

[[gnu::always_inline]] inline ValueRef MakeNumberQuickly(float number) {
    VariableTable& table = Engine.variableTable;
    const std::uint32_t n = static_cast<std::uint32_t>(Engine.tempCounter);
    TemporaryStore& store = table.temporaries;
    if (!table.pendingTemporaries.empty() || n >= store.capacity) return MakeTemporaryNumber(number);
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

// The variable's own entry when it is defined, else the general path with
// its error line.
[[gnu::always_inline]] inline ValueRef GetVariableQuickly(std::uint32_t symbol) {
    VariableTable& table = Engine.variableTable;
    const ValueRef ref = table.symbols[symbol].ref;
    if ((ref & kVariableRefBit) != 0 && table.variables[ref & ~kVariableRefBit].exists) return ref;
    return GetVariable(symbol);
}

// Assigns a number to a named variable that is new or already a Number.
[[gnu::always_inline]] inline ValueRef SetVariableNumberQuickly(std::uint32_t symbol, float number) {
    VariableTable& table = Engine.variableTable;
    const ValueRef ref = table.symbols[symbol].ref;
    if ((ref & kVariableRefBit) != 0) {
        VariableEntry& entry = table.variables[ref & ~kVariableRefBit];
        if (entry.value.type != ValueType::String) {
            entry.exists = true;
            entry.value.type = ValueType::Number;
            entry.value.number = number;
            return ref;
        }
    }
    return SetVariable(symbol, Value::FromNumber(number));
}

}  // namespace fennimarch
