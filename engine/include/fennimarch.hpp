// Fennimarch script engine for C++ hosts: the functions of <fennimarch.h>
// under their C++ names, with C++ types, as inline code compiled into the
// host. Nothing here crosses the library's boundary but the C interface,
// so the host's standard library and its settings do not matter to the
// engine. Everything <fennimarch.h> says holds here too: one engine per
// process, the calls that are refused, what goes outside the sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "fennimarch.h"

namespace fennimarch {

// Receives every text the engine produces; see fennimarch_output_sink.
using OutputSink = fennimarch_output_sink;

inline bool SetOutputSink(OutputSink sink, void* context) { return fennimarch_set_output_sink(sink, context); }

enum class LineFeedEcho : int {
    StandardOutput = FENNIMARCH_ECHO_TO_STANDARD_OUTPUT,
    Sink = FENNIMARCH_ECHO_TO_SINK,
};

inline bool SetLineFeedEcho(LineFeedEcho echo) {
    return fennimarch_set_line_feed_echo(static_cast<fennimarch_line_feed_echo>(echo));
}

inline bool RegisterBuiltins() { return fennimarch_register_builtins(); }

enum class RunResult : int {
    Accepted = FENNIMARCH_RUN_ACCEPTED,
    SyntaxError = FENNIMARCH_RUN_SYNTAX_ERROR,
    StackOverflow = FENNIMARCH_RUN_STACK_OVERFLOW,
    Stopped = FENNIMARCH_RUN_STOPPED,
    OutOfMemory = FENNIMARCH_RUN_OUT_OF_MEMORY,
    Refused = FENNIMARCH_RUN_REFUSED,
};

// The text ends at its first NUL byte, or at the end of the view.
inline RunResult RunScript(std::string_view script) {
    return static_cast<RunResult>(fennimarch_run_script(script.data(), script.size()));
}
inline RunResult RunScript(const char* script) {
    return RunScript(script != nullptr ? std::string_view(script) : std::string_view());
}
inline RunResult CheckScript(std::string_view script) {
    return static_cast<RunResult>(fennimarch_check_script(script.data(), script.size()));
}

inline void RequestStop() { fennimarch_request_stop(); }

inline bool SetMemoryLimit(std::size_t bytes) { return fennimarch_set_memory_limit(bytes); }
inline std::size_t MemoryLimit() { return fennimarch_memory_limit(); }

inline bool SetParseTrace(bool on) { return fennimarch_set_parse_trace(on); }
inline bool SetLoopReplay(bool on) { return fennimarch_set_loop_replay(on); }

using ErrorPosition = fennimarch_error_position;
using ErrorObserver = void (*)(void* context, const ErrorPosition& position);

enum class TokenKind : std::uint8_t {
    Keyword = FENNIMARCH_TOKEN_KEYWORD,
    Name = FENNIMARCH_TOKEN_NAME,
    BuiltinName = FENNIMARCH_TOKEN_BUILTIN_NAME,
    Number = FENNIMARCH_TOKEN_NUMBER,
    Text = FENNIMARCH_TOKEN_TEXT,
    Comment = FENNIMARCH_TOKEN_COMMENT,
    Operator = FENNIMARCH_TOKEN_OPERATOR,
    Unknown = FENNIMARCH_TOKEN_UNKNOWN,
};

struct TokenSpan {
    TokenKind kind;
    std::size_t start;
    std::size_t length;
};

// Throws std::bad_alloc when the tokens do not fit in memory.
inline std::vector<TokenSpan> Tokenize(std::string_view text) {
    struct Collected {
        std::vector<TokenSpan> tokens;
        bool outOfMemory = false;
    } collected;
    auto receive = [](void* user, const fennimarch_token_span* token) -> bool {
        auto& into = *static_cast<Collected*>(user);
        try {
            into.tokens.push_back({static_cast<TokenKind>(token->kind), token->start, token->length});
            return true;
        } catch (const std::bad_alloc&) {
            into.outOfMemory = true;
            return false;
        }
    };
    fennimarch_tokenize(text.data(), text.size(), receive, &collected);
    if (collected.outOfMemory) throw std::bad_alloc();
    return std::move(collected.tokens);
}

inline bool ResetEngine() { return fennimarch_reset_engine(); }

enum class ExecutionState : std::uint8_t {
    Run = FENNIMARCH_EXECUTION_RUN,
    Skip = FENNIMARCH_EXECUTION_SKIP,
    Break = FENNIMARCH_EXECUTION_BREAK,
    Continue = FENNIMARCH_EXECUTION_CONTINUE,
};

// One step of a run; the members are those of fennimarch_step.
struct Step {
    enum class Kind : std::uint8_t {
        TokenRead = FENNIMARCH_STEP_TOKEN_READ,
        Reduction = FENNIMARCH_STEP_REDUCTION,
    };
    Kind kind;
    TokenKind token;
    const char* symbol;
    std::size_t start;
    std::size_t length;
    const char* rule;
    bool statementStart;
    ExecutionState state;
    int stackDepth;
    int line;
};

using StepObserver = void (*)(void* context, const Step& step);

namespace detail {

// A C++ observer and its context, handed to the engine as the user pointer
// of a C observer that calls it. Of two slots, the engine uses at most the
// one installed last, so a new pair is written into the other; the mutex
// keeps two threads from writing the same slot at once.
template <typename Observer>
struct ObserverSlots {
    struct Binding {
        Observer observer;
        void* context;
    };
    std::mutex writing;
    Binding bindings[2]{};
    int installed = 0;

    template <typename Install>
    bool Set(Observer observer, void* context, Install install) {
        std::lock_guard<std::mutex> lock(writing);
        if (observer == nullptr) return install(nullptr);
        Binding& next = bindings[1 - installed];
        next = {observer, context};
        if (!install(&next)) return false;
        installed = 1 - installed;
        return true;
    }
};

inline ObserverSlots<ErrorObserver>& ErrorObserverSlots() {
    static ObserverSlots<ErrorObserver> pairs;
    return pairs;
}

inline ObserverSlots<StepObserver>& StepObserverSlots() {
    static ObserverSlots<StepObserver> pairs;
    return pairs;
}

inline void ForwardError(void* user, const fennimarch_error_position* position) {
    auto* binding = static_cast<ObserverSlots<ErrorObserver>::Binding*>(user);
    binding->observer(binding->context, *position);
}

inline void ForwardStep(void* user, const fennimarch_step* step) {
    auto* binding = static_cast<ObserverSlots<StepObserver>::Binding*>(user);
    const Step copy{static_cast<Step::Kind>(step->kind),
                    static_cast<TokenKind>(step->token),
                    step->symbol,
                    step->start,
                    step->length,
                    step->rule,
                    step->statement_start,
                    static_cast<ExecutionState>(step->state),
                    step->stack_depth,
                    step->line};
    binding->observer(binding->context, copy);
}

}  // namespace detail

inline bool SetErrorObserver(ErrorObserver observer, void* context) {
    return detail::ErrorObserverSlots().Set(observer, context, [](void* binding) {
        return fennimarch_set_error_observer(binding != nullptr ? detail::ForwardError : nullptr, binding);
    });
}

inline bool SetStepObserver(StepObserver observer, void* context) {
    return detail::StepObserverSlots().Set(observer, context, [](void* binding) {
        return fennimarch_set_step_observer(binding != nullptr ? detail::ForwardStep : nullptr, binding);
    });
}

enum class VariableType : std::uint8_t {
    None = FENNIMARCH_VARIABLE_NONE,
    Number = FENNIMARCH_VARIABLE_NUMBER,
    String = FENNIMARCH_VARIABLE_STRING,
};

struct NamedVariable {
    std::string name;
    VariableType type;
    std::string value;
};

// Fills `variables` with copies; false, with `variables` empty, when the
// listing is refused or the copies do not fit in memory.
inline bool ListVariables(std::vector<NamedVariable>& variables) {
    variables.clear();
    struct Collected {
        std::vector<NamedVariable>& variables;
        bool outOfMemory;
    } collected{variables, false};
    auto receive = [](void* user, const fennimarch_named_variable* variable) -> bool {
        auto& into = *static_cast<Collected*>(user);
        try {
            into.variables.push_back({std::string(variable->name, variable->name_length),
                                      static_cast<VariableType>(variable->type),
                                      std::string(variable->value, variable->value_length)});
            return true;
        } catch (const std::bad_alloc&) {
            into.outOfMemory = true;
            return false;
        }
    };
    if (fennimarch_list_variables(receive, &collected) && !collected.outOfMemory) return true;
    variables.clear();
    return false;
}

inline bool SetProfile(bool on) { return fennimarch_set_profile(on); }

// One line of the profiled script; the members are those of
// fennimarch_profile_line.
struct ProfileLine {
    int line;
    std::uint64_t count;
    double milliseconds;
    double share;
};

struct ProfileTotals {
    double milliseconds;
    std::uint64_t samples;
    RunResult result;
};

// Fills `rows` with the last profiled run's lines and `totals` (unless
// null) with its totals; false, with `rows` empty, when the listing is
// refused or the rows do not fit in memory.
inline bool ListProfile(std::vector<ProfileLine>& rows, ProfileTotals* totals = nullptr) {
    rows.clear();
    struct Collected {
        std::vector<ProfileLine>& rows;
        bool outOfMemory;
    } collected{rows, false};
    auto receive = [](void* user, const fennimarch_profile_line* row) -> bool {
        auto& into = *static_cast<Collected*>(user);
        try {
            into.rows.push_back({row->line, row->count, row->milliseconds, row->share});
            return true;
        } catch (const std::bad_alloc&) {
            into.outOfMemory = true;
            return false;
        }
    };
    fennimarch_profile_totals sums{};
    if (fennimarch_list_profile(receive, &collected, &sums) && !collected.outOfMemory) {
        if (totals != nullptr) *totals = {sums.milliseconds, sums.samples, static_cast<RunResult>(sums.result)};
        return true;
    }
    rows.clear();
    return false;
}

// One printed line; the members are those of fennimarch_print.
struct PrintedLine {
    int line;
    std::string_view text;
    std::string_view value;
};

using PrintObserver = void (*)(void* context, const PrintedLine& print);

namespace detail {

inline ObserverSlots<PrintObserver>& PrintObserverSlots() {
    static ObserverSlots<PrintObserver> pairs;
    return pairs;
}

inline void ForwardPrint(void* user, const fennimarch_print* print) {
    auto* binding = static_cast<ObserverSlots<PrintObserver>::Binding*>(user);
    binding->observer(binding->context, PrintedLine{print->line, std::string_view(print->text, print->length),
                                                    std::string_view(print->value, print->value_length)});
}

}  // namespace detail

inline bool SetPrintObserver(PrintObserver observer, void* context) {
    return detail::PrintObserverSlots().Set(observer, context, [](void* binding) {
        return fennimarch_set_print_observer(binding != nullptr ? detail::ForwardPrint : nullptr, binding);
    });
}

// A state taken out of the engine, freed when this goes. Swap exchanges
// the engine's state with the one held: an empty SwappedState stands for a
// fresh state, so the first Swap puts a fresh state in and keeps the one
// taken out, and a second puts that one back.
class SwappedState {
public:
    SwappedState() = default;
    ~SwappedState() { fennimarch_free_state(state_); }
    SwappedState(SwappedState&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    SwappedState& operator=(SwappedState&& other) noexcept {
        if (this != &other) {
            fennimarch_free_state(state_);
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    SwappedState(const SwappedState&) = delete;
    SwappedState& operator=(const SwappedState&) = delete;

    // False when refused (during a run, or no memory for a fresh state):
    // then nothing changes.
    bool Swap() { return fennimarch_swap_state(&state_); }
    bool empty() const { return state_ == nullptr; }
    // Frees the state held; it becomes empty.
    void Free() {
        fennimarch_free_state(state_);
        state_ = nullptr;
    }

private:
    fennimarch_state* state_ = nullptr;
};

inline const char* Version() { return fennimarch_version(); }

}  // namespace fennimarch
