// When text typed in the interactive session is ready to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class InputState {
    Empty,       // only white space and comments: nothing to run
    Incomplete,  // more lines are needed
    Complete,    // run it
    OpenToElse,  // complete, but it ends with an if that an else could still join
};

// Follows the input line by line: each line's tokens are read once, so a
// long input costs time in proportion to its length, not to its length
// times its lines. The text is cut into tokens by the engine's own rules.
//
// Complete when its parentheses and braces are balanced, no text literal is
// open, and it ends with a whole statement. A certain syntax error (a
// closing parenthesis or brace without an opening one, an else without an
// if, an if or while not followed by '(') can never be mended by more
// input, so such text is complete too and the run reports the error.
class InputCompleteness {
public:
    // Takes the next piece of the input, which ends at a line end (or at
    // the end of the input), and returns the state of all of it so far.
    InputState Add(std::string_view piece);

    InputState State() const;

    // The length of the longest beginning of the input that is complete.
    std::size_t CompleteLength() const { return completeLength_; }

    // Tokens cut so far, over every piece.
    std::size_t TokensScanned() const { return tokensScanned_; }

    void Clear() { *this = InputCompleteness(); }

private:
    enum class Frame : std::uint8_t {
        Block,      // '{' ... '}'
        Condition,  // after if or while, up to the ')' that closes the condition
        IfThen,     // the statement after an if's condition
        IfElse,     // the statement after else
        LoopBody,   // the statement after a while's condition
    };
    struct Open {
        Frame frame;
        bool isIf;        // Condition: an if's, not a while's
        int parentheses;  // the depth of parentheses when it opened
    };

    void Take(std::string_view token, bool keyword);
    void Push(Frame frame, bool isIf = false);
    void Pop();
    void EndStatements();
    void NoteCompleteness(std::size_t end);

    std::vector<Open> open_;
    int parentheses_ = 0;
    int conditionsAndBlocks_ = 0;  // Block and Condition entries in open_
    int thenParts_ = 0;            // IfThen entries in open_
    bool statementEnded_ =
        false;  // the last token ended a statement, and with it the bodies around it, unless an else follows
    bool awaitingParenthesis_ = false;  // an if or while was the last token
    bool hopeless_ = false;
    bool any_ = false;
    bool inText_ = false;  // a text literal is open
    std::size_t length_ = 0;
    std::size_t completeLength_ = 0;
    std::size_t tokensScanned_ = 0;
};

// The state of `text` as a whole.
InputState ClassifyInput(std::string_view text);
