// The table `fennimarch --profile` writes after each run.
#pragma once

#include <cstdio>
#include <string>

// Writes the engine's profile of the run just ended to `stream`, headed by
// `name`: one row per line where a token starts, in line order. Returns
// false when the engine kept no profile (it had no memory for one).
bool WriteProfileTable(std::FILE* stream, const std::string& name);
