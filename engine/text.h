// Text: the byte string of a script value.
//
// Texts are immutable once made, so a text and the longer texts built from
// it by appending can share one buffer: appending to a text that ends where
// its buffer ends extends the buffer in place, and the new text is a longer
// view of the same bytes. A loop that appends to one text n times therefore
// holds O(total bytes) however many intermediate texts it keeps.
//
// The buffers are counted without atomics: texts live in the engine's state
// and are touched only by the run in progress, and runs never overlap (a
// host that runs scripts on other threads starts each run after the last
// one returned).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace fennimarch {

class Text {
public:
    Text() = default;
    explicit Text(std::string_view bytes);
    Text(const Text& other) noexcept : buffer_(other.buffer_), length_(other.length_) {
        if (buffer_ != nullptr) ++buffer_->holders;
    }
    Text(Text&& other) noexcept
        : buffer_(std::exchange(other.buffer_, nullptr)), length_(std::exchange(other.length_, 0)) {}
    Text& operator=(const Text& other) noexcept {
        Text copy(other);
        Swap(copy);
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        Text taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~Text() {
        if (buffer_ != nullptr && --buffer_->holders == 0) delete buffer_;
    }

    std::string_view view() const {
        return buffer_ ? std::string_view(buffer_->bytes.data(), length_) : std::string_view();
    }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // What a buffer of `length` bytes made for a text takes from the heap:
    // its bytes beyond those held in place, its header, and the allocator's
    // bookkeeping. An empty text has no buffer.
    static constexpr std::size_t HeldBytes(std::size_t length) {
        constexpr std::size_t kBookkeeping = 16;
        if (length == 0) return 0;
        const std::size_t outOfPlace = length < sizeof(std::string) ? 0 : length + 1 + kBookkeeping;
        return sizeof(Buffer) + kBookkeeping + outOfPlace;
    }

    // The text followed by `tail`. Shares this text's buffer when nothing was
    // appended to it yet; `growth` receives the bytes newly allocated, a
    // new buffer's header included.
    Text Append(std::string_view tail, std::size_t& growth) const;

private:
    struct Buffer {
        std::size_t holders;
        std::string bytes;
    };

    Text(Buffer* buffer, std::size_t length) : buffer_(buffer), length_(length) {}
    void Swap(Text& other) noexcept {
        std::swap(buffer_, other.buffer_);
        std::swap(length_, other.length_);
    }

    Buffer* buffer_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace fennimarch
