#include "text_steps.h"

#include <algorithm>
#include <cstring>

#include "engine_state.h"

namespace fennimarch {

void (*textStepHook)() = nullptr;

bool TextStepGoesOn() {
    if (textStepHook != nullptr) textStepHook();
    return RunGoesOn();
}

bool AppendLongInSteps(std::string& to, std::string_view bytes) {
    for (std::size_t done = 0;;) {
        const std::size_t step = std::min(kTextStep, bytes.size() - done);
        to.append(bytes.data() + done, step);
        done += step;
        if (done == bytes.size()) return true;
        if (!TextStepGoesOn()) return false;
    }
}

bool EqualLongInSteps(std::string_view left, std::string_view right) {
    for (std::size_t done = 0;;) {
        const std::size_t step = std::min(kTextStep, left.size() - done);
        if (step != 0 && std::memcmp(left.data() + done, right.data() + done, step) != 0) return false;
        done += step;
        if (done == left.size()) return true;
        if (!TextStepGoesOn()) return false;
    }
}

}  // namespace fennimarch
