// Symbols: every identifier interned once, with the entry it stands for.
#include <string>
#include <string_view>

#include "engine_state.h"
#include "memory_account.h"
#include "variable_store.h"

namespace fennimarch {
namespace {

constexpr std::string_view kTemporaryPrefix = "script_inner_temp_varible_";

VariableTable& Table() { return Engine.variableTable; }

// The number N of a name written exactly as temporary N is named, else 0.
// Numbers from 2^63 on, which no count reaches, name plain variables.
TemporaryNumber TemporaryNumberOf(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return 0;
    std::string_view digits = name.substr(kTemporaryPrefix.size());
    // 19 digits hold every number below 2^63 and cannot overflow 64 bits.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9' || digits.size() > 19) return 0;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number < kVariableRefBit ? number : 0;
}

}  // namespace

std::uint32_t InternSymbol(std::string_view name) {
    VariableTable& table = Table();
    auto found = table.symbolIds.find(name);
    if (found != table.symbolIds.end()) return found->second;
    Symbol symbol;
    symbol.name = std::string(name);
    if (TemporaryNumber number = TemporaryNumberOf(name); number != 0) {
        symbol.ref = number;
    } else {
        symbol.ref = kVariableRefBit | static_cast<std::uint32_t>(table.variables.size());
        table.variables.emplace_back();
    }
    ChargeMemory(sizeof(Symbol) + sizeof(VariableEntry) + 2 * name.size() + 64);
    std::uint32_t id = static_cast<std::uint32_t>(table.symbols.size());
    table.symbols.push_back(std::move(symbol));
    table.symbolIds.emplace(std::string(name), id);
    return id;
}

const Symbol& SymbolAt(std::uint32_t symbol) { return Table().symbols[symbol]; }

void SetSymbolBuiltin(std::uint32_t symbol, BuiltinFn function) { Table().symbols[symbol].builtin = function; }

}  // namespace fennimarch
