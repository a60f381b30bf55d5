/*
 * Turns the raw bytes of prints and error lines into display text and keeps one note per script
 * line. AddPrints and AddError fill the same map entry, so a line can carry a value and an error
 * together. NoteText later builds the shortened text for a note's value.
 */
#include "profile/inline_notes.h"

using namespace Qt::StringLiterals;

namespace {

std::string_view WithoutLineBreak(std::string_view bytes) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
    return bytes;
}

QString FromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The ellipsis counts towards the limit: with a limit of 60, a text of 61 characters keeps 59 and
// gains the ellipsis.
QString Cut(const QString& text, int limit) {
    return text.size() > limit ? text.left(qMax(0, limit - 1)) + u"\u2026"_s : text;
}

}  // namespace

QString PrintedValue(std::string_view bytes) {
    bytes = WithoutLineBreak(bytes);
    if (bytes.starts_with("<NUM>")) return FromBytes(bytes.substr(5));
    if (bytes.starts_with("<STR>")) return u"\""_s + FromBytes(bytes.substr(5)) + u"\""_s;
    return FromBytes(bytes);
}

// With a token length of 3, <Error Line12:"foo">message becomes message. The token is skipped by
// its length, not by searching for a quote, since it may contain quotes itself. Input that doesn't
// fit this form comes back whole, less its line break.
QString ErrorMessage(std::string_view bytes, std::size_t tokenLength) {
    bytes = WithoutLineBreak(bytes);
    std::string_view rest = bytes;
    constexpr std::string_view kHead = "<Error Line";
    if (!rest.starts_with(kHead)) return FromBytes(bytes);
    rest.remove_prefix(kHead.size());
    while (!rest.empty() && (rest.front() == '-' || (rest.front() >= '0' && rest.front() <= '9')))
        rest.remove_prefix(1);
    if (!rest.starts_with(":\"") || rest.size() < 2 + tokenLength) return FromBytes(bytes);
    rest.remove_prefix(2 + tokenLength);
    if (!rest.starts_with("\">")) return FromBytes(bytes);
    rest.remove_prefix(2);
    return FromBytes(rest);
}

void InlineNotes::AddPrints(int line, std::string_view bytes, std::uint64_t count) {
    LineNote& note = notes_[line];
    // The value is replaced while the count adds up, so calls must come in the order of printing.
    note.value = PrintedValue(bytes);
    note.prints += count;
}

void InlineNotes::AddError(int line, std::string_view bytes, std::size_t tokenLength) {
    notes_[line].error = ErrorMessage(bytes, tokenLength);
}

const LineNote* InlineNotes::At(int line) const {
    const auto found = notes_.find(line);
    return found != notes_.end() ? &found->second : nullptr;
}

QString NoteText(const LineNote& note, int limit) {
    // A note that holds just an error has no prints and gives no value text.
    if (note.prints == 0) return QString();
    QString text = Cut(note.value, limit);
    if (note.prints > 1) text += u"  \u00d7%1"_s.arg(note.prints);
    return text;
}
