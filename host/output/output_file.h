// Saving the output box's bytes to a file.
#pragma once

#include <QString>
#include <string_view>

// Writes `bytes` unchanged (replacing the file whole, or not at all);
// the system's message on failure, else empty.
QString WriteOutputFile(const QString& path, std::string_view bytes);
