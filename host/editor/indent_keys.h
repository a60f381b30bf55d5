// Editing keys of a code box: Tab indents, Shift+Tab takes one level of
// indentation off the selected lines, Enter starts the new line with the
// current line's indentation (one level more after a "{"), a "}" typed first
// on its line takes one level off, and Ctrl+Tab and Ctrl+Shift+Tab move the
// focus on, as Tab does in the other controls.
#pragma once

class QPlainTextEdit;

// The keys stay with `box` for its whole life.
void InstallIndentKeys(QPlainTextEdit* box);
