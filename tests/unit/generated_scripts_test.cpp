// Generated scripts (deeply nested, full of loops, every loop bounded) all
// end accepted, and give the same output whether loop passes are replayed
// or scanned and parsed afresh. Each script sets every variable it reads
// before reading it, so running it again gives the same output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fuzz/script_generator.h"
#include "fennimarch.hpp"

namespace fennimarch {
namespace {

struct Collected {
    std::vector<std::string> texts;
    bool badText = false;
};

void Collect(void* context, const char* text, std::size_t length) {
    auto& out = *static_cast<Collected*>(context);
    if (text[length] != '\0' || std::string_view(text, length).find('\0') != std::string_view::npos) out.badText = true;
    out.texts.emplace_back(text, length);
}

Collected RunOnce(const std::string& script, bool replay) {
    Collected out;
    SetOutputSink(Collect, &out);
    SetLoopReplay(replay);
    RegisterBuiltins();
    RunResult result = RunScript(script);
    SetLoopReplay(true);
    SetOutputSink(nullptr, nullptr);
    EXPECT_EQ(result, RunResult::Accepted);
    return out;
}

TEST(GeneratedScripts, EndAcceptedAndReplayChangesNothing) {
    // FENNIMARCH_GENERATED_SEEDS=N tries N seeds instead, for a longer look.
    const char* seeds = std::getenv("FENNIMARCH_GENERATED_SEEDS");
    const std::uint64_t count = seeds != nullptr ? std::strtoull(seeds, nullptr, 10) : 150;
    for (std::uint64_t seed = 1; seed <= count; ++seed) {
        const std::string script = fuzzing::ScriptGenerator(seed).Script();
        Collected replayed = RunOnce(script, true);
        ASSERT_FALSE(replayed.texts.empty()) << "seed " << seed;
        EXPECT_EQ(replayed.texts.back(), "<Fennimarch>End\r\n") << "seed " << seed;
        EXPECT_FALSE(replayed.badText) << "seed " << seed;
        Collected plain = RunOnce(script, false);
        ASSERT_EQ(replayed.texts.size(), plain.texts.size()) << "seed " << seed;
        for (std::size_t i = 0; i < plain.texts.size(); ++i)
            ASSERT_EQ(replayed.texts[i], plain.texts[i]) << "seed " << seed << ", text " << i;
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace fennimarch
