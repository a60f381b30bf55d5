// Converts the script box's text into the bytes the engine reads.
#pragma once

#include <QString>
#include <string>

// UTF-8 with every line break, whichever form it has in the text box, as
// "\r\n", the form the original edit box hands over.
std::string ToEngineScript(const QString& text);
