// The packing of complete blocks of temporaries: each entry is stored, or
// repeats the one a period before, or pairs with it (the same difference
// as the period before); the period is searched for now and then; a read
// goes back period by period to a stored entry.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine_state.h"
#include "memory_account.h"
#include "temporary_store.h"

namespace fennimarch {
namespace {

VariableTable& Table() { return Engine.variableTable; }
TemporaryStore& Store() { return Table().temporaries; }

}  // namespace

namespace {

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
    for (std::uint32_t last : store.lastPeriods) {
        if (last == 0 || last == best || last >= SinceStart(first)) continue;
        const std::uint32_t found = RepeatsAt(first, last);
        if (found > bestRepeats) {
            best = last;
            bestRepeats = found;
        }
    }
    if (best != period && bestRepeats >= kEnough) return best;
    const std::uint32_t reach =
        static_cast<std::uint32_t>(std::min<TemporaryNumber>(TemporaryStore::kReach, SinceStart(first) - 1));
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

}  // namespace

// Commits storage for one more block's entries in the packed blocks, when
// needed.
void MakeRoomForBlock() {
    TemporaryStore& store = Store();
    constexpr std::uint32_t kBlock = TemporaryStore::kBlock;
    if (store.storedEntries + kBlock > store.entryCapacity) {
        const std::size_t wanted = static_cast<std::size_t>(store.storedEntries) + kBlock;
        Grow(store.tagBytes, wanted);
        Grow(store.payloadBytes, wanted * sizeof(std::uint32_t));
        store.entryCapacity =
            std::min<std::size_t>(store.tagBytes.committed(), store.payloadBytes.committed() / sizeof(std::uint32_t));
    }
}

namespace {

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
        const std::uint32_t i = RingIndex(first + j), e = RingIndex(first + j - period),
                            f = RingIndex(first + j - 2 * period);
        const bool keeps =
            pairs ? tags[i] == tags[e] && tags[e] == tags[f] && payload[i] - payload[e] == payload[e] - payload[f]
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
            masks = links.pairs ? CompareInOnePiece<true>(ringTags + at, ringPayload + at, ringTags + from,
                                                          ringPayload + from, ringTags + eldest, ringPayload + eldest)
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
    const int valueHops =
        std::max({stored != 0 ? 1 : 0, repeated ? links.valueHops + 1 : 0, masks.paired != 0 ? links.pairHops + 1 : 0});
    const int pairHops =
        std::max((stored != 0 || repeated) ? links.valueHops + 1 : 0, masks.paired != 0 ? links.pairHops + 1 : 0);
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
void RememberPeriod(std::uint32_t period) {
    std::uint32_t* last = Store().lastPeriods;
    std::uint32_t* end = last + TemporaryStore::kLastPeriods;
    std::uint32_t* at = std::find(last, end, period);
    std::copy_backward(last, at == end ? end - 1 : at, at == end ? end : at + 1);
    last[0] = period;
}

// Keeps the complete block that starts at `first` in the packed blocks,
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
                RememberPeriod(better);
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
        block.period | static_cast<std::uint32_t>(block.valueHops) << 16 |
        static_cast<std::uint32_t>(block.pairHops) << 24;
    store.blocks.push_back(block);
    ++store.packedBlocks;
}

}  // namespace

// Complete blocks go to the packed blocks before the ring reuses their
// entries, while the entries one and two periods before them are still
// there. The inline paths may go on until the ring would reach entries that
// a block not stored yet compares with (two longest periods before it), and
// stop before the last number. Out of line: most temporaries are taken
// without it.
[[gnu::noinline]] void StoreCompleteBlocks(TemporaryNumber number) {
    TemporaryStore& store = Store();
    const std::uint64_t packed = store.packedBlocks;
    while ((store.packedBlocks + 1) * TemporaryStore::kBlock <= number)
        StoreBlock(store.packedBlocks * TemporaryStore::kBlock);
    // The blocks' marks, charged together.
    if (store.packedBlocks != packed) ChargeMemory((store.packedBlocks - packed) * sizeof(TemporaryBlock));
    const TemporaryNumber reach = store.packedBlocks * TemporaryStore::kBlock + TemporaryStore::kWindow -
                                  2 * TemporaryStore::kReach - 2 * TemporaryStore::kBlock;
    store.nextCheck = std::min<TemporaryNumber>(reach, kLastNumber);
    store.roomUntil = Table().pendingTemporaries.empty() ? store.nextCheck : 0;
}

StoredTemporary UnpackTemporary(TemporaryNumber number) {
    const TemporaryStore& store = Store();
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
            const std::uint64_t at =
                store.groupStarts[index / TemporaryStore::kGroupBlocks] + block.first +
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

}  // namespace fennimarch
