// The runner's exit statuses; a later failure of a higher rank replaces an
// earlier one, except that an output failure ends everything.
#pragma once

enum ExitStatus : int {
    kAllAccepted = 0,    // every run was accepted
    kRunFailed = 1,      // a run ended with a syntax error, the stack limit or out of memory
    kBadInvocation = 2,  // a bad command line or an unreadable input; nothing was run
    kTimedOut = 3,       // --timeout stopped a run
    kOutputFailed = 4,   // standard output could not be written
};
