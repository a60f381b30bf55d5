// Carries a run's output from the engine's thread to the window's without a
// lock per text: the engine's thread writes into a chunk and publishes how
// far it is filled; the window's thread reads up to there. A lock is taken
// once per chunk, and for each error text (which comes with its position).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "fennimarch.hpp"

class OutputChannel {
public:
    static constexpr std::size_t kChunkBytes = 256 * 1024;
    // While this many chunks wait, the writer waits: a script that prints
    // faster than the window takes output in cannot fill memory, and Stop
    // never leaves more than this to show.
    static constexpr std::size_t kMaxChunks = 16;
    static constexpr std::size_t kMaxWaitingBytes = kChunkBytes * kMaxChunks;

    // `wake` is called on the writer's thread when output waits and the
    // reader has not been told yet since its last Take.
    explicit OutputChannel(std::function<void()> wake);

    // Writer. `error` marks the text as an error line about that position.
    void Write(std::string_view text, const fennimarch::ErrorPosition* error = nullptr);

    // Reader. Hands every text written since the last Take to `piece`, in
    // order: plain output with a null position, each error text with its own.
    using Piece = std::function<void(std::string_view, const fennimarch::ErrorPosition*)>;
    void Take(const Piece& piece);
    // Drops what has been written so far.
    void Discard();
    // The writer never waits again and what it writes is dropped.
    void Abandon();
    // For the next run, while no writer runs.
    void Reset();

private:
    struct Chunk {
        explicit Chunk(std::size_t size);
        std::unique_ptr<char[]> bytes;
        std::size_t capacity;
        std::atomic<std::size_t> filled{0};
    };
    struct ErrorMark {
        std::uint64_t at;  // in the stream of everything written
        std::size_t length;
        fennimarch::ErrorPosition position;
    };

    // Writer: a chunk with room for `size` more bytes; false if abandoned.
    bool MakeRoom(std::size_t size);

    const std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable hasRoom_;
    std::deque<std::unique_ptr<Chunk>> chunks_;  // guarded; the back one is written
    std::deque<ErrorMark> errors_;               // guarded
    std::size_t takenInFront_ = 0;               // guarded
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> wakePending_{false};

    Chunk* current_ = nullptr;   // writer only
    std::uint64_t written_ = 0;  // writer only
    std::uint64_t taken_ = 0;    // reader only
};
