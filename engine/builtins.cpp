#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "engine_state.h"
#include "memory_account.h"
#include "output.h"
#include "profile/print_lines.h"

namespace fennimarch {
namespace {

// The first nodes are part of the engine's fixed footprint, so that a run
// after one that met the ceiling can still make calls; the rest count.
constexpr std::size_t kFixedNodes = 256;
constexpr std::size_t kChargePerNode = sizeof(ArgNode) + sizeof(ArgNode*);

ArgNodePool& Pool() { return Engine.argNodes; }

void ReleaseNode(ArgNode* node) {
    node->value = Value{};
    node->next = nullptr;
    Pool().free.push_back(node);
}

float FirstNumber(const Value* args, std::size_t count) {
    return count > 0 && IsNumber(args[0]) ? args[0].number : 0.0f;
}

}  // namespace

void RegisterFunction(std::string_view name, BuiltinFn function) {
    Engine.funcList.insert_or_assign(std::string(name), function);
    // The scanner classifies names through their interned symbol.
    SetSymbolBuiltin(InternSymbol(name), function);
}

const BuiltinFunction kBuiltinFunctions[3] = {{"print", Print}, {"sin", Sin}, {"cos", Cos}};

ArgNode* NewArgNode() {
    ArgNodePool& pool = Pool();
    if (!pool.free.empty()) {
        ArgNode* node = pool.free.back();
        pool.free.pop_back();
        return node;
    }
    // The pool keeps every node it makes for later calls.
    if (pool.nodes.size() >= kFixedNodes) ChargeMemory(kChargePerNode);
    return &pool.nodes.emplace_back();
}

std::size_t ReclaimArgNodes() {
    ArgNodePool& pool = Pool();
    pool.free.clear();
    for (ArgNode& node : pool.nodes) {
        node.value = Value{};
        node.next = nullptr;
        pool.free.push_back(&node);
    }
    return pool.nodes.size() > kFixedNodes ? (pool.nodes.size() - kFixedNodes) * kChargePerNode : 0;
}

Value CallBuiltin(std::uint32_t symbol, ArgNode* chain) {
    // The scanner made a call token only for a name the function list holds,
    // and the name's symbol keeps the function it was registered with.
    BuiltinFn function = SymbolAt(symbol).builtin;
    if (function == nullptr) {
        for (ArgNode* node = chain; node != nullptr;) {
            ArgNode* previous = node->next;
            ReleaseNode(node);
            node = previous;
        }
        ReportError("funclist error\r\n");
        return Value::FromNumber(0.0f);
    }
    if (chain == nullptr) return function(nullptr, 0);
    if (chain->next == nullptr) {
        // One argument, the common case: no sequence to build.
        Value result = function(&chain->value, 1);
        ReleaseNode(chain);
        return result;
    }
    // The chain runs from the last argument to the first.
    std::vector<Value> args;
    for (ArgNode* node = chain; node != nullptr;) {
        ArgNode* previous = node->next;
        args.push_back(std::move(node->value));
        ReleaseNode(node);
        node = previous;
    }
    std::reverse(args.begin(), args.end());
    return function(args.data(), args.size());
}

Value Print(const Value* args, std::size_t count) {
    if (count == 0 || args[0].type == ValueType::None) return Value::FromNumber(0.0f);
    if (IsString(args[0])) {
        std::string_view text = args[0].text.view();
        char small[256];
        std::string large;
        char* line = small;
        std::size_t length = text.size() + 7;
        if (length + 1 > sizeof small) {
            large.resize(length);
            line = large.data();
        }
        std::memcpy(line, "<STR>", 5);
        if (!text.empty()) std::memcpy(line + 5, text.data(), text.size());
        std::memcpy(line + 5 + text.size(), "\r\n", 3);
        if (WatchingPrints()) TellPrint(std::string_view(line, length), 5, text.size());
        AppendText(std::string_view(line, length));
    } else {
        char line[kNumberTextSize + 8] = "<NUM>";
        int digits = FormatNumber(args[0].number, line + 5);
        std::memcpy(line + 5 + digits, "\r\n", 3);
        const std::string_view printed(line, static_cast<std::size_t>(digits) + 7);
        if (WatchingPrints()) TellPrint(printed, 5, static_cast<std::size_t>(digits));
        AppendText(printed);
    }
    return Value::FromNumber(1.0f);
}

Value Sin(const Value* args, std::size_t count) {
    return Value::FromNumber(static_cast<float>(std::sin(static_cast<double>(FirstNumber(args, count)))));
}

Value Cos(const Value* args, std::size_t count) {
    return Value::FromNumber(static_cast<float>(std::cos(static_cast<double>(FirstNumber(args, count)))));
}

}  // namespace fennimarch

bool fennimarch_register_builtins() noexcept {
    fennimarch::EngineClaim claim;
    if (!claim) return false;
    try {
        for (const auto& builtin : fennimarch::kBuiltinFunctions)
            fennimarch::RegisterFunction(builtin.name, builtin.function);
    } catch (const std::bad_alloc&) {
        // Only when the process itself is out of memory: the names it did
        // store are complete entries.
        return false;
    }
    return true;
}
