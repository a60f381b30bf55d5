// A host for the Fennimarch engine: collects what a script prints and
// shows it. Build it against an installed engine (see CMakeLists.txt, or
// c++ -std=c++17 embed.cpp $(pkg-config --cflags --libs fennimarch)).
#include <fennimarch.h>

#include <cstdio>
#include <string>

namespace {

// The engine hands over each text complete: printed lines, error lines,
// the end marker.
void CollectOutput(void* context, const char* text, std::size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

}  // namespace

int main() {
    std::string output;
    fennimarch::SetOutputSink(CollectOutput, &output);
    fennimarch::RegisterBuiltins();  // print, sin and cos, before every run
    fennimarch::RunResult result = fennimarch::RunScript("x = 3; while (x) { print(\"x is \" + x); x = x - 1; }");
    std::fputs(output.c_str(), stdout);
    std::printf("engine %s, run %s\n", fennimarch::Version(),
                result == fennimarch::RunResult::Accepted ? "accepted" : "not accepted");
    return result == fennimarch::RunResult::Accepted ? 0 : 1;
}
