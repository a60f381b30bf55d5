#include "text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "text_steps.h"

namespace fennimarch {

namespace {

// Copies `count` bytes, at most 16, with fixed-size moves that may overlap:
// short copies are the common case, and cheaper so than through memcpy's
// general path.
void CopyShort(char* to, const char* from, std::size_t count) {
    if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

// Appends `tail` to `bytes` in steps, growing the capacity as appending
// would (to the length needed, or twice the capacity when that is more);
// `growth` receives what the capacity grew by. A stop on the way leaves
// `bytes` as it was. `tail` may lie in `bytes`: it stays where it is until
// the end.
bool GrowInSteps(std::string& bytes, std::string_view tail, std::size_t& growth) {
    const std::size_t length = bytes.size();
    const std::size_t before = bytes.capacity();
    if (before - length >= tail.size()) {
        if (!AppendInSteps(bytes, tail)) {
            bytes.resize(length);
            return false;
        }
        return true;
    }
    std::string larger;
    larger.reserve(std::max(length + tail.size(), 2 * before));
    if (!AppendInSteps(larger, bytes) || !AppendInSteps(larger, tail)) return false;
    bytes.swap(larger);
    growth = bytes.capacity() - before;
    return true;
}

}  // namespace

void Text::HoldSmall(std::string_view head, std::string_view tail) {
    // The flag and length first: the bytes then fill the rest of both
    // words. Neither part can lie in this Text, which is new.
    words_.length = (kSmallFlag | (head.size() + tail.size())) << kTopShift;
    char* bytes = reinterpret_cast<char*>(&words_) + kSmallOffset;
    CopyShort(bytes, head.data(), head.size());
    CopyShort(bytes + head.size(), tail.data(), tail.size());
}

Text::Text(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() <= kSmall) {
        HoldSmall(bytes, std::string_view());
        return;
    }
    words_.buffer = new Buffer{1, std::string(bytes)};
    words_.length = bytes.size();
}

std::optional<Text> Text::CopyInSteps(std::string_view bytes) {
    if (bytes.size() <= kTextStep) return Text(bytes);
    std::unique_ptr<Buffer> buffer(new Buffer{1, std::string()});
    buffer->bytes.reserve(bytes.size());
    if (!AppendInSteps(buffer->bytes, bytes)) return std::nullopt;
    return Text(buffer.release(), bytes.size());
}

std::optional<Text> Text::Append(std::string_view tail, std::size_t& growth) const {
    growth = 0;
    if (tail.empty()) return *this;
    const std::size_t length = size();
    if (length + tail.size() <= kSmall) {
        Text joined;
        joined.HoldSmall(view(), tail);
        return joined;
    }
    Buffer* buffer = SharedBuffer();
    if (buffer != nullptr && buffer->bytes.size() == length) {
        // Nobody has extended this buffer past us: grow it in place. A tail
        // that lies inside the buffer itself is copied out first, since the
        // buffer may move while it grows.
        std::string& bytes = buffer->bytes;
        if (length + tail.size() > kTextStep) {
            if (!GrowInSteps(bytes, tail, growth)) return std::nullopt;
            ++buffer->holders;
            return Text(buffer, length + tail.size());
        }
        const char* data = bytes.data();
        std::string copy;
        if (tail.data() >= data && tail.data() < data + bytes.size()) {
            copy.assign(tail);
            tail = copy;
        }
        std::size_t before = bytes.capacity();
        bytes.append(tail);
        growth = bytes.capacity() - before;
        ++buffer->holders;
        return Text(buffer, length + tail.size());
    }
    // Owned here until it is filled, in case the allocation fails.
    std::unique_ptr<Buffer> fresh(new Buffer{1, std::string()});
    fresh->bytes.reserve(length + tail.size());
    if (!AppendInSteps(fresh->bytes, view()) || !AppendInSteps(fresh->bytes, tail)) return std::nullopt;
    growth = HeldBytes(fresh->bytes.capacity());
    return Text(fresh.release(), length + tail.size());
}

}  // namespace fennimarch
