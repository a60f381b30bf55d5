#include "text.h"

#include <memory>

namespace fennimarch {

Text::Text(std::string_view bytes)
    : buffer_(bytes.empty() ? nullptr : new Buffer{1, std::string(bytes)}), length_(bytes.size()) {}

Text Text::Append(std::string_view tail, std::size_t& growth) const {
    growth = 0;
    if (tail.empty()) return *this;
    if (buffer_ && buffer_->bytes.size() == length_) {
        // Nobody has extended this buffer past us: grow it in place. A tail
        // that lies inside the buffer itself is copied out first, since the
        // buffer may move while it grows.
        std::string& bytes = buffer_->bytes;
        const char* data = bytes.data();
        std::string copy;
        if (tail.data() >= data && tail.data() < data + bytes.size()) {
            copy.assign(tail);
            tail = copy;
        }
        std::size_t before = bytes.capacity();
        bytes.append(tail);
        growth = bytes.capacity() - before;
        ++buffer_->holders;
        return Text(buffer_, length_ + tail.size());
    }
    // Owned here until it is filled, in case the allocation fails.
    std::unique_ptr<Buffer> fresh(new Buffer{1, std::string()});
    fresh->bytes.reserve(length_ + tail.size());
    fresh->bytes.append(view());
    fresh->bytes.append(tail);
    growth = HeldBytes(fresh->bytes.capacity());
    return Text(fresh.release(), length_ + tail.size());
}

}  // namespace fennimarch
