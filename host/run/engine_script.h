// Converts the script box's text into the bytes the engine reads.
#pragma once

#include <QString>
#include <string>

// UTF-8 with every line break, whichever form it has in the text box, as
// "\r\n", the form the original edit box hands over; a reserved character
// that stands for a byte of a file that is not UTF-8 becomes that byte.
std::string ToEngineScript(const QString& text);
