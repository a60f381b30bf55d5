// Ctrl+/ in the script box: puts "// " before every selected line, or takes
// the comment marks off when all of them already have one.
#pragma once

class QPlainTextEdit;

// Blank lines are left as they are and do not decide the direction. The
// marks go at the smallest indentation of the lines, so that a commented
// block keeps its shape. One undo step.
void ToggleLineComments(QPlainTextEdit* box);
