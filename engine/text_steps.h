// Long work on texts goes in steps: copies and comparisons of more than
// kTextStep bytes look for a stop request between steps, so that a stop or
// a timeout is seen within a step's time however long the texts are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fennimarch {

// About a millisecond of copying.
inline constexpr std::size_t kTextStep = std::size_t{1} << 22;

// Between two steps: whether the run goes on (a stop request ends it).
bool TextStepGoesOn();

// The end of the run of bytes from `from` on that `belongs` accepts,
// looked through in steps; `stopped` is set when a stop ended the run on
// the way.
template <class Belongs>
std::size_t SpanInSteps(std::string_view text, std::size_t from, Belongs belongs, bool& stopped) {
    std::size_t stepEnd = from + kTextStep;
    for (std::size_t at = from; at < text.size(); ++at) {
        if (at == stepEnd) {
            if (!TextStepGoesOn()) {
                stopped = true;
                return at;
            }
            stepEnd += kTextStep;
        }
        if (!belongs(text[at])) return at;
    }
    return text.size();
}

// Appends `bytes` to `to`, whose capacity must hold them, in steps; false
// when a stop ended the run on the way (`to` then holds part of them).
bool AppendLongInSteps(std::string& to, std::string_view bytes);
inline bool AppendInSteps(std::string& to, std::string_view bytes) {
    if (bytes.size() > kTextStep) return AppendLongInSteps(to, bytes);
    to.append(bytes);
    return true;
}

// Whether `left` and `right`, of one length, hold the same bytes, compared
// in steps; a stop on the way ends the run and reads as not equal.
bool EqualLongInSteps(std::string_view left, std::string_view right);
inline bool EqualInSteps(std::string_view left, std::string_view right) {
    return left.size() <= kTextStep ? left == right : EqualLongInSteps(left, right);
}

// Called before every step after the first, for tests.
extern void (*textStepHook)();

}  // namespace fennimarch
