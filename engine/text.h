// Text: the byte string of a script value.
//
// Texts are immutable once made, so a text and the longer texts built from
// it by appending can share one buffer: appending to a text that ends where
// its buffer ends extends the buffer in place, and the new text is a longer
// view of the same bytes. A loop that appends to one text n times therefore
// holds O(total bytes) however many intermediate texts it keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fennimarch {

class Text {
public:
    Text() = default;
    explicit Text(std::string_view bytes);

    std::string_view view() const {
        return buffer_ ? std::string_view(buffer_->data(), length_) : std::string_view();
    }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // The text followed by `tail`. Shares this text's buffer when nothing was
    // appended to it yet; `growth` receives the bytes newly allocated.
    Text Append(std::string_view tail, std::size_t& growth) const;

private:
    Text(std::shared_ptr<std::string> buffer, std::size_t length)
        : buffer_(std::move(buffer)), length_(length) {}

    std::shared_ptr<std::string> buffer_;
    std::size_t length_ = 0;
};

}  // namespace fennimarch
