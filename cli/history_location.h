// Where the interactive session keeps its history.
#pragma once

#include <string>

// $XDG_STATE_HOME/fennimarch/history, or ~/.local/state/fennimarch/history
// when XDG_STATE_HOME is unset or not an absolute path; the directories are
// made (mode 0700) when missing. Empty when there is no home directory or
// the directory cannot be made: the session then keeps no history.
std::string HistoryFilePath();
