#include "profile/print_lines.h"

#include <new>

#include "engine_state.h"

namespace fennimarch {

void TellPrint(std::string_view line, std::size_t valueStart, std::size_t valueLength) {
    // Without memory for the line index the print still goes out, from no
    // known line.
    int at = 0;
    try {
        BuildLines(Engine.lines);
        at = LineOf(Engine.lines, Engine.scanner.tokenStart);
    } catch (const std::bad_alloc&) {
        at = 0;
    }
    const fennimarch_print print{at, line.data(), line.size(), line.data() + valueStart, valueLength};
    Engine.output.printObserver(Engine.output.printContext, &print);
}

}  // namespace fennimarch

bool fennimarch_set_print_observer(fennimarch_print_observer observer, void* user) noexcept {
    using fennimarch::Engine;
    fennimarch::EngineClaim claim;
    if (!claim) return false;
    Engine.output.printObserver = observer;
    Engine.output.printContext = user;
    return true;
}
