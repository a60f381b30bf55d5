#include "output/output_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

OutputChannel::Chunk::Chunk(std::size_t size) : bytes(std::make_unique_for_overwrite<char[]>(size)), capacity(size) {}

OutputChannel::OutputChannel(std::function<void()> wake) : wake_(std::move(wake)) {}

void OutputChannel::Write(std::string_view text, const fennimarch::ErrorPosition* error) {
    if (text.empty() || abandoned_.load(std::memory_order_relaxed)) {
        return;
    }
    std::size_t filled = current_ != nullptr ? current_->filled.load(std::memory_order_relaxed) : 0;
    if (current_ == nullptr || current_->capacity - filled < text.size()) {
        if (!MakeRoom(text.size())) {
            return;
        }
        filled = 0;
    }
    if (error != nullptr) {
        // Before the bytes are published, so a reader that sees them sees the mark.
        std::lock_guard lock(mutex_);
        errors_.push_back({written_, text.size(), *error});
    }
    std::memcpy(current_->bytes.get() + filled, text.data(), text.size());
    // Sequentially consistent with the reader's clearing of wakePending_ and
    // its reading of `filled`: one of the two sees the other, so no text is
    // left unannounced.
    current_->filled.store(filled + text.size(), std::memory_order_seq_cst);
    written_ += text.size();
    if (!wakePending_.load(std::memory_order_seq_cst) && !wakePending_.exchange(true)) {
        wake_();
    }
}

bool OutputChannel::MakeRoom(std::size_t size) {
    std::unique_lock lock(mutex_);
    hasRoom_.wait(lock, [this] { return abandoned_.load() || chunks_.size() < kMaxChunks; });
    if (abandoned_.load()) {
        return false;
    }
    chunks_.push_back(std::make_unique<Chunk>(std::max(size, kChunkBytes)));
    current_ = chunks_.back().get();
    return true;
}

void OutputChannel::Take(const Piece& piece) {
    // Cleared first: what is written from now on wakes the reader again.
    wakePending_.store(false, std::memory_order_seq_cst);
    struct Span {
        const char* bytes;
        std::size_t length;
    };
    std::vector<Span> spans;
    std::vector<std::unique_ptr<Chunk>> done;  // freed once their bytes are handed on
    std::vector<ErrorMark> errors;
    {
        std::lock_guard lock(mutex_);
        std::size_t takenInBack = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const std::size_t from = i == 0 ? takenInFront_ : 0;
            const std::size_t to = chunks_[i]->filled.load(std::memory_order_seq_cst);
            if (to > from) {
                spans.push_back({chunks_[i]->bytes.get() + from, to - from});
            }
            takenInBack = std::max(from, to);
        }
        // Every chunk but the one being written is complete.
        while (chunks_.size() > 1) {
            done.push_back(std::move(chunks_.front()));
            chunks_.pop_front();
            takenInFront_ = 0;
        }
        takenInFront_ = takenInBack;
        std::uint64_t end = taken_;
        for (const Span& span : spans) {
            end += span.length;
        }
        while (!errors_.empty() && errors_.front().at < end) {
            errors.push_back(errors_.front());
            errors_.pop_front();
        }
    }
    hasRoom_.notify_one();
    // The back chunk's last published length was read above; its bytes
    // before it do not change any more.
    auto error = errors.begin();
    for (const Span& span : spans) {
        std::string_view rest(span.bytes, span.length);
        while (!rest.empty()) {
            if (error != errors.end() && error->at == taken_) {
                piece(rest.substr(0, error->length), &error->position);
                rest.remove_prefix(error->length);
                taken_ += error->length;
                ++error;
                continue;
            }
            const std::size_t plain = error != errors.end() && error->at - taken_ < rest.size()
                                          ? static_cast<std::size_t>(error->at - taken_)
                                          : rest.size();
            piece(rest.substr(0, plain), nullptr);
            rest.remove_prefix(plain);
            taken_ += plain;
        }
    }
}

void OutputChannel::Discard() {
    Take([](std::string_view, const fennimarch::ErrorPosition*) {});
}

void OutputChannel::Abandon() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    hasRoom_.notify_all();
}

void OutputChannel::Reset() {
    std::lock_guard lock(mutex_);
    chunks_.clear();
    errors_.clear();
    takenInFront_ = 0;
    current_ = nullptr;
    written_ = 0;
    taken_ = 0;
    abandoned_ = false;
    wakePending_ = false;
}
