// --check: scripts read by the engine with nothing executed, for their
// syntax alone.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"
#include "runner_options.h"

// Checks each script (`scripts[i]` read from `sources[i]`, as a run takes
// it: its line feeds converted unless --raw) and reports the first
// error of each on standard error as "fennimarch: NAME:LINE: TEXT": TEXT is
// the error line as a run writes it, LINE the line of the script it stands
// on. Returns kRunFailed when any script has one, else kAllAccepted.
ExitStatus CheckScripts(const std::vector<ScriptSource>& sources, const std::vector<std::string>& scripts);
