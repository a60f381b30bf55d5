/*
 * Measures a run in two ways at once: the parse counts statements by line, while a second thread
 * samples the line it is on. Start sets up both and switches the counting on last. Finish stops
 * both, then joins counts and samples into one row for each line where a token starts. The rows
 * stay in the engine state until the next profiled start, and the C functions at the end switch
 * profiling and hand the rows out.
 */
#include "profile/run_profile.h"

#include <sys/prctl.h>
#include <time.h>

#include <cstdint>
#include <new>
#include <system_error>

#include "engine_state.h"

namespace fennimarch {

// Begin, Stop, then the results: the sampling thread writes plain, unlocked fields, and only the
// join in Stop makes them readable elsewhere. The thread holds `this`, so the object must stay in
// place while it runs.
class LineSampler {
public:
    explicit LineSampler(std::size_t lines) : samples_(lines, 0) {}
    ~LineSampler() { Stop(); }

    void Begin() {
        thread_ = std::thread([this] { Loop(); });
    }
    void Stop() {
        // Makes a second Stop, or one without a Begin, do nothing; the destructor relies on it
        // after Finish.
        if (!thread_.joinable()) return;
        stop_.store(true, std::memory_order_release);
        thread_.join();
    }
    // After Stop.
    const std::vector<std::uint64_t>& Samples() const { return samples_; }
    std::uint64_t Total() const { return total_; }

private:
    static constexpr long kIntervalNanoseconds = 100'000;

    void Loop() {
        // The default slack of the sleeps (50 us) would stretch the interval by half.
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        const std::atomic<std::int32_t>& line = Engine.profile.currentLine;
        while (!stop_.load(std::memory_order_acquire)) {
            timespec interval{0, kIntervalNanoseconds};
            nanosleep(&interval, nullptr);
            // Relaxed is enough: the line number stands alone, and no other data is read on the
            // strength of it.
            const auto at = static_cast<std::size_t>(line.load(std::memory_order_relaxed));
            if (at < samples_.size()) ++samples_[at];
            ++total_;
        }
    }

    std::vector<std::uint64_t> samples_;  // by line
    std::uint64_t total_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

namespace {

// The lines where a token of the run's text starts, in order.
std::vector<int> TokenLines() {
    struct Found {
        std::vector<int> lines;
        std::uint32_t nextLineStart = 0;  // tokens before it are on the line found last
        bool outOfMemory = false;
    } found;
    // Captures nothing, so that it converts to a plain function pointer; its state travels through
    // `user`. Running out of memory is noted and thrown again after the tokenizer has returned, so
    // no exception crosses it.
    auto receive = [](void* user, const fennimarch_token_span* token) -> bool {
        auto& into = *static_cast<Found*>(user);
        const auto start = static_cast<std::uint32_t>(token->start);
        if (!into.lines.empty() && start < into.nextLineStart) return true;
        const int line = LineOf(Engine.lines, start);
        const std::vector<std::uint32_t>& starts = Engine.lines.starts;
        into.nextLineStart =
            static_cast<std::size_t>(line) < starts.size() ? starts[static_cast<std::size_t>(line)] : UINT32_MAX;
        try {
            into.lines.push_back(line);
            return true;
        } catch (const std::bad_alloc&) {
            into.outOfMemory = true;
            return false;
        }
    };
    const ScannerState& scanner = Engine.scanner;
    fennimarch_tokenize(scanner.chars.get(), scanner.length, receive, &found);
    if (found.outOfMemory) throw std::bad_alloc();
    return std::move(found.lines);
}

}  // namespace

ProfiledRun::ProfiledRun() = default;

// Ends the counting for a run that never reached Finish; the sampler's own destructor then joins
// its thread.
ProfiledRun::~ProfiledRun() { Engine.profile.counting = false; }

void ProfiledRun::Start() noexcept {
    ProfileState& profile = Engine.profile;
    if (!profile.requested) return;
    profile.kept = false;
    profile.rows.clear();
    try {
        BuildLines(Engine.lines);
        // One entry more than there are lines, as lines count from 1: three lines need indexes 0
        // to 3.
        const std::size_t lines = Engine.lines.starts.size() + 1;
        profile.counts.assign(lines, 0);
        sampler_ = std::make_unique<LineSampler>(lines);
        // Stored before the thread begins, or the first samples could fall on a line left over
        // from the run before.
        profile.currentLine.store(1, std::memory_order_relaxed);
        begin_ = std::chrono::steady_clock::now();
        sampler_->Begin();
    } catch (const std::bad_alloc&) {
        sampler_.reset();
        return;
    } catch (const std::system_error&) {
        sampler_.reset();
        return;
    }
    profile.counting = true;
    started_ = true;
}

void ProfiledRun::Finish(fennimarch_run_result result) noexcept {
    if (!started_) return;
    started_ = false;
    ProfileState& profile = Engine.profile;
    profile.counting = false;
    sampler_->Stop();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin_;
    const std::vector<std::uint64_t>& samples = sampler_->Samples();
    const std::uint64_t total = sampler_->Total();
    profile.totals = {elapsed.count(), total, result};
    try {
        for (int line : TokenLines()) {
            const auto at = static_cast<std::size_t>(line);
            // With 30 of 120 samples in a run of 40 ms, the share is 0.25 and the line's time 10
            // ms. A run too short for any sample gets zeros.
            const double share = total == 0 ? 0.0 : static_cast<double>(samples[at]) / static_cast<double>(total);
            profile.rows.push_back({line, profile.counts[at], share * elapsed.count(), share});
        }
    } catch (const std::bad_alloc&) {
        profile.rows.clear();
        sampler_.reset();
        return;
    }
    sampler_.reset();
    // The counts of a long script are not kept beside its rows.
    std::vector<std::uint64_t>().swap(profile.counts);
    // Set only once the rows are whole; after a failure above, listing reports no profile.
    profile.kept = true;
}

}  // namespace fennimarch

bool fennimarch_set_profile(bool on) noexcept {
    fennimarch::EngineClaim claim;
    // Read by the next Start, so a change affects later runs only.
    if (claim) fennimarch::Engine.profile.requested = on;
    return static_cast<bool>(claim);
}

bool fennimarch_list_profile(fennimarch_profile_receiver receiver, void* user,
                             fennimarch_profile_totals* totals) noexcept {
    using fennimarch::Engine;
    fennimarch::EngineClaim claim;
    if (!claim || !Engine.profile.kept) return false;
    if (totals != nullptr) *totals = Engine.profile.totals;
    // Without a receiver the caller gets just the totals.
    if (receiver == nullptr) return true;
    for (const fennimarch_profile_line& row : Engine.profile.rows) {
        // A receiver that returns false ends the listing early, which still counts as success.
        if (!receiver(user, &row)) break;
    }
    return true;
}
