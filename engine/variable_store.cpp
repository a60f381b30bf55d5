// The variable store's operations, whatever kind of entry a reference
// names: a named variable, a made temporary, or an entry named in the
// temporary form that the counter has not reached.
#include "variable_store.h"

#include <bit>

#include "engine_state.h"
#include "output.h"

namespace fennimarch {
namespace {

VariableTable& Table() { return Engine.variableTable; }
TemporaryStore& Store() { return Table().temporaries; }

bool IsVariableRef(ValueRef ref) { return (ref & kVariableRefBit) != 0; }
VariableEntry& Variable(ValueRef ref) { return Table().variables[ref & ~kVariableRefBit]; }
bool IsMadeTemporary(ValueRef ref) { return ref < Engine.tempCounter; }

bool Exists(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).exists;
    return IsMadeTemporary(ref) || Table().pendingTemporaries.contains(ref);
}

}  // namespace

ValueRef MakeTemporaryNumber(float number) {
    const TemporaryNumber n = NextTemporary();
    if (n != 0 && Table().pendingTemporaries.empty()) {
        // Nothing waits under its name: a fresh slot in the ring (slot 0,
        // where results land once the numbering is full, takes the general
        // path).
        Store().ringTags[RingIndex(n)] = static_cast<std::uint8_t>(ValueType::Number);
        Store().ringPayload[RingIndex(n)] = std::bit_cast<std::uint32_t>(number);
        return n;
    }
    AdoptPendingEntry(n);
    if (ReadTemporary(n).tag == static_cast<std::uint8_t>(ValueType::None)) {
        WriteTemporary(n, {static_cast<std::uint8_t>(ValueType::Number), std::bit_cast<std::uint32_t>(number)});
    } else {
        AssignStored(n, Value::FromNumber(number));
    }
    return n;
}

ValueRef MakeTemporary(Value&& value) {
    if (value.type == ValueType::Number) return MakeTemporaryNumber(value.number);
    const TemporaryNumber n = NextTemporary();
    if (value.type == ValueType::String && n != 0 && Table().pendingTemporaries.empty()) {
        // A fresh slot in the ring takes a text as it is.
        Store().ringPayload[RingIndex(n)] = KeepText(std::move(value.text));
        Store().ringTags[RingIndex(n)] = static_cast<std::uint8_t>(ValueType::String);
        return n;
    }
    AdoptPendingEntry(n);
    if (value.type == ValueType::String && ReadTemporary(n).tag == static_cast<std::uint8_t>(ValueType::None)) {
        WriteValue(n, value);
    } else {
        AssignStored(n, value);
    }
    return n;
}

ValueRef SetVariable(std::uint32_t symbol, const Value& value) {
    ValueRef ref = Table().symbols[symbol].ref;
    if (IsVariableRef(ref)) {
        VariableEntry& entry = Variable(ref);
        entry.exists = true;
        Assign(entry.value, value);
    } else if (IsMadeTemporary(ref)) {
        AssignStored(ref, value);
    } else {
        Store().roomUntil = 0;
        Assign(Table().pendingTemporaries[ref], value);
    }
    return ref;
}

ValueRef SetVariableText(std::uint32_t symbol, const Text& text) {
    ValueRef ref = Table().symbols[symbol].ref;
    if (IsVariableRef(ref)) {
        VariableEntry& entry = Variable(ref);
        if (entry.value.type != ValueType::Number) {
            entry.exists = true;
            entry.value.type = ValueType::String;
            entry.value.text = text;
            return ref;
        }
    }
    return SetVariable(symbol, Value::FromText(text));
}

ValueRef GetVariable(std::uint32_t symbol) {
    ValueRef ref = Table().symbols[symbol].ref;
    if (Exists(ref)) return ref;
    ReportError("use undefined varible\r\n");
    return MakeTemporaryNumber(0.0f);
}

Value LoadValue(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value;
    if (IsMadeTemporary(ref)) return ValueOf(ReadTemporary(ref));
    auto& pending = Table().pendingTemporaries;
    auto found = pending.find(ref);
    return found != pending.end() ? found->second : Value{};
}

const Text* PeekText(ValueRef ref) {
    if (IsVariableRef(ref)) {
        const Value& value = Variable(ref).value;
        return IsString(value) ? &value.text : nullptr;
    }
    if (IsMadeTemporary(ref)) {
        TemporaryStore& store = Store();
        const StoredTemporary content =
            InRingReach(store, Engine.tempCounter, ref) ? RingEntry(store, ref) : ReadTemporary(ref);
        return static_cast<ValueType>(content.tag) == ValueType::String ? &store.texts[content.payload] : nullptr;
    }
    auto& pending = Table().pendingTemporaries;
    auto found = pending.find(ref);
    return found != pending.end() && IsString(found->second) ? &found->second.text : nullptr;
}

ValueType LoadType(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value.type;
    if (IsMadeTemporary(ref)) return static_cast<ValueType>(ReadTemporary(ref).tag);
    return LoadValue(ref).type;
}

float LoadNumber(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value.number;
    if (IsMadeTemporary(ref)) {
        StoredTemporary content = ReadTemporary(ref);
        return content.tag == static_cast<std::uint8_t>(ValueType::Number) ? std::bit_cast<float>(content.payload)
                                                                           : 0.0f;
    }
    return LoadValue(ref).number;
}

void AssignStored(ValueRef ref, const Value& source) {
    if (IsVariableRef(ref)) {
        Assign(Variable(ref).value, source);
        return;
    }
    if (!IsMadeTemporary(ref)) {
        Store().roomUntil = 0;
        Assign(Table().pendingTemporaries[ref], source);
        return;
    }
    Value stored = ValueOf(ReadTemporary(ref));
    Assign(stored, source);
    WriteValue(ref, stored);
}

std::size_t ResetVariableStore() {
    static_cast<NameTable&>(Table()) = NameTable{};
    return ResetTemporaryStore();
}

}  // namespace fennimarch
