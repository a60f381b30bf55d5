#include "variable_store.h"

#include <bit>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsMadeTemporary(ValueRef ref) { return ref < static_cast<std::uint32_t>(Engine.tempCounter); }

TemporaryStore& Store() { return Table().temporaries; }

// The ring of the newest temporaries, on the account beside the storage.
std::size_t RingBytes(const TemporaryStore& store) {
    return sizeof store.ringTags + sizeof store.ringPayload + sizeof store.ringRepeats;
}

std::uint32_t RingIndex(std::uint32_t number) { return number & (TemporaryStore::kWindow - 1); }

bool InLastingStore(std::uint32_t number) { return number / TemporaryStore::kBlock < Store().lastingBlocks; }

void WriteTemporary(std::uint32_t number, StoredTemporary content) {
    TemporaryStore& store = Store();
    if (InLastingStore(number)) {
        // Later blocks may repeat what the lasting store holds for it: that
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

void WriteValue(std::uint32_t number, const Value& value) {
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

// How many of every fourth entry of the block starting at `first` equal
// the entry `period` before them: a quick estimate of how well it repeats.
std::uint32_t RepeatsAt(std::uint32_t first, std::uint32_t period) {
    const TemporaryStore& store = Store();
    std::uint32_t repeats = 0;
    for (std::uint32_t n = first; n < first + TemporaryStore::kBlock; n += 4) {
        std::uint32_t i = RingIndex(n), j = RingIndex(n - period);
        repeats += store.ringTags[i] == store.ringTags[j] && store.ringPayload[i] == store.ringPayload[j];
    }
    return repeats;
}

// The distances back from temporary `number` (1 to `reach`, nearest first)
// of the ring's entries equal to it, at most `most` of them, in `found`;
// returns how many. Payloads are compared four at a time where the
// processor can: most entries differ.
int EqualEntriesBack(std::uint32_t number, std::uint32_t reach, std::uint32_t* found, int most) {
    const TemporaryStore& store = Store();
    const std::uint8_t tag = store.ringTags[RingIndex(number)];
    const std::uint32_t payload = store.ringPayload[RingIndex(number)];
    int count = 0;
    std::uint32_t back = 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(payload));
#endif
    while (back <= reach && count < most) {
#if defined(__SSE2__)
        // Entries back to back + 3, lowest index first, in one piece.
        const std::uint32_t low = RingIndex(number - back - 3);
        if (back + 3 <= reach && low + 4 <= TemporaryStore::kWindow) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(store.ringPayload + low));
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
            for (int k = 3; k >= 0 && count < most; --k) {
                if (((equal >> k) & 1) != 0 && store.ringTags[low + static_cast<std::uint32_t>(k)] == tag) {
                    found[count++] = back + 3 - static_cast<std::uint32_t>(k);
                }
            }
            back += 4;
            continue;
        }
#endif
        const std::uint32_t j = RingIndex(number - back);
        if (store.ringPayload[j] == payload && store.ringTags[j] == tag) found[count++] = back;
        ++back;
    }
    return count;
}

// A period better than `period` for the block starting at `first`: the
// best of the distances back to the nearest entries equal to a few of the
// block's entries. `period` when none is better. A search costs some
// thousand comparisons, so searches that find nothing wait longer and
// longer before the next.
std::uint32_t SearchPeriod(std::uint32_t first, std::uint32_t period) {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    if (++store.blocksSinceSearch < store.searchWait) return period;
    store.blocksSinceSearch = 0;
    std::uint32_t best = period;
    std::uint32_t bestRepeats = period != 0 ? RepeatsAt(first, period) : 0;
    const std::uint32_t reach = std::min(TemporaryStore::kReach, first - 1);
    for (std::uint32_t probe : {0u, kBlock / 3, 2 * kBlock / 3}) {
        std::uint32_t backs[3];
        const int matches = EqualEntriesBack(first + probe, reach, backs, 3);
        for (int m = 0; m < matches; ++m) {
            const std::uint32_t back = backs[m];
            if (back == best) continue;
            const std::uint32_t found = RepeatsAt(first, back);
            if (found > bestRepeats) {
                best = back;
                bestRepeats = found;
            }
        }
    }
    // A better period that repeats half of the samples at least.
    const bool found = best != period && bestRepeats >= kBlock / 8;
    store.searchWait = found ? TemporaryStore::kFirstWait : std::min(2 * store.searchWait, TemporaryStore::kLongestWait);
    return found ? best : period;
}

bool Grow(ReservedBytes& bytes, std::size_t wanted) {
    std::ptrdiff_t grown = bytes.Commit(wanted);
    if (grown < 0) throw std::bad_alloc();
    return ChargeMemory(static_cast<std::size_t>(grown));
}

// Commits storage for one more block's entries in the lasting store, when
// needed.
void MakeRoomForBlock() {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    if (static_cast<std::uint64_t>(store.storedEntries) + kBlock > store.entryCapacity) {
        const std::size_t wanted = static_cast<std::size_t>(store.storedEntries) + kBlock;
        Grow(store.tagBytes, wanted);
        Grow(store.payloadBytes, wanted * sizeof(std::uint32_t));
        store.entryCapacity = static_cast<std::uint32_t>(std::min<std::size_t>(
            {store.tagBytes.committed(), store.payloadBytes.committed() / sizeof(std::uint32_t), 0xFFFFFFFFu}));
    }
}

// Which of a block's entries are stored, and which take the step.
struct BlockMasks {
    std::uint64_t stored;
    std::uint64_t stepped;
};

// For each of a block's entries (`tags`, `payload`), how many steps back
// the entry a period earlier (`earlierTags`, `earlierPayload`, which is
// `earlierRepeats` steps from its stored entry) is plus one when the two are
// equal, or (`kSteps`) equal but for `step` added to the payload, and the
// chain may grow, else 0.
template <bool kSteps>
BlockMasks RepeatsInOnePiece(const std::uint8_t* tags, const std::uint32_t* payload, const std::uint8_t* earlierTags,
                             const std::uint32_t* earlierPayload, const std::uint8_t* earlierRepeats, std::uint32_t step,
                             std::uint8_t* repeats) {
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    std::uint64_t kept = 0;
    std::uint64_t stepped = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const __m128i longest = _mm_set1_epi8(static_cast<char>(TemporaryStore::kMaxRepeats));
    const __m128i steps = _mm_set1_epi32(static_cast<int>(step));
    for (std::uint32_t j = 0; j < kBlock; j += 16) {
        auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
        // Four groups of four payload comparisons, narrowed to sixteen bytes.
        __m128i e0 = load(earlierPayload + j), e1 = load(earlierPayload + j + 4);
        __m128i e2 = load(earlierPayload + j + 8), e3 = load(earlierPayload + j + 12);
        __m128i p0 = load(payload + j), p1 = load(payload + j + 4), p2 = load(payload + j + 8), p3 = load(payload + j + 12);
        __m128i samePayload = _mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(p0, e0), _mm_cmpeq_epi32(p1, e1)),
                                              _mm_packs_epi32(_mm_cmpeq_epi32(p2, e2), _mm_cmpeq_epi32(p3, e3)));
        __m128i sameTag = _mm_cmpeq_epi8(load(tags + j), load(earlierTags + j));
        __m128i earlier = load(earlierRepeats + j);
        __m128i mayGrow = _mm_and_si128(_mm_cmplt_epi8(earlier, longest), sameTag);
        __m128i repeating = _mm_and_si128(samePayload, mayGrow);
        if constexpr (kSteps) {
            __m128i stepPayload = _mm_packs_epi16(
                _mm_packs_epi32(_mm_cmpeq_epi32(p0, _mm_add_epi32(e0, steps)), _mm_cmpeq_epi32(p1, _mm_add_epi32(e1, steps))),
                _mm_packs_epi32(_mm_cmpeq_epi32(p2, _mm_add_epi32(e2, steps)), _mm_cmpeq_epi32(p3, _mm_add_epi32(e3, steps))));
            __m128i steps16 = _mm_andnot_si128(samePayload, _mm_and_si128(stepPayload, mayGrow));
            stepped |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(steps16))) << j;
            repeating = _mm_or_si128(repeating, steps16);
        }
        kept |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(repeating))) << j;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(repeats + j), _mm_and_si128(repeating, _mm_add_epi8(earlier, one)));
    }
#else
    for (std::uint32_t j = 0; j < kBlock; ++j) {
        const bool mayGrow = tags[j] == earlierTags[j] && earlierRepeats[j] < TemporaryStore::kMaxRepeats;
        const bool same = mayGrow && payload[j] == earlierPayload[j];
        const bool steps = kSteps && mayGrow && !same && payload[j] == earlierPayload[j] + step;
        stepped |= static_cast<std::uint64_t>(steps) << j;
        kept |= static_cast<std::uint64_t>(same || steps) << j;
        repeats[j] = same || steps ? static_cast<std::uint8_t>(earlierRepeats[j] + 1) : 0;
    }
#endif
    return {~kept, stepped};
}

// Writes the entries of the block starting at `first` that neither repeat
// the entry `block.period` before them nor take `block.step` from it (all
// of them for period 0) behind the stored entries, and marks them in
// `block`; returns how many.
std::uint32_t EncodeBlock(std::uint32_t first, TemporaryBlock& block) {
    // Locals throughout: byte stores may alias anything, and would make the
    // compiler reload every member on every entry.
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    constexpr std::uint32_t kMask = TemporaryStore::kWindow - 1;
    TemporaryStore& store = Store();
    const std::uint8_t* ringTags = store.ringTags;
    const std::uint32_t* ringPayload = store.ringPayload;
    std::uint8_t* ringRepeats = store.ringRepeats;
    const std::uint32_t period = block.period;
    const std::uint32_t at = first & kMask;  // blocks never wrap around the ring
    const std::uint32_t from = (first - period) & kMask;
    BlockMasks masks{};
    if (period >= kBlock && from + kBlock <= TemporaryStore::kWindow) {
        // The earlier entries lie before the block and in one piece: every
        // entry is decided on its own, sixteen at a time where the processor
        // can, and the block's repeats written in place (the earlier ones
        // lie a block or more before it).
        masks = block.step != 0 ? RepeatsInOnePiece<true>(ringTags + at, ringPayload + at, ringTags + from, ringPayload + from,
                                                           ringRepeats + from, block.step, ringRepeats + at)
                                : RepeatsInOnePiece<false>(ringTags + at, ringPayload + at, ringTags + from, ringPayload + from,
                                                            ringRepeats + from, 0, ringRepeats + at);
    } else {
        for (std::uint32_t j = 0; j < kBlock; ++j) {
            const std::uint32_t earlier = (first + j - period) & kMask;
            const bool mayGrow = period != 0 && ringTags[at + j] == ringTags[earlier] &&
                                 ringRepeats[earlier] < TemporaryStore::kMaxRepeats;
            const bool same = mayGrow && ringPayload[at + j] == ringPayload[earlier];
            const bool steps = mayGrow && !same && ringPayload[at + j] == ringPayload[earlier] + block.step;
            masks.stepped |= static_cast<std::uint64_t>(steps) << j;
            masks.stored |= static_cast<std::uint64_t>(!same && !steps) << j;
            ringRepeats[at + j] = same || steps ? static_cast<std::uint8_t>(ringRepeats[earlier] + 1) : 0;
        }
    }
    std::uint8_t* tags = store.storedTags() + store.storedEntries;
    std::uint32_t* payload = store.storedPayload() + store.storedEntries;
    const std::uint64_t stored = masks.stored;
    block.stored = stored;
    block.stepped = masks.stepped;
    if (stored == ~std::uint64_t{0}) {
        std::memcpy(tags, ringTags + at, kBlock);
        std::memcpy(payload, ringPayload + at, kBlock * sizeof(std::uint32_t));
        return kBlock;
    }
    std::uint32_t count = 0;
    for (std::uint64_t left = stored; left != 0; left &= left - 1) {
        const int j = std::countr_zero(left);
        tags[count] = ringTags[at + j];
        payload[count] = ringPayload[at + j];
        ++count;
    }
    return count;
}

// The period to encode with: a period shorter than a block is taken as
// often as it takes to reach past the block, so that no entry of the block
// waits for another.
std::uint32_t EncodingPeriod(std::uint32_t period) {
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    return period == 0 || period >= kBlock ? period : (kBlock + period - 1) / period * period;
}

// A step that more of the stored entries of an encoded block would take
// than take its own: the payload difference to the entry a period earlier
// shared by most of them (of the first few differences met), else the
// block's step. Like period searches, searches that find nothing wait
// longer and longer before the next.
std::uint32_t SearchStep(std::uint32_t first, const TemporaryBlock& block) {
    TemporaryStore& store = Store();
    if (block.period == 0 || ++store.blocksSinceStepSearch < store.stepSearchWait) return block.step;
    store.blocksSinceStepSearch = 0;
    std::uint32_t differences[TemporaryStore::kBlock];
    int count = 0;
    for (std::uint64_t left = block.stored; left != 0; left &= left - 1) {
        const std::uint32_t i = RingIndex(first + static_cast<std::uint32_t>(std::countr_zero(left)));
        const std::uint32_t j = RingIndex(i - block.period);
        if (store.ringTags[i] != store.ringTags[j] || store.ringRepeats[j] >= TemporaryStore::kMaxRepeats) continue;
        differences[count++] = store.ringPayload[i] - store.ringPayload[j];
    }
    std::uint32_t best = block.step;
    auto bestShare = static_cast<std::ptrdiff_t>(std::popcount(block.stepped));
    for (int k = 0; k < std::min(count, 8); ++k) {
        const std::ptrdiff_t share = std::count(differences, differences + count, differences[k]);
        if (share > bestShare) {
            best = differences[k];
            bestShare = share;
        }
    }
    store.stepSearchWait = best != block.step ? TemporaryStore::kFirstWait
                                              : std::min(2 * store.stepSearchWait, TemporaryStore::kLongestWait);
    return best;
}

// Keeps the complete block that starts at `first` in the lasting store,
// repeating with the last period and step that worked while they cover
// most of the block, else with better ones when a search finds them.
void StoreBlock(std::uint32_t first) {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    MakeRoomForBlock();
    const std::uint32_t period = EncodingPeriod(store.period);
    TemporaryBlock block{0, 0, store.storedEntries, period != 0 && period < first ? period : 0, store.step};
    std::uint32_t count = EncodeBlock(first, block);
    if (count > kBlock / 2 && first > kBlock) {
        const std::uint32_t better = SearchPeriod(first, store.period);
        if (better != store.period && EncodingPeriod(better) < first) {
            store.period = better;
            block.period = EncodingPeriod(better);
            count = EncodeBlock(first, block);
        }
    }
    if (count != 0) {
        // Each entry has one difference: the entries a new step takes are
        // the ones it finds, and the old step's are stored instead.
        const std::uint32_t better = SearchStep(first, block);
        if (better != block.step) {
            store.step = better;
            block.step = better;
            count = EncodeBlock(first, block);
        }
    }
    store.storedEntries += count;
    ChargeMemory(sizeof(TemporaryBlock));
    store.blocks.push_back(block);
    ++store.lastingBlocks;
}

bool Exists(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).exists;
    return IsMadeTemporary(ref) || Table().pendingTemporaries.contains(ref);
}

// Takes the next temporary number, with its slot ready and set to None.
std::uint32_t NextTemporary() {
    TemporaryStore& store = Store();
    std::uint32_t number = static_cast<std::uint32_t>(Engine.tempCounter);
    if (Engine.tempCounter == 0x7FFFFFFF) {
        // The numbering is full: no further temporary can be named. The run
        // ends; until it does, results land in the unused slot 0.
        RaiseRunEnd(RunEnd::OutOfMemory);
        return 0;
    }
    if (store.entryCapacity == 0) {
        // The ring and the lasting store's first storage come with the first
        // temporary, so that the memory account meets them where it always
        // met the temporaries' first storage.
        ChargeMemory(RingBytes(store));
        MakeRoomForBlock();
    }
    ++Engine.tempCounter;
    store.ringTags[RingIndex(number)] = static_cast<std::uint8_t>(ValueType::None);
    if (number + 1 >= store.nextCheck) {
        // Complete blocks go to the lasting store before the ring reuses
        // their entries, while the entries a period before them are still
        // there. The inline paths may go on until the ring would reach
        // entries that a block not stored yet compares with (a longest
        // period before it), and stop before the last number.
        while ((store.lastingBlocks + 1) * TemporaryStore::kBlock <= number) StoreBlock(store.lastingBlocks * TemporaryStore::kBlock);
        const std::uint64_t reach = static_cast<std::uint64_t>(store.lastingBlocks) * TemporaryStore::kBlock +
                                    TemporaryStore::kWindow - TemporaryStore::kReach - 2 * TemporaryStore::kBlock;
        store.nextCheck = static_cast<std::uint32_t>(std::min<std::uint64_t>(reach, 0x7FFFFFFFu));
        store.roomUntil = Table().pendingTemporaries.empty() ? store.nextCheck : 0;
    }
    return number;
}

// A script may have created the entry under the temporary's name before the
// counter got there: it then becomes the temporary, with its type.
void AdoptPendingEntry(std::uint32_t number) {
    auto& pending = Table().pendingTemporaries;
    if (pending.empty()) return;
    auto found = pending.find(number);
    if (found == pending.end()) return;
    WriteValue(number, found->second);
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

StoredTemporary ReadTemporary(std::uint32_t number) {
    const TemporaryStore& store = Store();
    const std::uint32_t newest = static_cast<std::uint32_t>(Engine.tempCounter) - 1u;
    if (newest - number < store.ringReach) {
        return {store.ringTags[RingIndex(number)], store.ringPayload[RingIndex(number)]};
    }
    if (!store.rewritten.empty()) {
        auto found = store.rewritten.find(number);
        if (found != store.rewritten.end()) return found->second;
    }
    const std::uint32_t counter = static_cast<std::uint32_t>(Engine.tempCounter);
    if (!InLastingStore(number) || number + TemporaryStore::kWindow >= counter) {
        return {store.ringTags[RingIndex(number)], store.ringPayload[RingIndex(number)]};
    }
    // Back period by period to where the entry is stored, adding up the
    // steps taken on the way.
    std::uint32_t steps = 0;
    for (;;) {
        const TemporaryBlock& block = store.blocks[number / TemporaryStore::kBlock];
        const std::uint32_t j = number % TemporaryStore::kBlock;
        if ((block.stored >> j) & 1) {
            const std::uint32_t at = block.first + static_cast<std::uint32_t>(std::popcount(block.stored & ((std::uint64_t{1} << j) - 1)));
            return {store.storedTags()[at], store.storedPayload()[at] + steps};
        }
        if ((block.stepped >> j) & 1) steps += block.step;
        number -= block.period;
    }
}

ValueRef MakeTemporaryNumber(float number) {
    std::uint32_t n = NextTemporary();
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
    std::uint32_t n = NextTemporary();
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
        const std::uint32_t newest = static_cast<std::uint32_t>(Engine.tempCounter) - 1u;
        // The newest temporaries are read in the ring directly.
        const StoredTemporary content = newest - ref < store.ringReach
                                            ? StoredTemporary{store.ringTags[RingIndex(ref)], store.ringPayload[RingIndex(ref)]}
                                            : ReadTemporary(ref);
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
        return content.tag == static_cast<std::uint8_t>(ValueType::Number) ? std::bit_cast<float>(content.payload) : 0.0f;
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
    VariableTable& table = Table();
    table.symbols.clear();
    table.symbolIds.clear();
    table.variables.clear();
    table.pendingTemporaries.clear();
    table.temporaries.texts.Clear();  // its growth is charged afresh
    // The numbering starts again: no block is kept, and periods, steps and
    // repeats are found afresh, as at the start.
    TemporaryStore& store = table.temporaries;
    store.blocks.clear();
    store.lastingBlocks = 0;
    store.storedEntries = 0;
    store.period = 0;
    store.blocksSinceSearch = 0;
    store.searchWait = TemporaryStore::kFirstWait;
    store.step = 0;
    store.blocksSinceStepSearch = 0;
    store.stepSearchWait = TemporaryStore::kFirstWait;
    store.rewritten.clear();
    store.roomUntil = 0;
    store.ringReach = TemporaryStore::kWindow;
    store.nextCheck = 0;
    std::fill(std::begin(store.ringTags), std::end(store.ringTags), std::uint8_t{0});
    std::fill(std::begin(store.ringPayload), std::end(store.ringPayload), std::uint32_t{0});
    std::fill(std::begin(store.ringRepeats), std::end(store.ringRepeats), std::uint8_t{0});
    Engine.tempCounter = 1;
    // The ring was charged with the first temporary made, which also made
    // the first storage; it stays charged with the storage it came with.
    const std::size_t ring = store.entryCapacity != 0 ? RingBytes(store) : 0;
    return store.tagBytes.committed() + store.payloadBytes.committed() + ring;
}

}  // namespace fennimarch
