// Taking the engine's script state out and putting another in: the
// variables, the temporaries and their counter, the registered functions
// and the argument nodes, with the bytes they hold on the memory account.
#include <new>
#include <utility>

#include "engine_state.h"
#include "fennimarch.h"
#include "scanner.h"

struct fennimarch_state {
    fennimarch::VariableTable variableTable;
    std::uint64_t tempCounter = 1;
    fennimarch::FuncList funcList;
    fennimarch::ArgNodePool argNodes;
    std::size_t memoryUsed = 0;
};

namespace fennimarch {
namespace {

// Exchanges the two tables; false, with nothing changed, when there is no
// memory for the exchange. The temporaries' state goes first, through a
// copy that may need memory; everything after it only swaps pointers.
bool SwapTables(VariableTable& a, VariableTable& b) noexcept {
    try {
        std::swap(static_cast<TemporaryState&>(a.temporaries), static_cast<TemporaryState&>(b.temporaries));
    } catch (const std::bad_alloc&) {
        return false;
    }
    a.symbols.swap(b.symbols);
    a.symbolIds.swap(b.symbolIds);
    a.variables.swap(b.variables);
    a.pendingTemporaries.swap(b.pendingTemporaries);
    a.temporaries.tagBytes.Swap(b.temporaries.tagBytes);
    a.temporaries.payloadBytes.Swap(b.temporaries.payloadBytes);
    std::swap(a.temporaries.entryCapacity, b.temporaries.entryCapacity);
    a.temporaries.texts.Swap(b.temporaries.texts);
    return true;
}

// A state as at program start, or null when there is no memory for one.
fennimarch_state* FreshState() noexcept {
    try {
        return new fennimarch_state;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace
}  // namespace fennimarch

bool fennimarch_swap_state(fennimarch_state** state) noexcept {
    using namespace fennimarch;
    if (state == nullptr) return false;
    EngineClaim claim;
    if (!claim) return false;
    fennimarch_state* other = *state != nullptr ? *state : FreshState();
    if (other == nullptr) return false;
    if (!SwapTables(Engine.variableTable, other->variableTable)) {
        if (other != *state) delete other;
        return false;
    }
    // The last run's literal texts may be shared with the values gone out:
    // they go too, so that the state taken out shares nothing.
    ResetScanner();
    std::swap(Engine.tempCounter, other->tempCounter);
    Engine.funcList.swap(other->funcList);
    Engine.argNodes.nodes.swap(other->argNodes.nodes);
    Engine.argNodes.free.swap(other->argNodes.free);
    std::swap(Engine.memory.used, other->memoryUsed);
    *state = other;
    return true;
}

void fennimarch_free_state(fennimarch_state* state) noexcept { delete state; }
