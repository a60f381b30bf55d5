// Reading the scripts to run, and the line breaks they get.
#pragma once

#include <cstddef>
#include <string>

// Reads the whole of `name` ("-" for standard input) into `content`, at
// most `budget` bytes. Fails with a reason in `error` on a read error, at
// the first NUL byte (as soon as it is read, so an endless input of NULs
// is refused at once) and when the input passes the budget.
bool ReadScriptFile(const std::string& name, std::size_t budget, std::string& content, std::string& error);

// Line breaks as the dialog's edit box delivers them: every line feed not
// preceded by a carriage return becomes "\r\n".
std::string WithCarriageReturns(const std::string& text);
