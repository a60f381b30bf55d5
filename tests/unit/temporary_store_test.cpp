// The temporary store keeps every temporary's exact content however it
// packs them: many passes that repeat each other with a period, periods that
// change, texts among the numbers, and temporaries changed long after they
// were made.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_state.h"
#include "fennimarch.hpp"
#include "variable_access.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

struct Expected {
    ValueType type;
    std::uint32_t bits;  // a Number's
    std::string text;    // a String's
};

void ExpectStored(ValueRef ref, const Expected& expected) {
    const Value value = LoadValue(ref);
    ASSERT_EQ(value.type, expected.type) << "temporary " << ref;
    if (expected.type == ValueType::Number) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value.number), expected.bits) << "temporary " << ref;
        const StoredNumber peeked = PeekStored(ref);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(peeked.number), expected.bits) << "temporary " << ref;
    } else {
        ASSERT_EQ(value.text.view(), expected.text) << "temporary " << ref;
    }
}

TEST(TemporaryStore, EveryTemporaryKeepsItsContent) {
    const ValueRef first = static_cast<ValueRef>(Engine.tempCounter);
    std::vector<Expected> made;
    // Stretches with different periods (one that changes within a pass
    // length, one longer than a block, none at all), each pass holding
    // literals that repeat, a counter that does not, now and then a text,
    // and a negative zero that must not be taken for zero. Passes of period
    // 5 also hold a second counter, going down in fractions through zero,
    // whose payload steps change with its exponent and sign.
    const int periods[] = {4, 7, 150, 1, 0, 33, 4, 5};
    std::uint32_t counter = 0;
    for (int period : periods) {
        for (int k = 0; k < 20000; ++k) {
            const int phase = period == 0 ? k : k % period;
            if (phase == 0 || period == 0) ++counter;
            ValueRef ref;
            if (phase == 2 && k % 9 == 0) {
                const std::string text = "t" + std::to_string(k);
                ref = MakeTemporary(Value::FromText(text));
                made.push_back({ValueType::String, 0, text});
            } else {
                float number = phase == 0   ? static_cast<float>(counter)
                               : phase == 3 ? -0.0f
                                            : static_cast<float>(phase);
                if (period == 0) number = static_cast<float>(k) * 0.5f;
                if (period == 5 && phase == 1) number = 300.0f - static_cast<float>(counter) * 0.375f;
                ref = (k % 2 == 0) ? MakeTemporaryNumber(number) : MakeTemporary(Value::FromNumber(number));
                made.push_back({ValueType::Number, std::bit_cast<std::uint32_t>(number), ""});
            }
            ASSERT_EQ(ref, first + made.size() - 1);
        }
    }
    for (std::size_t i = 0; i < made.size(); ++i) ExpectStored(first + static_cast<ValueRef>(i), made[i]);

    // Changed long after: each alone, while the temporaries that repeated
    // them keep their own content.
    for (std::size_t i = 5; i < made.size(); i += 997) {
        if (made[i].type != ValueType::Number) continue;
        AssignStored(first + static_cast<ValueRef>(i), Value::FromNumber(-123.0f));
        made[i].bits = std::bit_cast<std::uint32_t>(-123.0f);
    }
    for (std::size_t i = 0; i < made.size(); ++i) ExpectStored(first + static_cast<ValueRef>(i), made[i]);
    // And temporaries made after those changes still pack and read right.
    const std::size_t before = made.size();
    for (int k = 0; k < 10000; ++k) {
        const float number = static_cast<float>(k % 5 == 4 ? k : k % 5);
        MakeTemporaryNumber(number);
        made.push_back({ValueType::Number, std::bit_cast<std::uint32_t>(number), ""});
    }
    for (std::size_t i = before; i < made.size(); ++i) ExpectStored(first + static_cast<ValueRef>(i), made[i]);
}

// Makes the temporaries `make` describes, pass by pass, and checks that
// every one reads back exactly, from wherever the store keeps it.
template <typename MakeEntry>
void ExpectEveryEntryKept(int passes, int passLength, MakeEntry make) {
    const ValueRef first = static_cast<ValueRef>(Engine.tempCounter);
    std::vector<Expected> made;
    for (int pass = 0; pass < passes; ++pass) {
        for (int column = 0; column < passLength; ++column) {
            const Expected entry = make(pass, column);
            if (entry.type == ValueType::String) {
                MakeTemporary(Value::FromText(entry.text));
            } else {
                MakeTemporaryNumber(std::bit_cast<float>(entry.bits));
            }
            made.push_back(entry);
        }
    }
    for (std::size_t i = 0; i < made.size(); ++i) ExpectStored(first + static_cast<ValueRef>(i), made[i]);
}

Expected NumberBits(std::uint32_t bits) { return {ValueType::Number, bits, ""}; }
Expected Number(float number) { return NumberBits(std::bit_cast<std::uint32_t>(number)); }

// Counters whose payloads step by the same amount pass after pass are
// rebuilt from the entries before them: the sums must be exact however the
// payloads wrap, change step, or share their columns with texts.
TEST(TemporaryStore, CountersAreRebuiltExactly) {
    struct Case {
        const char* what;
        int passes;
        int passLength;
        Expected (*make)(int pass, int column);
    };
    const Case cases[] = {
        {"payloads wrapping around 2^32", 6000, 5,
         [](int pass, int column) {
             const std::uint32_t wrapping = 0xFFFFF000u + 977u * static_cast<std::uint32_t>(pass);
             switch (column) {
                 case 0: return Number(1.0f);
                 case 1: return NumberBits(wrapping);
                 case 2: return Number(pass % 400 < 399 ? 1.0f : 0.0f);
                 case 3: return NumberBits(0u - 3u * static_cast<std::uint32_t>(pass));
                 default: return Number(-0.0f);
             }
         }},
        {"fractions through zero, steps changing with the exponent", 8000, 3,
         [](int pass, int column) {
             const float counter = 300.0f - static_cast<float>(pass) * 0.375f;
             return column == 0 ? Number(counter) : column == 1 ? Number(counter * 0.5f) : Number(2.5f);
         }},
        {"texts now and then in a counter's column", 9000, 4,
         [](int pass, int column) {
             if (column == 2 && pass % 7 == 3) return Expected{ValueType::String, 0, "t" + std::to_string(pass)};
             return column == 0 ? Number(static_cast<float>(pass)) : Number(static_cast<float>(column * pass % 11));
         }},
        {"a counter that restarts and a pass length that changes", 12000, 1,
         [](int pass, int) {
             // Passes of 6 entries, then 9, then 6 again; the counter
             // restarts every 700 passes' worth of entries.
             const int length = pass < 4000 || pass >= 8000 ? 6 : 9;
             const int column = pass % length;
             return column == 1 ? Number(static_cast<float>(pass % 700)) : Number(static_cast<float>(column));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectEveryEntryKept(c.passes, c.passLength, c.make);
    }
    // However long the runs that repeat, a read visits a bounded number of
    // blocks.
    for (const TemporaryBlock& block : Engine.variableTable.temporaries.blocks) {
        ASSERT_LE(block.valueHops, TemporaryStore::kMaxHops + 1);
    }
}

// After a reset the numbering's counters are rebuilt from the new
// numbering's entries, not from the old one's.
TEST(TemporaryStore, AResetRebuildsFromTheNewNumbering) {
    ExpectEveryEntryKept(10000, 3,
                         [](int pass, int column) { return Number(static_cast<float>(column == 0 ? pass : 7)); });
    ASSERT_TRUE(ResetEngine());
    ExpectEveryEntryKept(10000, 3,
                         [](int pass, int column) { return Number(static_cast<float>(column == 1 ? 2 * pass : -1)); });
}

// After a reset the account holds what the store keeps for reuse: its
// committed storage and the ring of the newest temporaries, which the next
// numbering's first temporary does not charge again.
TEST(TemporaryStore, ResetLeavesWhatItKeepsOnTheAccount) {
    MakeTemporaryNumber(1.0f);
    ASSERT_TRUE(ResetEngine());
    const TemporaryStore& store = Engine.variableTable.temporaries;
    const std::size_t kept = store.tagBytes.committed() + store.payloadBytes.committed() + sizeof store.ringTags +
                             sizeof store.ringPayload + sizeof store.recentBlocks;
    EXPECT_EQ(Engine.memory.used, kept);
    MakeTemporaryNumber(2.0f);
    EXPECT_EQ(Engine.memory.used, kept);
}

}  // namespace
}  // namespace fennimarch
