#include "variable_store.h"

#include <bit>
#include <algorithm>
#include <charconv>
#include <new>

#include "engine_state.h"
#include "memory_account.h"
#include "output.h"

namespace fennimarch {
namespace {

constexpr std::string_view kTemporaryPrefix = "script_inner_temp_varible_";

VariableTable& Table() { return Engine.variableTable; }

bool IsVariableRef(ValueRef ref) { return (ref & kVariableRefBit) != 0; }
VariableEntry& Variable(ValueRef ref) { return Table().variables[ref & ~kVariableRefBit]; }

// The number N of a name written exactly as temporary N is named, else 0.
std::uint32_t TemporaryNumberOf(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return 0;
    std::string_view digits = name.substr(kTemporaryPrefix.size());
    if (digits.empty() || digits.front() < '1' || digits.front() > '9' || digits.size() > 10) return 0;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number <= 0x7FFFFFFFu ? static_cast<std::uint32_t>(number) : 0;
}

struct TempSlot {
    std::uint8_t& tag;
    std::uint32_t& payload;
};

TempSlot SlotOf(std::uint32_t number) {
    TemporaryStore& store = Table().temporaries;
    return {store.tags()[number], store.payload()[number]};
}

bool IsMadeTemporary(ValueRef ref) { return ref < static_cast<std::uint32_t>(Engine.tempCounter); }

Value ReadSlot(TempSlot slot) {
    switch (static_cast<ValueType>(slot.tag)) {
        case ValueType::Number: return Value::FromNumber(std::bit_cast<float>(slot.payload));
        case ValueType::String: return Value::FromText(Table().temporaries.texts[slot.payload]);
        default: return Value{};
    }
}

void WriteSlot(TempSlot slot, const Value& value) {
    auto& texts = Table().temporaries.texts;
    if (value.type == ValueType::String) {
        if (static_cast<ValueType>(slot.tag) == ValueType::String) {
            texts[slot.payload] = value.text;
        } else {
            std::size_t before = texts.capacity();
            slot.payload = static_cast<std::uint32_t>(texts.size());
            texts.push_back(value.text);
            ChargeMemory((texts.capacity() - before) * sizeof(Text));
        }
    } else if (value.type == ValueType::Number) {
        slot.payload = std::bit_cast<std::uint32_t>(value.number);
    }
    slot.tag = static_cast<std::uint8_t>(value.type);
}

bool Exists(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).exists;
    return IsMadeTemporary(ref) || Table().pendingTemporaries.contains(ref);
}

// Takes the next temporary number, with its slot ready and set to None.
std::uint32_t NextTemporary() {
    TemporaryStore& store = Table().temporaries;
    std::uint32_t number = static_cast<std::uint32_t>(Engine.tempCounter);
    if (Engine.tempCounter == 0x7FFFFFFF) {
        // The numbering is full: no further temporary can be named. The run
        // ends; until it does, results land in the unused slot 0.
        RaiseRunEnd(RunEnd::OutOfMemory);
        return 0;
    }
    if (number >= store.capacity) {
        std::size_t wanted = static_cast<std::size_t>(number) + 1;
        std::ptrdiff_t tags = store.tagBytes.Commit(wanted);
        std::ptrdiff_t payload = store.payloadBytes.Commit(wanted * sizeof(std::uint32_t));
        if (tags < 0 || payload < 0) throw std::bad_alloc();
        ChargeMemory(static_cast<std::size_t>(tags + payload));
        std::size_t fits = std::min(store.tagBytes.committed(), store.payloadBytes.committed() / sizeof(std::uint32_t));
        store.capacity = static_cast<std::uint32_t>(std::min<std::size_t>(fits, 0x7FFFFFFFu));
    }
    ++Engine.tempCounter;
    SlotOf(number).tag = static_cast<std::uint8_t>(ValueType::None);
    return number;
}

// A script may have created the entry under the temporary's name before the
// counter got there: it then becomes the temporary, with its type.
void AdoptPendingEntry(std::uint32_t number) {
    auto& pending = Table().pendingTemporaries;
    if (pending.empty()) return;
    auto found = pending.find(number);
    if (found == pending.end()) return;
    WriteSlot(SlotOf(number), found->second);
    pending.erase(found);
}

}  // namespace

std::uint32_t InternSymbol(std::string_view name) {
    VariableTable& table = Table();
    auto found = table.symbolIds.find(name);
    if (found != table.symbolIds.end()) return found->second;
    Symbol symbol;
    symbol.name = std::string(name);
    if (std::uint32_t number = TemporaryNumberOf(name); number != 0) {
        symbol.ref = number;
    } else {
        symbol.ref = kVariableRefBit | static_cast<std::uint32_t>(table.variables.size());
        table.variables.emplace_back();
    }
    ChargeMemory(sizeof(Symbol) + sizeof(VariableEntry) + 2 * name.size() + 64);
    std::uint32_t id = static_cast<std::uint32_t>(table.symbols.size());
    table.symbols.push_back(std::move(symbol));
    table.symbolIds.emplace(std::string(name), id);
    return id;
}

const Symbol& SymbolAt(std::uint32_t symbol) { return Table().symbols[symbol]; }

void SetSymbolBuiltin(std::uint32_t symbol, BuiltinFn function) { Table().symbols[symbol].builtin = function; }

ValueRef MakeTemporaryNumber(float number) {
    std::uint32_t n = NextTemporary();
    AdoptPendingEntry(n);
    TempSlot slot = SlotOf(n);
    if (slot.tag == static_cast<std::uint8_t>(ValueType::None)) {
        slot.payload = std::bit_cast<std::uint32_t>(number);
        slot.tag = static_cast<std::uint8_t>(ValueType::Number);
    } else {
        AssignStored(n, Value::FromNumber(number));
    }
    return n;
}

ValueRef MakeTemporary(const Value& value) {
    if (value.type == ValueType::Number) return MakeTemporaryNumber(value.number);
    std::uint32_t n = NextTemporary();
    AdoptPendingEntry(n);
    TempSlot slot = SlotOf(n);
    if (value.type == ValueType::String && slot.tag == static_cast<std::uint8_t>(ValueType::None)) {
        // A fresh slot takes a text as it is.
        WriteSlot(slot, value);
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
        Assign(Table().pendingTemporaries[ref], value);
    }
    return ref;
}

ValueRef GetVariable(std::uint32_t symbol) {
    ValueRef ref = Table().symbols[symbol].ref;
    if (Exists(ref)) return ref;
    ReportError("use undefined varible\r\n");
    return MakeTemporaryNumber(0.0f);
}

Value LoadValue(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value;
    if (IsMadeTemporary(ref)) return ReadSlot(SlotOf(ref));
    auto& pending = Table().pendingTemporaries;
    auto found = pending.find(ref);
    return found != pending.end() ? found->second : Value{};
}

ValueType LoadType(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value.type;
    if (IsMadeTemporary(ref)) return static_cast<ValueType>(SlotOf(ref).tag);
    return LoadValue(ref).type;
}

float LoadNumber(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).value.number;
    if (IsMadeTemporary(ref)) {
        TempSlot slot = SlotOf(ref);
        return slot.tag == static_cast<std::uint8_t>(ValueType::Number) ? std::bit_cast<float>(slot.payload) : 0.0f;
    }
    return LoadValue(ref).number;
}

void AssignStored(ValueRef ref, const Value& source) {
    if (IsVariableRef(ref)) {
        Assign(Variable(ref).value, source);
        return;
    }
    if (!IsMadeTemporary(ref)) {
        Assign(Table().pendingTemporaries[ref], source);
        return;
    }
    TempSlot slot = SlotOf(ref);
    Value stored = ReadSlot(slot);
    Assign(stored, source);
    WriteSlot(slot, stored);
}

}  // namespace fennimarch
