// When text typed in the interactive session is ready to run.
#pragma once

#include <string_view>

enum class InputState {
    Empty,       // only white space and comments: nothing to run
    Incomplete,  // more lines are needed
    Complete,    // run it
};

// Complete when its parentheses and braces are balanced, no text literal is
// open, and its last token (comments aside) is ';' or '}'. A closing
// parenthesis or brace without an opening one can never be balanced by
// more input, so such text is complete too and the run reports the error.
// The text is cut into tokens by the engine's own rules.
InputState ClassifyInput(std::string_view text);
