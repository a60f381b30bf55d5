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

// The last number the counter can reach: the next would read as a named
// variable's reference.
constexpr TemporaryNumber kLastNumber = kVariableRefBit - 1;

bool IsVariableRef(ValueRef ref) { return (ref & kVariableRefBit) != 0; }
VariableEntry& Variable(ValueRef ref) { return Table().variables[ref & ~kVariableRefBit]; }

// The number N of a name written exactly as temporary N is named, else 0.
// Numbers from 2^63 on, which no count reaches, name plain variables.
TemporaryNumber TemporaryNumberOf(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return 0;
    std::string_view digits = name.substr(kTemporaryPrefix.size());
    // 19 digits hold every number below 2^63 and cannot overflow 64 bits.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9' || digits.size() > 19) return 0;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number < kVariableRefBit ? number : 0;
}

bool IsMadeTemporary(ValueRef ref) { return ref < Engine.tempCounter; }

TemporaryStore& Store() { return Table().temporaries; }

// The ring of the newest temporaries, on the account beside the storage.
std::size_t RingBytes(const TemporaryStore& store) {
    return sizeof store.ringTags + sizeof store.ringPayload + sizeof store.recentBlocks;
}

bool InLastingStore(TemporaryNumber number) { return number / TemporaryStore::kBlock < Store().lastingBlocks; }

// How far a block starting at `first` lies from the first temporary the
// store keeps: periods and pairs reach back no further.
TemporaryNumber SinceStart(TemporaryNumber first) { return first - Store().firstBlock * TemporaryStore::kBlock; }

void WriteTemporary(TemporaryNumber number, StoredTemporary content) {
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

// How many of every fourth entry of the block starting at `first` equal
// the entry `period` before them: a quick estimate of how well it repeats.
std::uint32_t RepeatsAt(TemporaryNumber first, std::uint32_t period) {
    const TemporaryStore& store = Store();
    std::uint32_t repeats = 0;
    for (TemporaryNumber n = first; n < first + TemporaryStore::kBlock; n += 4) {
        std::uint32_t i = RingIndex(n), j = RingIndex(n - period);
        repeats += store.ringTags[i] == store.ringTags[j] && store.ringPayload[i] == store.ringPayload[j];
    }
    return repeats;
}

// The distances back from temporary `number` (1 to `reach`, nearest first)
// of the ring's entries equal to it, at most `most` of them, in `found`;
// returns how many. Payloads are compared four at a time where the
// processor can: most entries differ.
int EqualEntriesBack(TemporaryNumber number, std::uint32_t reach, std::uint32_t* found, int most) {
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

// A period better than `period` for the block starting at `first`, by
// samples of the block: one of the periods taken last when one repeats half
// of them, else the best of the distances back to the nearest entries equal
// to a few of the block's entries. `period` when none is better.
std::uint32_t SearchPeriod(TemporaryNumber first, std::uint32_t period) {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    constexpr std::uint32_t kEnough = kBlock / 8;  // of the kBlock / 4 samples
    std::uint32_t best = period;
    std::uint32_t bestRepeats = period != 0 ? RepeatsAt(first, period) : 0;
    for (std::uint32_t known : store.knownPeriods) {
        if (known == 0 || known == best || known >= SinceStart(first)) continue;
        const std::uint32_t found = RepeatsAt(first, known);
        if (found > bestRepeats) {
            best = known;
            bestRepeats = found;
        }
    }
    if (best != period && bestRepeats >= kEnough) return best;
    const std::uint32_t reach = static_cast<std::uint32_t>(std::min<TemporaryNumber>(TemporaryStore::kReach, SinceStart(first) - 1));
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
    return bestRepeats >= kEnough ? best : period;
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
    if (store.storedEntries + kBlock > store.entryCapacity) {
        const std::size_t wanted = static_cast<std::size_t>(store.storedEntries) + kBlock;
        Grow(store.tagBytes, wanted);
        Grow(store.payloadBytes, wanted * sizeof(std::uint32_t));
        store.entryCapacity = std::min<std::size_t>(store.tagBytes.committed(), store.payloadBytes.committed() / sizeof(std::uint32_t));
    }
}

// Which of a block's entries are stored, and which paired.
struct BlockMasks {
    std::uint64_t stored;
    std::uint64_t paired;
};

// The kinds of the entries of the block starting at `first`, taken against
// the ones `period` (nonzero) before them: with `pairs`, whether each pairs
// with the one before it, else whether it repeats it. One entry at a time:
// for earlier entries that wrap around the ring, and where the processor
// has no SIMD.
BlockMasks CompareEntries(TemporaryNumber first, std::uint32_t period, bool pairs) {
    const TemporaryStore& store = Store();
    const std::uint8_t* tags = store.ringTags;
    const std::uint32_t* payload = store.ringPayload;
    std::uint64_t kept = 0;
    for (std::uint32_t j = 0; j < TemporaryStore::kBlock; ++j) {
        const std::uint32_t i = RingIndex(first + j), e = RingIndex(first + j - period), f = RingIndex(first + j - 2 * period);
        const bool keeps = pairs ? tags[i] == tags[e] && tags[e] == tags[f] && payload[i] - payload[e] == payload[e] - payload[f]
                                 : tags[i] == tags[e] && payload[i] == payload[e];
        kept |= static_cast<std::uint64_t>(keeps) << j;
    }
    return {~kept, pairs ? kept : 0};
}

#if defined(__SSE2__)
// CompareEntries (kPairs for `pairs`) for a block whose earlier entries
// (`earlierTags`, `earlierPayload`) and, with kPairs, the entries before
// those (`eldest...`) each lie in one piece, sixteen entries at a time.
// Where pairs may be taken only they are looked for: an entry equal to the
// one before it whose difference to the one before that is 0 pairs with it
// too, and where it is not, the one more entry stored costs less than
// comparing every entry twice.
template <bool kPairs>
BlockMasks CompareInOnePiece(const std::uint8_t* tags, const std::uint32_t* payload, const std::uint8_t* earlierTags,
                             const std::uint32_t* earlierPayload, const std::uint8_t* eldestTags,
                             const std::uint32_t* eldestPayload) {
    auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
    std::uint64_t kept = 0;
    for (std::uint32_t j = 0; j < TemporaryStore::kBlock; j += 16) {
        __m128i four[4];
        for (std::uint32_t q = 0; q < 4; ++q) {
            const __m128i p = load(payload + j + 4 * q);
            const __m128i e = load(earlierPayload + j + 4 * q);
            // p - e == e - eldest, as p + eldest == 2e: each payload loaded once.
            four[q] = kPairs ? _mm_cmpeq_epi32(_mm_add_epi32(p, load(eldestPayload + j + 4 * q)), _mm_add_epi32(e, e))
                             : _mm_cmpeq_epi32(p, e);
        }
        // Narrowed to sixteen bytes.
        __m128i sixteen = _mm_packs_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
        const __m128i earlier = load(earlierTags + j);
        sixteen = _mm_and_si128(sixteen, _mm_cmpeq_epi8(load(tags + j), earlier));
        if constexpr (kPairs) sixteen = _mm_and_si128(sixteen, _mm_cmpeq_epi8(earlier, load(eldestTags + j)));
        kept |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(sixteen))) << j;
    }
    return {~kept, kPairs ? kept : 0};
}
#endif

// What a block of period `period` may take from the blocks its earlier
// entries lie in: repeats, and pairs, while reads stay within kMaxHops
// blocks; pairs only where those blocks have the same period, so that a
// read can carry the difference along.
struct BlockLinks {
    bool repeats = false;
    bool pairs = false;
    std::uint8_t valueHops = 0;  // the most of the blocks before
    std::uint8_t pairHops = 0;
};

BlockLinks LinksOf(TemporaryNumber first, std::uint32_t period) {
    BlockLinks links;
    if (period == 0) return links;
    const TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    constexpr std::uint32_t kRecent = TemporaryStore::kRecentBlocks - 1;
    const std::uint32_t low = store.recentBlocks[((first - period) / kBlock) & kRecent];
    const std::uint32_t high = store.recentBlocks[((first - period + kBlock - 1) / kBlock) & kRecent];
    links.valueHops = static_cast<std::uint8_t>(std::max((low >> 16) & 0xFF, (high >> 16) & 0xFF));
    links.pairHops = static_cast<std::uint8_t>(std::max(low >> 24, high >> 24));
    links.repeats = links.valueHops < TemporaryStore::kMaxHops;
    links.pairs = links.repeats && links.pairHops < TemporaryStore::kMaxHops && (low & 0xFFFF) == period &&
                  (high & 0xFFFF) == period && SinceStart(first) >= 2 * period;
    return links;
}

// Writes the entries of the block starting at `first` that neither repeat
// the entry `block.period` before them nor pair with it (all of them for
// period 0) behind the stored entries, and marks them in `block`; returns
// how many.
std::uint32_t EncodeBlock(TemporaryNumber first, TemporaryBlock& block) {
    // Locals throughout: byte stores may alias anything, and would make the
    // compiler reload every member on every entry.
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    TemporaryStore& store = Store();
    const std::uint8_t* ringTags = store.ringTags;
    const std::uint32_t* ringPayload = store.ringPayload;
    const std::uint32_t period = block.period;
    const std::uint32_t at = RingIndex(first);  // blocks never wrap around the ring
    const BlockLinks links = LinksOf(first, period);
    BlockMasks masks{~std::uint64_t{0}, 0};
    if (links.repeats) {
#if defined(__SSE2__)
        const std::uint32_t from = RingIndex(first - period);
        const std::uint32_t eldest = RingIndex(first - 2 * period);
        if (from + kBlock <= TemporaryStore::kWindow && (!links.pairs || eldest + kBlock <= TemporaryStore::kWindow)) {
            masks = links.pairs ? CompareInOnePiece<true>(ringTags + at, ringPayload + at, ringTags + from, ringPayload + from,
                                                          ringTags + eldest, ringPayload + eldest)
                                : CompareInOnePiece<false>(ringTags + at, ringPayload + at, ringTags + from,
                                                           ringPayload + from, nullptr, nullptr);
        } else {
            masks = CompareEntries(first, period, links.pairs);
        }
#else
        masks = CompareEntries(first, period, links.pairs);
#endif
    }
    const std::uint64_t stored = masks.stored;
    block.stored = stored;
    block.paired = masks.paired;
    // A read of a stored entry ends there, but the difference to the entry
    // before it goes on back; a repeated one goes on as the earlier entry's
    // read, a paired one as the earlier entry's read with its difference.
    const bool repeated = (stored | masks.paired) != ~std::uint64_t{0};
    const int valueHops = std::max({stored != 0 ? 1 : 0, repeated ? links.valueHops + 1 : 0,
                                    masks.paired != 0 ? links.pairHops + 1 : 0});
    const int pairHops = std::max((stored != 0 || repeated) ? links.valueHops + 1 : 0, masks.paired != 0 ? links.pairHops + 1 : 0);
    block.valueHops = static_cast<std::uint8_t>(valueHops);
    block.pairHops = static_cast<std::uint8_t>(pairHops);
    std::uint8_t* tags = store.storedTags() + store.storedEntries;
    std::uint32_t* payload = store.storedPayload() + store.storedEntries;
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

// Puts `period` first among the periods taken last.
void TakeKnownPeriod(std::uint32_t period) {
    std::uint32_t* known = Store().knownPeriods;
    std::uint32_t* end = known + TemporaryStore::kKnownPeriods;
    std::uint32_t* at = std::find(known, end, period);
    std::copy_backward(known, at == end ? end - 1 : at, at == end ? end : at + 1);
    known[0] = period;
}

// Keeps the complete block that starts at `first` in the lasting store,
// repeating with the last period that worked while it covers most of the
// block, else with a better one when a search finds it.
void StoreBlock(TemporaryNumber first) {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    MakeRoomForBlock();
    const TemporaryNumber since = SinceStart(first);
    if (since / kBlock % TemporaryStore::kGroupBlocks == 0) {
        ChargeMemory(sizeof(std::uint64_t));
        store.groupStarts.push_back(store.storedEntries);
    }
    const std::uint32_t period = EncodingPeriod(store.period);
    const auto offset = static_cast<std::uint32_t>(store.storedEntries - store.groupStarts.back());
    TemporaryBlock block{0, 0, offset, static_cast<std::uint16_t>(period != 0 && period < since ? period : 0), 0, 0};
    std::uint32_t count = EncodeBlock(first, block);
    // A search costs up to some thousand comparisons: searches that do not
    // save an eighth of a block wait longer and longer before the next.
    if (count > kBlock / 2 && since > kBlock && ++store.blocksSinceSearch >= store.searchWait) {
        store.blocksSinceSearch = 0;
        const std::uint32_t before = count;
        const std::uint32_t better = SearchPeriod(first, store.period);
        if (better != store.period && EncodingPeriod(better) < since) {
            TemporaryBlock trial = block;
            trial.period = static_cast<std::uint16_t>(EncodingPeriod(better));
            const std::uint32_t tried = EncodeBlock(first, trial);
            if (tried < count) {
                store.period = better;
                TakeKnownPeriod(better);
                block = trial;
                count = tried;
            } else {
                EncodeBlock(first, block);  // its stored entries written again
            }
        }
        store.searchWait = count + kBlock / 8 <= before ? TemporaryStore::kFirstWait
                                                        : std::min(2 * store.searchWait, TemporaryStore::kLongestWait);
    }
    store.storedEntries += count;
    store.recentBlocks[(first / kBlock) & (TemporaryStore::kRecentBlocks - 1)] =
        block.period | static_cast<std::uint32_t>(block.valueHops) << 16 | static_cast<std::uint32_t>(block.pairHops) << 24;
    store.blocks.push_back(block);
    ++store.lastingBlocks;
}

bool Exists(ValueRef ref) {
    if (IsVariableRef(ref)) return Variable(ref).exists;
    return IsMadeTemporary(ref) || Table().pendingTemporaries.contains(ref);
}

// Complete blocks go to the lasting store before the ring reuses their
// entries, while the entries one and two periods before them are still
// there. The inline paths may go on until the ring would reach entries that
// a block not stored yet compares with (two longest periods before it), and
// stop before the last number. Out of line: most temporaries are taken
// without it.
[[gnu::noinline]] void StoreCompleteBlocks(TemporaryNumber number) {
    TemporaryStore& store = Store();
    const std::uint64_t lasting = store.lastingBlocks;
    while ((store.lastingBlocks + 1) * TemporaryStore::kBlock <= number) StoreBlock(store.lastingBlocks * TemporaryStore::kBlock);
    // The blocks' marks, charged together.
    if (store.lastingBlocks != lasting) ChargeMemory((store.lastingBlocks - lasting) * sizeof(TemporaryBlock));
    const TemporaryNumber reach = store.lastingBlocks * TemporaryStore::kBlock + TemporaryStore::kWindow -
                                  2 * TemporaryStore::kReach - 2 * TemporaryStore::kBlock;
    store.nextCheck = std::min<TemporaryNumber>(reach, kLastNumber);
    store.roomUntil = Table().pendingTemporaries.empty() ? store.nextCheck : 0;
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
        // The ring and the lasting store's first storage come with the first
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

}  // namespace

std::uint32_t InternSymbol(std::string_view name) {
    VariableTable& table = Table();
    auto found = table.symbolIds.find(name);
    if (found != table.symbolIds.end()) return found->second;
    Symbol symbol;
    symbol.name = std::string(name);
    if (TemporaryNumber number = TemporaryNumberOf(name); number != 0) {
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

StoredTemporary ReadTemporary(TemporaryNumber number) {
    const TemporaryStore& store = Store();
    const TemporaryNumber newest = Engine.tempCounter - 1u;
    if (newest - number < store.ringReach) {
        return {store.ringTags[RingIndex(number)], store.ringPayload[RingIndex(number)]};
    }
    if (!store.rewritten.empty()) {
        auto found = store.rewritten.find(number);
        if (found != store.rewritten.end()) return found->second;
    }
    if (!InLastingStore(number) || number + TemporaryStore::kWindow >= Engine.tempCounter) {
        return {store.ringTags[RingIndex(number)], store.ringPayload[RingIndex(number)]};
    }
    // Before the first block kept, where a test started the numbering.
    if (number / TemporaryStore::kBlock < store.firstBlock) return {static_cast<std::uint8_t>(ValueType::None), 0};
    // Back period by period to where the entry is stored. On the way the
    // content is `scale` times the payload of the entry reached, plus
    // `carried` times its difference to the entry a period before it, plus
    // `sum`: a repeat keeps the payload and drops the difference, a pair
    // adds the difference to the payload and keeps it, and a stored entry
    // with a difference still carried leaves the entry before it to take
    // (all modulo 2^32, as the differences were found).
    std::uint32_t scale = 1;
    std::uint32_t carried = 0;
    std::uint32_t sum = 0;
    for (;;) {
        const std::uint64_t index = number / TemporaryStore::kBlock - store.firstBlock;
        const TemporaryBlock& block = store.blocks[index];
        const std::uint32_t j = number % TemporaryStore::kBlock;
        if ((block.stored >> j) & 1) {
            const std::uint64_t at = store.groupStarts[index / TemporaryStore::kGroupBlocks] + block.first +
                                     static_cast<std::uint32_t>(std::popcount(block.stored & ((std::uint64_t{1} << j) - 1)));
            sum += (scale + carried) * store.storedPayload()[at];
            // Repeats and pairs have the tag of the entries they follow.
            if (carried == 0) return {store.storedTags()[at], sum};
            scale = 0u - carried;
            carried = 0;
        } else if ((block.paired >> j) & 1) {
            carried += scale;
        } else {
            carried = 0;
        }
        number -= block.period;
    }
}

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
        const TemporaryNumber newest = Engine.tempCounter - 1u;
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

void StartNumberingAt(TemporaryNumber number) {
    TemporaryStore& store = Store();
    Engine.tempCounter = number;
    store.firstBlock = number / TemporaryStore::kBlock;
    store.lastingBlocks = store.firstBlock;
}

std::size_t ResetVariableStore() {
    VariableTable& table = Table();
    table.symbols.clear();
    table.symbolIds.clear();
    table.variables.clear();
    table.pendingTemporaries.clear();
    table.temporaries.texts.Clear();  // its growth is charged afresh
    // The numbering starts again: no block is kept, and periods are found
    // afresh, as at the start.
    TemporaryStore& store = table.temporaries;
    store.blocks.clear();
    store.firstBlock = 0;
    store.lastingBlocks = 0;
    store.groupStarts.clear();
    store.storedEntries = 0;
    store.period = 0;
    store.blocksSinceSearch = 0;
    store.searchWait = TemporaryStore::kFirstWait;
    std::fill(std::begin(store.knownPeriods), std::end(store.knownPeriods), std::uint32_t{0});
    store.rewritten.clear();
    store.roomUntil = 0;
    store.ringReach = TemporaryStore::kWindow;
    store.nextCheck = 0;
    std::fill(std::begin(store.ringTags), std::end(store.ringTags), std::uint8_t{0});
    std::fill(std::begin(store.ringPayload), std::end(store.ringPayload), std::uint32_t{0});
    std::fill(std::begin(store.recentBlocks), std::end(store.recentBlocks), std::uint32_t{0});
    Engine.tempCounter = 1;
    // The ring was charged with the first temporary made, which also made
    // the first storage; it stays charged with the storage it came with.
    const std::size_t ring = store.entryCapacity != 0 ? RingBytes(store) : 0;
    return store.tagBytes.committed() + store.payloadBytes.committed() + ring;
}

}  // namespace fennimarch
