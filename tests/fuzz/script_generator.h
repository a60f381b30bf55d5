// Generates valid scripts: nested statements and expressions, deep
// parentheses and blocks, and many loops, each of which ends.
//
// Every loop counts its own counter, which nothing else writes, and the
// counter is advanced as the first statement of the loop's block, before any
// break or continue can skip it; so every loop ends after at most its trip
// count of passes. The product of the trip counts of nested loops is kept
// small, so a script ends quickly. Texts are kept short: a text variable is
// only ever assigned an expression that reads no text variable, so no loop
// can make a text grow from pass to pass.
//
// The same seed always gives the same script.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fennimarch::fuzzing {

class ScriptGenerator {
public:
    explicit ScriptGenerator(std::uint64_t seed) : random_(seed) {}

    std::string Script() {
        text_.clear();
        loops_ = 0;
        prints_ = 0;
        // Number and text variables, typed by their first value.
        for (int i = 0; i < kNumberVariables; ++i) text_ += "n" + std::to_string(i) + " = " + Number() + ";\r\n";
        for (int i = 0; i < kTextVariables; ++i) text_ += "s" + std::to_string(i) + " = " + String() + ";\r\n";
        int statements = 1 + Below(12);
        for (int i = 0; i < statements; ++i) Statement(0, Context{});
        return text_;
    }

private:
    static constexpr int kNumberVariables = 4;
    static constexpr int kTextVariables = 2;
    static constexpr int kMaxStatementDepth = 7;
    static constexpr int kMaxExpressionDepth = 5;
    static constexpr double kMaxPasses = 4000;  // loop passes of one nest
    static constexpr int kMaxPrints = 400;      // print statements written

    struct Context {
        double passes = 1;               // product of enclosing trip counts
        std::vector<std::string> loops;  // counters of the enclosing loops
    };

    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    void Line(int depth, const std::string& line) {
        text_.append(static_cast<std::size_t>(depth) * 2, ' ');
        text_ += line;
        text_ += "\r\n";
    }

    std::string Number() {
        switch (Below(6)) {
            case 0: return "0";
            case 1: return std::to_string(Below(3));
            case 2: return std::to_string(Below(100)) + "." + std::to_string(Below(1000));
            case 3: return std::to_string(Below(1000000));
            default: return std::to_string(Below(20));
        }
    }

    std::string String(bool lineBreak = true) {
        static const char kBytes[] = "abcxyz 019_+-*/(){};=<>!&|%#,.\\'\t";
        std::string s = "\"";
        int length = Below(8);
        for (int i = 0; i < length; ++i) s += kBytes[Below(sizeof kBytes - 1)];
        if (lineBreak && Chance(5)) s += "\r\n";
        return s + "\"";
    }

    std::string NumberVariable() { return "n" + std::to_string(Below(kNumberVariables)); }
    std::string TextVariable() { return "s" + std::to_string(Below(kTextVariables)); }

    // An expression; with `noTexts` it reads no text variable.
    std::string Expression(int depth, const Context& c, bool noTexts) {
        if (depth >= kMaxExpressionDepth || Chance(30)) return Operand(c, noTexts);
        switch (Below(12)) {
            case 0: return "(" + Expression(depth + 1, c, noTexts) + ")";
            case 1: return "!" + Operand(c, noTexts);
            case 2: {
                static const char* kCalls[] = {"sin", "cos", "print"};
                return std::string(kCalls[Below(3)]) + "(" + Expression(depth + 1, c, noTexts) + ")";
            }
            case 3: return "(" + Assignment(depth + 1, c) + ")";
            case 4: return "(" + DeepParentheses(c, noTexts) + ")";
            default: {
                static const char* kOperators[] = {" + ", " - ",  " * ",  " / ",  " < ",
                                                   " > ", " == ", " != ", " && ", " || "};
                return Expression(depth + 1, c, noTexts) + kOperators[Below(10)] + Expression(depth + 1, c, noTexts);
            }
        }
    }

    std::string Operand(const Context& c, bool noTexts) {
        switch (Below(noTexts ? 7 : 8)) {
            case 0: return Number();
            case 1: return String();
            case 2: return "--" + NumberVariable();
            case 3: return NumberVariable() + "--";
            case 4:
                if (!c.loops.empty()) return c.loops[static_cast<std::size_t>(Below(static_cast<int>(c.loops.size())))];
                return Number();
            case 7: return TextVariable();
            default: return NumberVariable();
        }
    }

    // Parentheses around parentheses; now and then a few thousand deep.
    std::string DeepParentheses(const Context& c, bool noTexts) {
        int depth = Chance(3) ? 500 + Below(2500) : 1 + Below(40);
        return std::string(static_cast<std::size_t>(depth), '(') + Operand(c, noTexts) +
               std::string(static_cast<std::size_t>(depth), ')');
    }

    std::string Assignment(int depth, const Context& c) {
        if (Chance(25)) return TextVariable() + " = " + Expression(depth, c, true);
        return NumberVariable() + " = " + Expression(depth, c, false);
    }

    // One statement; with `single`, one that can stand where the grammar
    // wants exactly one (a loop with its counter's start is then a block).
    void Statement(int depth, const Context& c, bool single = false) {
        if (depth >= kMaxStatementDepth) {
            Line(depth, Assignment(0, c) + ";");
            return;
        }
        switch (Below(17)) {
            case 0:
            case 1:
                if (single) {
                    Line(depth, "{");
                    Loop(depth + 1, c);
                    Line(depth, "}");
                } else {
                    Loop(depth, c);
                }
                break;
            case 2:
            case 3: {
                Line(depth, "if (" + Expression(0, c, false) + ") {");
                Statements(depth + 1, c);
                if (Chance(50)) {
                    Line(depth, "} else {");
                    Statements(depth + 1, c);
                }
                Line(depth, "}");
                break;
            }
            case 4:
                // An if statement without braces, with or without else.
                Line(depth, "if (" + Expression(0, c, false) + ")");
                Statement(depth + 1, c, true);
                if (Chance(50)) {
                    Line(depth, "else");
                    Statement(depth + 1, c, true);
                }
                break;
            case 5:
                Line(depth, "{");
                Statements(depth + 1, c);
                Line(depth, "}");
                break;
            case 6:
                if (prints_ < kMaxPrints) {
                    ++prints_;
                    Line(depth, "print(" + Expression(0, c, false) + ");");
                } else {
                    Line(depth, ";");
                }
                break;
            case 7:
                if (!c.loops.empty() && Chance(50)) {
                    Line(depth, "if (" + c.loops.back() + " == " + std::to_string(Below(4)) + ") " +
                                    (Chance(50) ? "break;" : "continue;"));
                } else {
                    Line(depth, ";");
                }
                break;
            case 8: DeepBlocks(depth, c); break;
            case 9: Line(depth, (single ? "; // " : "// ") + String(false)); break;
            case 10:
                if (single) {
                    Line(depth, "{");
                    BareLoops(depth + 1, c);
                    Line(depth, "}");
                } else {
                    BareLoops(depth, c);
                }
                break;
            default: Line(depth, Assignment(0, c) + ";"); break;
        }
    }

    void Statements(int depth, const Context& c) {
        int count = Below(4);
        for (int i = 0; i < count; ++i) Statement(depth, c);
    }

    // A loop of a bounded number of passes, its counter advanced first.
    void Loop(int depth, const Context& c) {
        int trips = Chance(10) ? 50 + Below(300) : Below(6);
        while (trips > 1 && c.passes * trips > kMaxPasses) trips /= 2;
        std::string counter = "l" + std::to_string(loops_++);
        Context inner = c;
        inner.passes = c.passes * (trips > 0 ? trips : 1);
        inner.loops.push_back(counter);
        Line(depth, counter + " = 0;");
        std::string condition = counter + " < " + std::to_string(trips);
        if (Chance(25)) condition += " && (" + Expression(1, c, false) + ")";
        Line(depth, "while (" + condition + ") {");
        Line(depth + 1, counter + " = " + counter + " + 1;");
        Statements(depth + 1, inner);
        if (Chance(30)) Statement(depth + 1, inner);
        Line(depth, "}");
    }

    // Loops without braces, counted in their conditions, so that the body
    // can be any one statement: an if without else, break or continue, or
    // directly another such loop, whose passes the outer condition is
    // evaluated again before. Now and then the loops are the then-branch
    // of an if with else. The counters start before the outermost loop.
    void BareLoops(int depth, const Context& c) {
        const int nest = Chance(30) ? 2 + Below(2) : 1;
        Context inner = c;
        std::string heads;
        for (int i = 0; i < nest; ++i) {
            int trips = Chance(10) ? 50 + Below(300) : Below(6);
            while (trips > 1 && inner.passes * trips > kMaxPasses) trips /= 2;
            const std::string counter = "l" + std::to_string(loops_++);
            Line(depth, counter + " = 0;");
            heads += "while ((" + counter + " = " + counter + " + 1) < " + std::to_string(trips + 1) + ") ";
            inner.passes *= trips > 0 ? trips : 1;
            inner.loops.push_back(counter);
        }
        const bool thenBranch = Chance(25);
        if (thenBranch) Line(depth, "if (" + Expression(1, c, false) + ")");
        Line(depth, heads);
        if (Chance(40)) {
            // The body is an if without else, often breaking or continuing.
            Line(depth + 1, "if (" + inner.loops.back() + " == " + std::to_string(Below(4)) + ")");
            if (Chance(60)) {
                Line(depth + 2, Chance(50) ? "break;" : "continue;");
            } else {
                Statement(depth + 2, inner, true);
            }
        } else {
            Statement(depth + 1, inner, true);
        }
        if (thenBranch) {
            Line(depth, "else");
            Statement(depth + 1, c, true);
        }
    }

    // Blocks inside blocks, now and then a thousand deep, with a statement
    // (a loop, often) at the bottom.
    void DeepBlocks(int depth, const Context& c) {
        int levels = Chance(5) ? 200 + Below(1000) : 1 + Below(30);
        text_.append(static_cast<std::size_t>(levels), '{');
        text_ += "\r\n";
        if (Chance(50)) {
            Loop(depth + 1, c);
        } else {
            Statement(kMaxStatementDepth - 1, c);
        }
        text_.append(static_cast<std::size_t>(levels), '}');
        text_ += "\r\n";
    }

    std::mt19937_64 random_;
    std::string text_;
    int loops_ = 0;
    int prints_ = 0;
};

}  // namespace fennimarch::fuzzing
