// The temporary store: the numbering, the ring of the newest temporaries,
// and reads and writes wherever a temporary is kept.
#include <algorithm>
#include <bit>

#include "engine_state.h"
#include "memory_account.h"
#include "temporary_store.h"

namespace fennimarch {
namespace {

VariableTable& Table() { return Engine.variableTable; }
TemporaryStore& Store() { return Table().temporaries; }

}  // namespace

std::size_t RingBytes(const TemporaryStore& store) {
    return sizeof store.ringTags + sizeof store.ringPayload + sizeof store.recentBlocks;
}

bool IsPacked(TemporaryNumber number) { return number / TemporaryStore::kBlock < Store().packedBlocks; }

TemporaryNumber SinceStart(TemporaryNumber first) { return first - Store().firstBlock * TemporaryStore::kBlock; }

void WriteTemporary(TemporaryNumber number, StoredTemporary content) {
    TemporaryStore& store = Store();
    if (IsPacked(number)) {
        // Later blocks may repeat what the packed blocks holds for it: that
        // stays, and the new content is kept aside.
        if (!store.rewritten.contains(number)) ChargeMemory(sizeof(StoredTemporary) + 32);
        store.rewritten[number] = content;
        store.ringReach = 0;
        return;
    }
    store.ringTags[RingIndex(number)] = content.tag;
    store.ringPayload[RingIndex(number)] = content.payload;
}

Value ValueOf(StoredTemporary content) {
    switch (static_cast<ValueType>(content.tag)) {
        case ValueType::Number: return Value::FromNumber(std::bit_cast<float>(content.payload));
        case ValueType::String: return Value::FromText(Store().texts[content.payload]);
        default: return Value{};
    }
}

// Keeps a temporary's text; returns its index.
std::uint32_t KeepText(Text&& text) {
    std::size_t grown = 0;
    const std::uint32_t index = Store().texts.Add(std::move(text), grown);
    if (grown != 0) ChargeMemory(grown);
    return index;
}

void WriteValue(TemporaryNumber number, const Value& value) {
    StoredTemporary content = ReadTemporary(number);
    if (value.type == ValueType::String) {
        if (static_cast<ValueType>(content.tag) == ValueType::String) {
            Store().texts[content.payload] = value.text;
        } else {
            content.payload = KeepText(Text(value.text));
        }
    } else if (value.type == ValueType::Number) {
        content.payload = std::bit_cast<std::uint32_t>(value.number);
    }
    content.tag = static_cast<std::uint8_t>(value.type);
    WriteTemporary(number, content);
}

// Takes the next temporary number, with its slot ready and set to None.
TemporaryNumber NextTemporary() {
    TemporaryStore& store = Store();
    const TemporaryNumber number = Engine.tempCounter;
    if (number == kLastNumber) {
        // The numbering is full: no further temporary can be named. The run
        // ends; until it does, results land in the unused slot 0.
        RaiseRunEnd(RunEnd::OutOfMemory);
        return 0;
    }
    if (store.entryCapacity == 0) {
        // The ring and the packed blocks's first storage come with the first
        // temporary, so that the memory account meets them where it always
        // met the temporaries' first storage.
        ChargeMemory(RingBytes(store));
        MakeRoomForBlock();
    }
    ++Engine.tempCounter;
    store.ringTags[RingIndex(number)] = static_cast<std::uint8_t>(ValueType::None);
    if (number + 1 >= store.nextCheck) StoreCompleteBlocks(number);
    return number;
}

// A script may have created the entry under the temporary's name before the
// counter got there: it then becomes the temporary, with its type.
void AdoptPendingEntry(TemporaryNumber number) {
    auto& pending = Table().pendingTemporaries;
    if (pending.empty()) return;
    auto found = pending.find(number);
    if (found == pending.end()) return;
    WriteValue(number, found->second);
    pending.erase(found);
}

StoredTemporary ReadTemporary(TemporaryNumber number) {
    const TemporaryStore& store = Store();
    if (InRingReach(store, Engine.tempCounter, number)) return RingEntry(store, number);
    if (!store.rewritten.empty()) {
        auto found = store.rewritten.find(number);
        if (found != store.rewritten.end()) return found->second;
    }
    if (!IsPacked(number) || number + TemporaryStore::kWindow >= Engine.tempCounter) return RingEntry(store, number);
    // Before the first block kept, where a test started the numbering.
    if (number / TemporaryStore::kBlock < store.firstBlock) return {static_cast<std::uint8_t>(ValueType::None), 0};
    return UnpackTemporary(number);
}

void StartNumberingAt(TemporaryNumber number) {
    TemporaryStore& store = Store();
    Engine.tempCounter = number;
    store.firstBlock = number / TemporaryStore::kBlock;
    store.packedBlocks = store.firstBlock;
}

std::size_t ResetTemporaryStore() {
    TemporaryStore& store = Store();
    store.texts.Clear();  // its growth is charged afresh
    // The numbering starts again: no block is kept, and periods are found
    // afresh, as at the start.
    static_cast<TemporaryState&>(store) = TemporaryState{};
    Engine.tempCounter = 1;
    // The ring was charged with the first temporary made, which also made
    // the first storage; it stays charged with the storage it came with.
    const std::size_t ring = store.entryCapacity != 0 ? RingBytes(store) : 0;
    return store.tagBytes.committed() + store.payloadBytes.committed() + ring;
}

}  // namespace fennimarch
