// Built-in functions and the protocol by which a script calls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "value.h"
#include "variable_store.h"

namespace fennimarch {

// One argument of a call being parsed; the chain's head is the last
// argument, and `next` leads to the one before it.
struct ArgNode {
    Value value;
    ArgNode* next = nullptr;
};

// Argument nodes come from a pool that owns them all, so a chain left on
// the parser's stack by an abandoned parse is not lost memory.
struct ArgNodePool {
    std::deque<ArgNode> nodes;
    std::vector<ArgNode*> free;
};

using FuncList = std::map<std::string, BuiltinFn, std::less<>>;

// Stores one function under `name` (insert or overwrite).
void RegisterFunction(std::string_view name, BuiltinFn function);

struct BuiltinFunction {
    std::string_view name;
    BuiltinFn function;
};

// What fennimarch_register_builtins stores.
extern const BuiltinFunction kBuiltinFunctions[3];

ArgNode* NewArgNode();
// Empties every node and makes all of them free again, for a reset engine
// (no parse holds a chain then). Returns the bytes the pool still holds on
// the memory account.
std::size_t ReclaimArgNodes();
// Turns the chain into arguments in source order, releases it, and calls
// the function that `symbol` names.
Value CallBuiltin(std::uint32_t symbol, ArgNode* chain);

Value Print(const Value* args, std::size_t count);
Value Sin(const Value* args, std::size_t count);
Value Cos(const Value* args, std::size_t count);

}  // namespace fennimarch
