// The named variables for a host, with their values as print writes them.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "engine_state.h"
#include "fennimarch.h"
#include "step_observer.h"
#include "value.h"

namespace fennimarch {
namespace {

fennimarch_variable_type TypeOf(ValueType type) {
    switch (type) {
        case ValueType::Number: return FENNIMARCH_VARIABLE_NUMBER;
        case ValueType::String: return FENNIMARCH_VARIABLE_STRING;
        default: return FENNIMARCH_VARIABLE_NONE;
    }
}

// The symbols of the existing named variables, in name order.
std::vector<const Symbol*> NamedVariablesInOrder() {
    const VariableTable& table = Engine.variableTable;
    std::vector<const Symbol*> named;
    for (const Symbol& symbol : table.symbols) {
        // Names in the temporary form refer to temporaries, not to slots.
        if ((symbol.ref & kVariableRefBit) == 0) continue;
        if (table.variables[symbol.ref & ~kVariableRefBit].exists) named.push_back(&symbol);
    }
    // std::string compares its bytes as unsigned char.
    std::sort(named.begin(), named.end(), [](const Symbol* a, const Symbol* b) { return a->name < b->name; });
    return named;
}

void HandOver(const std::vector<const Symbol*>& named, fennimarch_variable_receiver receiver, void* user) {
    const VariableTable& table = Engine.variableTable;
    for (const Symbol* symbol : named) {
        const Value& value = table.variables[symbol->ref & ~kVariableRefBit].value;
        char digits[kNumberTextSize];
        std::string_view printed;
        if (value.type == ValueType::String) printed = value.text.view();
        if (value.type == ValueType::Number)
            printed = std::string_view(digits, static_cast<std::size_t>(FormatNumber(value.number, digits)));
        const fennimarch_named_variable variable{symbol->name.c_str(), symbol->name.size(), TypeOf(value.type),
                                                 printed.data(), printed.size()};
        if (!receiver(user, &variable)) return;
    }
}

}  // namespace
}  // namespace fennimarch

bool fennimarch_list_variables(fennimarch_variable_receiver receiver, void* user) noexcept {
    using namespace fennimarch;
    // Inside the observer the run is paused between two steps, on this very
    // thread; otherwise the claim keeps a run from starting halfway through.
    const bool paused = InsideStepObserver();
    EngineClaim claim;
    if (!paused && !claim) return false;
    std::vector<const Symbol*> named;
    try {
        named = NamedVariablesInOrder();
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (receiver != nullptr) HandOver(named, receiver, user);
    return true;
}
