#include "text.h"

namespace fennimarch {

Text::Text(std::string_view bytes)
    : buffer_(bytes.empty() ? nullptr : std::make_shared<std::string>(bytes)),
      length_(bytes.size()) {}

Text Text::Append(std::string_view tail, std::size_t& growth) const {
    growth = 0;
    if (tail.empty()) return *this;
    if (buffer_ && buffer_->size() == length_) {
        // Nobody has extended this buffer past us: grow it in place. A tail
        // that lies inside the buffer itself is copied out first, since the
        // buffer may move while it grows.
        const char* data = buffer_->data();
        std::string copy;
        if (tail.data() >= data && tail.data() < data + buffer_->size()) {
            copy.assign(tail);
            tail = copy;
        }
        std::size_t before = buffer_->capacity();
        buffer_->append(tail);
        growth = buffer_->capacity() - before;
        return Text(buffer_, length_ + tail.size());
    }
    auto fresh = std::make_shared<std::string>();
    fresh->reserve(length_ + tail.size());
    fresh->append(view());
    fresh->append(tail);
    growth = fresh->capacity();
    return Text(std::move(fresh), length_ + tail.size());
}

}  // namespace fennimarch
