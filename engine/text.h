// Text: the byte string of a script value.
//
// Texts are immutable once made, so a text and the longer texts built from
// it by appending can share one buffer: appending to a text that ends where
// its buffer ends extends the buffer in place, and the new text is a longer
// view of the same bytes. A loop that appends to one text n times therefore
// holds O(total bytes) however many intermediate texts it keeps.
//
// A text of at most kSmall bytes needs no buffer: its bytes are held in the
// Text itself, in the room of the buffer's address and length. Most texts a
// script makes are that short (numbers, keys, single words), and they cost
// no allocation and no counting.
//
// The buffers are counted without atomics: texts live in the engine's state
// and are touched only by the run in progress, and runs never overlap (a
// host that runs scripts on other threads starts each run after the last
// one returned).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace fennimarch {

class Text {
public:
    Text() = default;
    explicit Text(std::string_view bytes);
    Text(const Text& other) noexcept : words_(other.words_) {
        if (Buffer* buffer = SharedBuffer()) ++buffer->holders;
    }
    Text(Text&& other) noexcept : words_(other.words_) { other.words_ = Words{}; }
    Text& operator=(const Text& other) noexcept {
        Text copy(other);
        Swap(copy);
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        Text taken(static_cast<Text&&>(other));
        Swap(taken);
        return *this;
    }
    ~Text() {
        Buffer* buffer = SharedBuffer();
        if (buffer != nullptr && --buffer->holders == 0) delete buffer;
    }

    std::string_view view() const {
        if (IsSmall()) return std::string_view(SmallBytes(), SmallLength());
        return words_.buffer ? std::string_view(words_.buffer->bytes.data(), words_.length) : std::string_view();
    }
    std::size_t size() const { return IsSmall() ? SmallLength() : words_.length; }
    bool empty() const { return size() == 0; }

    // What a text of `length` bytes, made with a buffer of that capacity,
    // takes from the heap: nothing for one held in place; else its bytes, the
    // buffer's header, and the allocator's bookkeeping. An empty text has no
    // buffer.
    static constexpr std::size_t HeldBytes(std::size_t length) {
        constexpr std::size_t kBookkeeping = 16;
        if (length <= kSmall) return 0;
        return sizeof(Buffer) + kBookkeeping + length + 1 + kBookkeeping;
    }

    // The text followed by `tail`. Shares this text's buffer when nothing was
    // appended to it yet; `growth` receives the bytes newly allocated, a
    // new buffer's header included. Long texts are copied in steps: none
    // when a stop ended the run on the way (nothing is then kept).
    std::optional<Text> Append(std::string_view tail, std::size_t& growth) const;

    // A copy of `bytes`, made in steps when they are long: none when a stop
    // ended the run on the way.
    static std::optional<Text> CopyInSteps(std::string_view bytes);

private:
    struct Buffer {
        std::size_t holders;
        std::string bytes;
    };

    // The buffer and the length; the length's most significant byte is
    // never set for a text with a buffer (no text is that long), so there,
    // at one end of the Text, a held text keeps kSmallFlag and its length,
    // and its bytes fill the rest. The order of the two words puts that
    // byte at the end on a little-endian machine and at the start on a
    // big-endian one, so the bytes are always in one piece.
    struct LittleEndianWords {
        Buffer* buffer = nullptr;
        std::size_t length = 0;
    };
    struct BigEndianWords {
        std::size_t length = 0;
        Buffer* buffer = nullptr;
    };
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    static constexpr bool kLittle = std::endian::native == std::endian::little;
    using Words = std::conditional_t<kLittle, LittleEndianWords, BigEndianWords>;
    static constexpr int kTopShift = 8 * (sizeof(std::size_t) - 1);
    static constexpr std::size_t kSmallFlag = 0x80;
    static constexpr std::size_t kSmallOffset = kLittle ? 0 : 1;

public:
    static constexpr std::size_t kSmall = sizeof(Words) - 1;

private:
    bool IsSmall() const { return (words_.length >> kTopShift) != 0; }
    std::size_t SmallLength() const { return (words_.length >> kTopShift) & (kSmallFlag - 1); }
    const char* SmallBytes() const { return reinterpret_cast<const char*>(&words_) + kSmallOffset; }
    Buffer* SharedBuffer() const { return IsSmall() ? nullptr : words_.buffer; }

    // Makes this empty Text hold `head` followed by `tail` (1 to kSmall
    // bytes in all).
    void HoldSmall(std::string_view head, std::string_view tail);
    Text(Buffer* buffer, std::size_t length) {
        words_.buffer = buffer;
        words_.length = length;
    }
    void Swap(Text& other) noexcept {
        Words mine = words_;
        words_ = other.words_;
        other.words_ = mine;
    }

    Words words_;
};

}  // namespace fennimarch
