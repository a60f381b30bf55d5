// How a run ended, as the status line reports it.
#pragma once

#include <QtGlobal>

#include "fennimarch.hpp"

struct RunSummary {
    fennimarch::RunResult result = fennimarch::RunResult::Accepted;
    int syntaxErrorLine = 0;  // the script line of a syntax error, when known
    qint64 milliseconds = 0;
    qint64 lines = 0;  // output lines the run printed
    int errors = 0;    // error lines among them
};
