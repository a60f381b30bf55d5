// The named variables for a host, with their values as print writes them.
#include <algorithm>
#include <new>

#include "engine_state.h"
#include "fennimarch.h"
#include "step_observer.h"
#include "value.h"

namespace fennimarch {
namespace {

VariableType TypeOf(ValueType type) {
    switch (type) {
        case ValueType::Number: return VariableType::Number;
        case ValueType::String: return VariableType::String;
        default: return VariableType::None;
    }
}

std::string PrintedValue(const Value& value) {
    if (value.type == ValueType::String) return std::string(value.text.view());
    if (value.type != ValueType::Number) return {};
    char digits[kNumberTextSize];
    return std::string(digits, static_cast<std::size_t>(FormatNumber(value.number, digits)));
}

void CollectVariables(std::vector<NamedVariable>& variables) {
    const VariableTable& table = Engine.variableTable;
    for (const Symbol& symbol : table.symbols) {
        // Names in the temporary form refer to temporaries, not to slots.
        if ((symbol.ref & kVariableRefBit) == 0) continue;
        const VariableEntry& entry = table.variables[symbol.ref & ~kVariableRefBit];
        if (!entry.exists) continue;
        variables.push_back({symbol.name, TypeOf(entry.value.type), PrintedValue(entry.value)});
    }
    // std::string compares its bytes as unsigned char.
    std::sort(variables.begin(), variables.end(),
              [](const NamedVariable& a, const NamedVariable& b) { return a.name < b.name; });
}

}  // namespace

bool ListVariables(std::vector<NamedVariable>& variables) {
    variables.clear();
    // Inside the observer the run is paused between two steps, on this very
    // thread; otherwise the claim keeps a run from starting halfway through.
    const bool paused = InsideStepObserver();
    EngineClaim claim;
    if (!paused && !claim) return false;
    try {
        CollectVariables(variables);
    } catch (const std::bad_alloc&) {
        variables.clear();
        return false;
    }
    return true;
}

}  // namespace fennimarch
