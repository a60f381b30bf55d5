// Inline fast paths of the variable store for the hot rule actions: a
// numeric temporary, a defined variable's number. Every other case goes to
// the general operations in variable_store.cpp.
#pragma once

#include <bit>

#include "engine_state.h"

namespace fennimarch {

// Whether `count` numeric temporaries can be made inline: the ring has room
// for them before complete blocks must go to the packed blocks, and no
// entry waits under their names.
[[gnu::always_inline]] inline bool RoomForNumbers(std::uint32_t count) {
    return Engine.tempCounter + count <= Engine.variableTable.temporaries.roomUntil;
}

// A new numeric temporary, made inline; call only when RoomForNumbers.
[[gnu::always_inline]] inline ValueRef PutNumber(float number) {
    TemporaryStore& store = Engine.variableTable.temporaries;
    const TemporaryNumber n = Engine.tempCounter;
    const std::uint32_t i = RingIndex(n);
    store.ringTags[i] = static_cast<std::uint8_t>(ValueType::Number);
    store.ringPayload[i] = std::bit_cast<std::uint32_t>(number);
    Engine.tempCounter = n + 1;
    return n;
}

// The type and, for a Number, the number of a stored Value.
struct StoredNumber {
    ValueType type;
    float number;
};

// The type and number of the stored Value `ref`. With kMayCall false no
// call is made: a temporary out of the ring's reach reads as no Number, and
// the action's general case, which reads any value, takes it. A fast path
// that may call keeps its numbers in memory across the call and loads the
// engine's state again after it.
template <bool kMayCall = true>
[[gnu::always_inline]] inline StoredNumber PeekStored(ValueRef ref) {
    VariableTable& table = Engine.variableTable;
    if ((ref & kVariableRefBit) != 0) {
        const Value& value = table.variables[ref & ~kVariableRefBit].value;
        return {value.type, value.type == ValueType::Number ? value.number : 0.0f};
    }
    const TemporaryStore& store = table.temporaries;
    if (InRingReach(store, Engine.tempCounter, ref)) {
        const StoredTemporary entry = RingEntry(store, ref);
        const auto type = static_cast<ValueType>(entry.tag);
        return {type, type == ValueType::Number ? std::bit_cast<float>(entry.payload) : 0.0f};
    }
    if constexpr (kMayCall) {
        return {LoadType(ref), LoadNumber(ref)};
    } else {
        return {ValueType::None, 0.0f};
    }
}

// The entry the interned name `symbol` stands for, whether or not it exists.
[[gnu::always_inline]] inline ValueRef VariableRefOf(std::uint32_t symbol) {
    return Engine.variableTable.symbols[symbol].ref;
}

// Whether `ref` is a named variable that exists.
[[gnu::always_inline]] inline bool IsDefinedVariable(ValueRef ref) {
    return (ref & kVariableRefBit) != 0 && Engine.variableTable.variables[ref & ~kVariableRefBit].exists;
}

// IsDefinedVariable of a `ref` known to be a named variable's.
[[gnu::always_inline]] inline bool IsDefinedNamedVariable(ValueRef ref) {
#if defined(__GNUC__)
    if ((ref & kVariableRefBit) == 0) __builtin_unreachable();
#endif
    return Engine.variableTable.variables[ref & ~kVariableRefBit].exists;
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
