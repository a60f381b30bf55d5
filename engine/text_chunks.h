// The texts of the String temporaries, by index, in chunks that never move:
// growing never copies the texts already kept, and never holds an old and a
// new array at once, as a vector's growth would. A chunk's slots are made
// only as texts are kept in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "text.h"

namespace fennimarch {

class TextChunks {
public:
    static constexpr std::size_t kChunk = 1024;

    TextChunks() = default;
    TextChunks(const TextChunks&) = delete;
    TextChunks& operator=(const TextChunks&) = delete;
    ~TextChunks() { Clear(); }

    Text& operator[](std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    std::size_t size() const { return size_; }
    void Swap(TextChunks& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(size_, other.size_);
    }

    // Keeps `text` behind the others; `grown` receives the bytes newly
    // allocated for it (a chunk, and the growth of the chunk list).
    // Indices are 32 bits: once they are all taken, it is as if memory ran
    // out.
    std::uint32_t Add(Text&& text, std::size_t& grown) {
        grown = size_ == chunks_.size() * kChunk ? AddChunk() : 0;
        std::construct_at(&(*this)[static_cast<std::uint32_t>(size_)], std::move(text));
        return static_cast<std::uint32_t>(size_++);
    }

    // Lets every text and chunk go.
    void Clear() {
        for (std::size_t i = 0; i < size_; ++i) std::destroy_at(&(*this)[static_cast<std::uint32_t>(i)]);
        for (Text* chunk : chunks_) ::operator delete(chunk);
        std::vector<Text*>().swap(chunks_);
        size_ = 0;
    }

private:
    // Out of line, so that the common case stays small. Returns the bytes
    // allocated. The list has room before the chunk is allocated, so that
    // no failure can lose it.
    [[gnu::noinline]] std::size_t AddChunk() {
        if (size_ + kChunk > std::size_t{0xFFFFFFFF}) throw std::bad_alloc();
        const std::size_t listBefore = chunks_.capacity();
        if (chunks_.size() == chunks_.capacity()) chunks_.reserve(2 * chunks_.size() + 1);
        chunks_.push_back(static_cast<Text*>(::operator new(kChunk * sizeof(Text))));
        return kChunk * sizeof(Text) + (chunks_.capacity() - listBefore) * sizeof(chunks_[0]);
    }

    std::vector<Text*> chunks_;
    std::size_t size_ = 0;
};

}  // namespace fennimarch
