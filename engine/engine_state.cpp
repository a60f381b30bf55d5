#include "engine_state.h"

#include <new>

#include "fennimarch.h"
#include "output.h"

namespace fennimarch {

EngineState Engine;

void RaiseRunEnd(RunEnd why) {
    // Outside a run (RegisterBuiltins meeting the ceiling) there is no run
    // to end and nothing to report.
    if (!Engine.runActive || Engine.runEnd != RunEnd::None) return;
    // Reported first: when the report itself finds no memory, the run ends
    // through the handler in RunScript, which reports it again.
    ReportError(why == RunEnd::Stopped ? "run stopped\r\n" : "out of memory\r\n");
    Engine.runEnd = why;
}

}  // namespace fennimarch

bool fennimarch_reset_engine() noexcept {
    using namespace fennimarch;
    // The claim keeps a run from starting halfway through.
    EngineClaim claim;
    if (!claim) return false;
    // Reclaiming the argument nodes lists them all as free: the room for
    // that is taken first, so that the reset either happens whole or not.
    try {
        Engine.argNodes.free.reserve(Engine.argNodes.nodes.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The temporaries' storage stays committed for reuse and the argument
    // nodes stay in their pool: the account keeps what they hold.
    ResetMemoryAccount(ResetVariableStore() + ReclaimArgNodes());
    Engine.funcList.clear();
    ResetScanner();
    Engine.parser.lookahead = kNoLookahead;
    Engine.parser.syntaxErrorCount = 0;
    Engine.lineCounter = 1;
    Engine.execState = Run;
    Engine.runEnd = RunEnd::None;
    Engine.stopRequested.store(false);
    return true;
}
