// Turns the engine's output bytes into text for the output box.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Keeps its state between calls: a UTF-8 character split over two texts is
// joined, and a "\r\n" split the same way is still one line break. Bytes that
// are not valid UTF-8 show as U+FFFD, so nothing vanishes silently.
class OutputDecoder {
public:
    // "\r\n" and a lone "\r" both become "\n", the box's line break.
    QString Decode(std::string_view bytes);

private:
    // The start of a character whose remaining bytes have not arrived yet.
    // Held here rather than in a stateful QStringDecoder, which in Qt 6.4
    // swallows the byte that follows such a start when it comes in the next
    // call.
    std::string heldBytes_;
    bool skipLineFeed_ = false;  // the last character was '\r'
};
