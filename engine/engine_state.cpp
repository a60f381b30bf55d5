#include "engine_state.h"

#include "output.h"

namespace fennimarch {

EngineState Engine;

void RaiseRunEnd(RunEnd why) {
    if (Engine.runEnd != RunEnd::None) return;
    Engine.runEnd = why;
    ReportError(why == RunEnd::Stopped ? "run stopped\r\n" : "out of memory\r\n");
}

}  // namespace fennimarch
