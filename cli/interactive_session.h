// The interactive session: a prompt with line editing and history; each
// complete input is one run.
#pragma once

#include "exit_status.h"
#include "script_runs.h"

// Reads inputs from standard input until Ctrl+D (end of input). Returns
// kOutputFailed when standard output could not be written, else
// kAllAccepted: runs typed in a session do not make the runner fail.
ExitStatus RunInteractiveSession(ScriptRuns& runs);
