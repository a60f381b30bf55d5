// The C++ observers ride on the C interface's one user pointer: each
// installed observer is called with its own context, a refused install
// leaves the observer in place calling as before, and a replaced one is
// never called again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fennimarch.hpp"

namespace fennimarch {
namespace {

struct Seen {
    const char* name;
    std::vector<std::string>* log;
    int refusedInside = 0;
    int steps = 0;
};

void LogStep(void* context, const Step& step) {
    auto* seen = static_cast<Seen*>(context);
    if (step.kind == Step::Kind::TokenRead) seen->log->push_back(std::string(seen->name) + ":" + step.symbol);
}

void LogError(void* context, const ErrorPosition& position) {
    auto* seen = static_cast<Seen*>(context);
    seen->log->push_back(std::string(seen->name) + "@" + std::to_string(position.offset));
}

// Tries to put itself in place of the installed observer, from inside a run.
Seen* intruder = nullptr;
void LogStepAndIntrude(void* context, const Step& step) {
    LogStep(context, step);
    ++static_cast<Seen*>(context)->steps;
    if (!SetStepObserver(LogStep, intruder)) ++static_cast<Seen*>(context)->refusedInside;
    if (!SetErrorObserver(LogError, intruder)) ++static_cast<Seen*>(context)->refusedInside;
}

class ObserverBinding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetEngine());
        ASSERT_TRUE(SetOutputSink(nullptr, nullptr));
    }
    void TearDown() override {
        SetStepObserver(nullptr, nullptr);
        SetErrorObserver(nullptr, nullptr);
    }
};

TEST_F(ObserverBinding, EachReplacementCallsOnlyTheLatestWithItsContext) {
    std::vector<std::string> log;
    Seen a{"a", &log}, b{"b", &log}, c{"c", &log};
    for (Seen* installed : {&a, &b, &c, &a}) {
        ASSERT_TRUE(SetStepObserver(LogStep, installed));
        ASSERT_TRUE(SetErrorObserver(LogError, installed));
        log.clear();
        RunScript("y;");
        const std::string name = installed->name;
        EXPECT_EQ(log, (std::vector<std::string>{name + ":ID", name + ":';'", name + "@1", name + ":$"}));
    }
    ASSERT_TRUE(SetStepObserver(nullptr, nullptr));
    ASSERT_TRUE(SetErrorObserver(nullptr, nullptr));
    log.clear();
    RunScript("y;");
    EXPECT_TRUE(log.empty());
}

TEST_F(ObserverBinding, ARefusedInstallLeavesTheObserverInPlace) {
    std::vector<std::string> log;
    Seen owner{"owner", &log}, other{"other", &log};
    intruder = &other;
    ASSERT_TRUE(SetStepObserver(LogStepAndIntrude, &owner));
    ASSERT_TRUE(SetErrorObserver(LogError, &owner));
    RunScript("y; z;");
    EXPECT_EQ(log, (std::vector<std::string>{"owner:ID", "owner:';'", "owner@1", "owner:ID", "owner:';'", "owner@4",
                                             "owner:$"}));
    EXPECT_EQ(owner.refusedInside, 2 * owner.steps);
    // After refusals, the next install still finds a free place.
    ASSERT_TRUE(SetStepObserver(LogStep, &other));
    log.clear();
    RunScript("1;");
    EXPECT_EQ(log, (std::vector<std::string>{"other:NUMBER", "other:';'", "other:$"}));
}

}  // namespace
}  // namespace fennimarch
