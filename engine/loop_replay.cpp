// The registry of recorded loop passes of the current run.
#include "loop_replay.h"

#include "memory_account.h"

namespace fennimarch {

PassRecording* PassRecordings::Start(std::uint32_t position, int state) {
    ChargeMemory(sizeof(PassRecording) + 64);
    auto recording = std::make_unique<PassRecording>();
    recording->position = position;
    recording->state = static_cast<std::int16_t>(state);
    PassRecording* started = recording.get();
    byKey[Key(position, state)] = std::move(recording);
    std::uint32_t bit = Bit(position);
    maybe[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    return started;
}

void PassRecordings::Clear() {
    byKey.clear();
    for (auto& word : maybe) word = 0;
}

}  // namespace fennimarch
