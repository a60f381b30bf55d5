#include "builtins.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine_state.h"
#include "output.h"

namespace fennimarch {
namespace {

// Argument nodes come from a pool that owns them all, so a chain left on
// the parser's stack by an abandoned parse is not lost memory.
struct ArgNodePool {
    std::deque<ArgNode> nodes;
    std::vector<ArgNode*> free;
};

ArgNodePool& Pool() {
    static ArgNodePool pool;
    return pool;
}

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
    std::uint32_t symbol = InternSymbol(name);
    Engine.variableTable.symbols[symbol].builtin = function;
}

void RegisterBuiltins() {
    RegisterFunction("print", Print);
    RegisterFunction("sin", Sin);
    RegisterFunction("cos", Cos);
}

ArgNode* NewArgNode() {
    ArgNodePool& pool = Pool();
    if (!pool.free.empty()) {
        ArgNode* node = pool.free.back();
        pool.free.pop_back();
        return node;
    }
    return &pool.nodes.emplace_back();
}

Value CallBuiltin(std::uint32_t symbol, ArgNode* chain) {
    std::size_t count = 0;
    for (ArgNode* node = chain; node != nullptr; node = node->next) ++count;
    // Most calls have few arguments: keep them on the stack.
    Value local[8];
    std::vector<Value> many;
    Value* args = local;
    if (count > std::size(local)) {
        many.resize(count);
        args = many.data();
    }
    std::size_t index = count;
    for (ArgNode* node = chain; node != nullptr;) {
        ArgNode* previous = node->next;
        args[--index] = std::move(node->value);
        ReleaseNode(node);
        node = previous;
    }
    const Symbol& name = SymbolAt(symbol);
    auto found = Engine.funcList.find(name.name);
    if (found == Engine.funcList.end()) {
        ReportError("funclist error\r\n");
        return Value::FromNumber(0.0f);
    }
    return found->second(args, count);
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
        std::memcpy(line + 5, text.data(), text.size());
        std::memcpy(line + 5 + text.size(), "\r\n", 3);
        AppendText(std::string_view(line, length));
    } else {
        char line[kNumberTextSize + 8] = "<NUM>";
        int digits = FormatNumber(args[0].number, line + 5);
        std::memcpy(line + 5 + digits, "\r\n", 3);
        AppendText(std::string_view(line, static_cast<std::size_t>(digits) + 7));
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
