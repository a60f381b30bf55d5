// The temporary store: every temporary by number, the newest in a ring,
// the older ones packed in blocks (temporary_packing.cpp). Shared by the
// store's own files only; the engine uses variable_store.h.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "reserved_array.h"
#include "text_chunks.h"
#include "token.h"
#include "value.h"

namespace fennimarch {

// A temporary's number: they count up from 1 for the life of the process
// (or to the next reset), past any 32-bit limit.
using TemporaryNumber = std::uint64_t;

constexpr ValueRef kVariableRefBit = ValueRef{1} << 63;

// The last number the counter can reach: the next would read as a named
// variable's reference.
constexpr TemporaryNumber kLastNumber = kVariableRefBit - 1;

// One temporary's content: its type tag and a 4-byte payload (a Number's
// bits, or a String's index in `texts`).
struct StoredTemporary {
    std::uint8_t tag;
    std::uint32_t payload;
};

// A completed block of kBlock temporaries in the packed blocks. Each entry
// is of one of three kinds: stored; equal to the entry `period` before it;
// or paired: its payload differs from that earlier entry's by as much as
// that one's differs from the entry a further `period` before (modulo
// 2^32), in a block of the same period.
struct TemporaryBlock {
    std::uint64_t stored;  // bit j: entry j is stored
    std::uint64_t paired;  // bit j: entry j is paired
    // Where its first stored entry sits, counted from the first stored
    // entry of its group (TemporaryStore::kGroupBlocks blocks): 32 bits
    // serve however many entries are stored in all.
    std::uint32_t first;
    std::uint16_t period;  // 0: every entry is stored
    // The most blocks a read of one of its entries visits, and of one of
    // its entries together with the entry `period` before it.
    std::uint8_t valueHops;
    std::uint8_t pairHops;
};

// Temporaries by number (slot 0 unused). The newest kWindow of them sit in
// a ring, where the rule actions read and write them directly. Each block
// of kBlock temporaries, once complete, is also kept in the packed blocks,
// compactly: the passes of a loop make the same literals and mostly the
// same results pass after pass, so an entry equal to the one a period
// earlier is not stored again but found by going back period by period. A
// counter's results differ from the ones a period earlier by the same
// amount pass after pass, mostly by the same payload bits too: such an
// entry is not stored either, but rebuilt from the two before it (the sum
// of whole numbers is exact, whatever the payload means). A read visits at
// most kMaxHops blocks. A temporary written after its block was stored
// keeps its new content in `rewritten`.
struct TemporaryState {
    static constexpr std::uint32_t kWindow = 8192;
    static constexpr std::uint32_t kBlock = 64;
    static constexpr std::uint8_t kMaxHops = 63;
    // The longest period searched for. Taken as often as it reaches past a
    // block, it and twice it still lie within the ring.
    static constexpr std::uint32_t kReach = 2048;
    static constexpr std::uint32_t kFirstWait = 8;      // blocks between searches, at first
    static constexpr std::uint32_t kLongestWait = 256;  // after searches found nothing

    std::uint8_t ringTags[kWindow] = {};
    std::uint32_t ringPayload[kWindow] = {};
    // The period and hops of the newest complete blocks (TemporaryBlock's
    // `period`, `valueHops` << 16, `pairHops` << 24), by block number modulo
    // kRecentBlocks, for the blocks after them to look up.
    static constexpr std::uint32_t kRecentBlocks = kWindow / kBlock;
    std::uint32_t recentBlocks[kRecentBlocks] = {};
    std::deque<TemporaryBlock> blocks;  // the complete blocks, in order
    std::uint64_t firstBlock = 0;       // the number of blocks[0]: temporaries start at 1, or where a test starts them
    std::uint64_t packedBlocks = 0;     // the number of the first block not stored yet
    static constexpr std::uint32_t kGroupBlocks = 1u << 16;
    std::vector<std::uint64_t> groupStarts;  // the first stored entry of each group of blocks
    std::uint64_t storedEntries = 0;
    std::uint32_t period = 0;             // the period that repeated last
    std::uint32_t blocksSinceSearch = 0;  // blocks since a better period was searched for
    std::uint32_t searchWait = kFirstWait;
    // The periods taken last, newest first: loops that alternate come back
    // to them, and they are tried before a search goes through the ring.
    static constexpr int kLastPeriods = 4;
    std::uint32_t lastPeriods[kLastPeriods] = {};
    std::unordered_map<TemporaryNumber, StoredTemporary> rewritten;
    // The rule actions' inline paths: temporaries below `roomUntil` (0 while
    // an entry waits under a temporary's name) can be made directly in the
    // ring, and the newest `ringReach` read there (none while any is
    // rewritten).
    TemporaryNumber roomUntil = 0;
    std::uint32_t ringReach = kWindow;
    TemporaryNumber nextCheck = 0;  // the temporary before which blocks are stored again
};

// The store itself: its state, reset as one value, and what a reset keeps,
// the committed storage of the stored entries, to be written afresh, and
// the texts, which let theirs go.
struct TemporaryStore : TemporaryState {
    ReservedBytes tagBytes;           // the stored entries' tags
    ReservedBytes payloadBytes;       // the stored entries' payloads
    std::uint64_t entryCapacity = 0;  // what the committed storage holds
    TextChunks texts;

    std::uint8_t* storedTags() const { return tagBytes.data(); }
    std::uint32_t* storedPayload() const { return reinterpret_cast<std::uint32_t*>(payloadBytes.data()); }
};

// A temporary's slot in the ring of the newest ones.
inline std::uint32_t RingIndex(TemporaryNumber number) {
    return static_cast<std::uint32_t>(number) & (TemporaryStore::kWindow - 1);
}

// The one read of the ring: whether temporary `number` is among the newest
// ones, read there directly (none while any is rewritten), when the
// counter stands at `counter`; and its entry there.
[[gnu::always_inline]] inline bool InRingReach(const TemporaryStore& store, TemporaryNumber counter,
                                               TemporaryNumber number) {
    return counter - 1u - number < store.ringReach;
}
[[gnu::always_inline]] inline StoredTemporary RingEntry(const TemporaryStore& store, TemporaryNumber number) {
    return {store.ringTags[RingIndex(number)], store.ringPayload[RingIndex(number)]};
}

// The ring of the newest temporaries, on the account beside the storage.
std::size_t RingBytes(const TemporaryStore& store);
// Whether the block of `number` is packed already.
bool IsPacked(TemporaryNumber number);
// How far a block starting at `first` lies from the first temporary the
// store keeps: periods and pairs reach back no further.
TemporaryNumber SinceStart(TemporaryNumber first);

// Takes the next temporary number, with its slot ready and set to None.
TemporaryNumber NextTemporary();
// A script may have created the entry under the temporary's name before
// the counter got there: it then becomes the temporary, with its type.
void AdoptPendingEntry(TemporaryNumber number);
void WriteTemporary(TemporaryNumber number, StoredTemporary content);
void WriteValue(TemporaryNumber number, const Value& value);
Value ValueOf(StoredTemporary content);
// Keeps a temporary's text; returns its index.
std::uint32_t KeepText(Text&& text);

// The packing (temporary_packing.cpp): commits storage for one more
// block's entries when needed; packs the blocks complete before `number`;
// reads a packed temporary back.
void MakeRoomForBlock();
void StoreCompleteBlocks(TemporaryNumber number);
StoredTemporary UnpackTemporary(TemporaryNumber number);

// Forgets every temporary; returns the bytes of storage it keeps.
std::size_t ResetTemporaryStore();

}  // namespace fennimarch
