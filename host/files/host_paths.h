// Where the host keeps what it remembers between sessions, by the XDG base
// directory rules.
#pragma once

#include <QString>

// $XDG_STATE_HOME/brindlecombe, or ~/.local/state/brindlecombe when that
// variable is unset, empty or not an absolute path.
QString StateDirectory();

// The settings file (zoom, window geometry, output limit):
// $XDG_CONFIG_HOME/brindlecombe/brindlecombe.conf, or under ~/.config.
QString SettingsFilePath();
