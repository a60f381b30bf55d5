// The host of embed.c in C++, through the engine's C++ names. Build it
// against an installed engine:
// c++ -std=c++17 embed.cpp $(pkg-config --cflags --libs fennimarch)
#include <fennimarch.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void CollectOutput(void* context, const char* text, std::size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

}  // namespace

int main() {
    std::string output;
    fennimarch::SetOutputSink(CollectOutput, &output);
    fennimarch::SetLineFeedEcho(fennimarch::LineFeedEcho::Sink);
    fennimarch::RegisterBuiltins();  // print, sin and cos, before every run
    const fennimarch::RunResult result = fennimarch::RunScript(
        "x = 3;\r\nwhile (x) {\r\n  print(\"x is \" + x);\r\n  x = x - 1;\r\n}\r\nlast = \"done\";\r\n");
    std::fputs(output.c_str(), stdout);
    std::vector<fennimarch::NamedVariable> variables;
    fennimarch::ListVariables(variables);
    for (const fennimarch::NamedVariable& variable : variables) {
        std::printf("%s = %s\n", variable.name.c_str(), variable.value.c_str());
    }
    std::printf("engine %s (header %d.%d.%d), run %s\n", fennimarch::Version(), FENNIMARCH_VERSION_MAJOR,
                FENNIMARCH_VERSION_MINOR, FENNIMARCH_VERSION_PATCH,
                result == fennimarch::RunResult::Accepted ? "accepted" : "not accepted");
    return result == fennimarch::RunResult::Accepted ? 0 : 1;
}
