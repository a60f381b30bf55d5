#include "editor/script_highlighter.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <string>

#include "files/script_codec.h"
#include "look/workbench_colours.h"

namespace {

// A character (or surrogate pair, or "\r\n") that is not one byte for
// one unit of the text; between them, bytes and characters go one for one.
struct WideCharacter {
    int byte;
    int character;
    int bytes;
    int units;
};

}  // namespace

std::vector<CharToken> TokensOfBoxText(const QString& text) {
    // The bytes a run would be given, and where they and the characters
    // stop going one for one.
    std::string bytes;
    std::vector<WideCharacter> wide;
    bytes.reserve(static_cast<std::size_t>(text.size()) + 16);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 && c != u'\n' && c != u'\r') {
            bytes += static_cast<char>(c.unicode());  // most of a script
            ++i;
            continue;
        }
        const std::size_t before = bytes.size();
        int units = 1;
        if (IsLineBreak(c)) {
            bytes += "\r\n";
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                units = 2;
            }
        } else {
            EscapedUtf8Length(text, i, &units);
            AppendEscapedUtf8(bytes, QStringView(text).sliced(i, units));
        }
        const int length = static_cast<int>(bytes.size() - before);
        if (length != 1 || units != 1) {
            wide.push_back({static_cast<int>(before), static_cast<int>(i), length, units});
        }
        i += units;
    }

    // Byte positions asked for hardly ever go back, so about one pass over
    // `wide` maps them all.
    std::size_t next = 0;
    auto passWideBefore = [&](int byte) {
        while (next > 0 && wide[next - 1].byte + wide[next - 1].bytes > byte) --next;
        while (next < wide.size() && wide[next].byte + wide[next].bytes <= byte) ++next;
    };
    auto characterAt = [&](int byte) {
        passWideBefore(byte);
        if (next < wide.size() && wide[next].byte <= byte) return wide[next].character;
        if (next == 0) return byte;
        const WideCharacter& last = wide[next - 1];
        return last.character + last.units + (byte - last.byte - last.bytes);
    };
    // A token's end inside a character (one byte of a character the engine
    // cannot read) still covers that whole character.
    auto characterEnd = [&](int byteEnd) {
        if (byteEnd == 0) return 0;
        passWideBefore(byteEnd - 1);
        if (next < wide.size() && wide[next].byte <= byteEnd - 1) return wide[next].character + wide[next].units;
        return characterAt(byteEnd - 1) + 1;
    };
    std::vector<CharToken> tokens;
    for (const fennimarch::TokenSpan& token : fennimarch::Tokenize(bytes)) {
        const int start = characterAt(static_cast<int>(token.start));
        const int end = characterEnd(static_cast<int>(token.start + token.length));
        if (end <= start) continue;  // a later byte of a character already covered
        tokens.push_back({start, end - start, token.kind});
    }
    return tokens;
}

namespace {

// Characters past a token's end that can still change it (the "5" of "1.5",
// the "=" of "=="): tokens ending this close to an edit are cut again.
constexpr int kLookahead = 2;
constexpr int kFirstWindow = 4096;
// An edit that adds this many characters goes by the base class's
// colouring, which visits every line it touches.
constexpr int kColourWhenShownFrom = 64 * 1024;

// Up to `count` characters of the document from `position`, line breaks as
// "\n"; fewer at its end.
QString DocumentText(const QTextDocument* document, int position, int count) {
    QString text;
    text.reserve(count + 256);
    for (QTextBlock block = document->findBlock(position); block.isValid() && text.size() < count;
         block = block.next()) {
        const int from = qMax(0, position - block.position());
        text += QStringView(block.text()).mid(from);
        if (block.next().isValid()) text += u'\n';
    }
    return text;
}

// The position of the next `"` at or after `position`, or -1.
int NextQuote(const QTextDocument* document, int position) {
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        const int from = qMax(0, position - block.position());
        const qsizetype at = block.text().indexOf(u'"', from);
        if (at >= 0) return block.position() + static_cast<int>(at);
    }
    return -1;
}

int TextLength(const QTextDocument* document) { return document->characterCount() - 1; }

}  // namespace

ScriptHighlighter::ScriptHighlighter(QPlainTextEdit* box) : QSyntaxHighlighter(static_cast<QObject*>(box)), box_(box) {
    // Connected before the document is set, so that the change is known
    // when the base class asks for the changed blocks' colours.
    connect(box->document(), &QTextDocument::contentsChange, this, &ScriptHighlighter::NoteChange);
    setDocument(box->document());
    connect(box, &QPlainTextEdit::updateRequest, this, &ScriptHighlighter::ColourShownBlocks);
    box->installEventFilter(this);
    connect(box->document(), &QTextDocument::contentsChanged, this, [this] {
        inDocumentChange_ = false;
        if (colourAfterChange_) ColourShownBlocks();
    });
    if (TextLength(document()) > 0) change_ = Change{0, 0, TextLength(document())};
}

void ScriptHighlighter::NoteChange(int position, int removed, int added) {
    inDocumentChange_ = true;
    if (removed == 0 && added == 0) return;
    if (added >= kColourWhenShownFrom) {
        // A whole script put in at once (opened, pasted, restored): the base
        // class would visit each of its lines now; they are coloured as
        // they come into view instead. Connected again at once, so that
        // this change alone goes by it.
        disconnect(document(), SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
        connect(document(), SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
    }
    if (!change_) {
        change_ = Change{position, position + removed, position + added};
    } else {
        // Merged with the changes not yet cut into tokens, in both texts.
        Change& change = *change_;
        const int oldEnd =
            position + removed > change.newEnd ? position + removed - (change.newEnd - change.oldEnd) : change.oldEnd;
        change.newEnd = qMax(change.newEnd, position + removed) + (added - removed);
        change.oldEnd = qMax(change.oldEnd, oldEnd);
        change.start = qMin(change.start, position);
    }
    // A quote typed after an open one closes it: what lies between them
    // turns into a text and is cut again from the open quote on.
    bool addsQuote = false;
    for (int i = position; i < position + added && !addsQuote; ++i) addsQuote = document()->characterAt(i) == u'"';
    if (addsQuote) {
        const int open = OpenQuoteBefore(change_->start);
        if (open >= 0) change_->start = open;
    }
    if (!refreshScheduled_) {
        refreshScheduled_ = true;
        QTimer::singleShot(0, this, &ScriptHighlighter::RefreshChangedBlocks);
    }
}

int ScriptHighlighter::OpenQuoteBefore(int position) const {
    // An open quote has no quote after it, so none of the texts does: the
    // search ends at the first text before `position`.
    auto it = std::lower_bound(tokens_.begin(), tokens_.end(), position,
                               [](const CharToken& token, int at) { return token.start < at; });
    while (it != tokens_.begin()) {
        --it;
        if (it->kind == fennimarch::TokenKind::Text) return -1;
        if (it->kind == fennimarch::TokenKind::Unknown && document()->characterAt(it->start) == u'"') return it->start;
    }
    return -1;
}

int ScriptHighlighter::TokensValidBefore() const {
    if (!change_) return std::numeric_limits<int>::max();
    // The tokens the next cut keeps, as RetokenizeChange finds them.
    const int keptBefore = change_->start - kLookahead;
    const auto firstCut =
        std::lower_bound(tokens_.begin(), tokens_.end(), keptBefore,
                         [](const CharToken& token, int at) { return token.start + token.length < at; });
    return firstCut == tokens_.end() ? keptBefore : qMin(firstCut->start, keptBefore);
}

void ScriptHighlighter::EnsureTokens(int upTo) {
    if (upTo <= TokensValidBefore()) return;
    // A little past what is asked for, and all that is in view.
    const int length = TextLength(document());
    const int limit = upTo >= length ? length + 1 : qMin(length + 1, qMax(upTo, shownEnd_) + kFirstWindow);
    change_ = RetokenizeChange(*change_, limit);
}

template <typename Take>
bool ScriptHighlighter::TokenizeFrom(int from, Take&& take) {
    const QTextDocument* doc = document();
    const int length = TextLength(doc);
    int position = from;
    int window = kFirstWindow;
    while (position < length) {
        const QString text = DocumentText(doc, position, window);
        charactersTokenized_ += text.size();
        const bool reachesEnd = position + text.size() >= length;
        const int windowEnd = position + static_cast<int>(text.size());
        int taken = position;
        int needed = 0;
        for (CharToken token : TokensOfBoxText(text)) {
            token.start += position;
            if (!reachesEnd) {
                // A token this near the window's end may go on past it, and
                // an open quote may close there.
                if (token.start + token.length > windowEnd - kLookahead) break;
                if (token.kind == fennimarch::TokenKind::Unknown && doc->characterAt(token.start) == u'"') {
                    const int close = NextQuote(doc, token.start + 1);
                    if (close >= 0) {
                        needed = close + 1 + kLookahead - position;
                        break;
                    }
                }
            }
            if (take(token)) return true;
            taken = token.start + token.length;
        }
        if (reachesEnd) return false;
        if (taken == position) {
            window = qMax(window * 2, needed);  // nothing whole in this window: a wider one
        } else {
            position = taken;
            window = qMax(kFirstWindow, needed);
        }
    }
    return false;
}

std::optional<ScriptHighlighter::Change> ScriptHighlighter::RetokenizeChange(const Change& change, int limit) {
    const int delta = change.newEnd - change.oldEnd;
    // Kept: the tokens that end well before the change.
    const auto kept = std::lower_bound(tokens_.begin(), tokens_.end(), change.start - kLookahead,
                                       [](const CharToken& token, int at) { return token.start + token.length < at; });
    const int from = kept == tokens_.begin() ? 0 : std::prev(kept)->start + std::prev(kept)->length;
    // The old tokens after the change, where the new ones may meet them.
    auto old = std::lower_bound(kept, tokens_.end(), change.oldEnd,
                                [](const CharToken& token, int at) { return token.start < at; });
    std::vector<CharToken> cut;
    int metAt = -1;
    int stoppedAt = -1;
    TokenizeFrom(from, [&](const CharToken& token) {
        if (token.start >= change.newEnd) {
            while (old != tokens_.end() && old->start + delta < token.start) ++old;
            if (old != tokens_.end() && old->start + delta == token.start) {
                // From a token start past the change on, the text and so its
                // tokens are the old ones.
                metAt = token.start;
                return true;
            }
        }
        if (token.start >= limit) {
            stoppedAt = token.start;
            return true;
        }
        cut.push_back(token);
        return false;
    });
    // Spliced in place: a key usually replaces as many tokens as it cuts,
    // so only the positions after it move. Stopped short, the old tokens
    // after the change stay, moved, for the rest of the cut to meet.
    const bool rest = metAt >= 0 || stoppedAt >= 0;
    const auto replaceEnd = rest ? old : tokens_.end();
    if (rest && delta != 0) {
        for (auto it = old; it != tokens_.end(); ++it) it->start += delta;
    }
    const auto replaced = replaceEnd - kept;
    const auto common = std::min<std::ptrdiff_t>(replaced, static_cast<std::ptrdiff_t>(cut.size()));
    auto at = std::copy(cut.begin(), cut.begin() + common, kept);
    if (common < replaced) {
        tokens_.erase(at, at + (replaced - common));
    } else {
        tokens_.insert(at, cut.begin() + common, cut.end());
    }

    if (stoppedAt < 0) return std::nullopt;
    // What is left: from the stop on, with the old tokens already moved.
    const int left = qMax(stoppedAt, change.newEnd);
    return Change{stoppedAt, left, left};
}

const CharToken* ScriptHighlighter::TokenAt(int position) {
    EnsureTokens(position + 1);
    auto found = std::upper_bound(tokens_.begin(), tokens_.end(), position,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    return found != tokens_.end() && found->start <= position ? &*found : nullptr;
}

int ScriptHighlighter::CodeTokenFrom(int position) {
    const int length = TextLength(document());
    for (int upTo = position + kFirstWindow;; upTo = qMin(length, upTo + qMax(kFirstWindow, upTo - position))) {
        EnsureTokens(upTo);
        const int valid = TokensValidBefore();
        auto it = std::lower_bound(tokens_.begin(), tokens_.end(), position,
                                   [](const CharToken& token, int at) { return token.start < at; });
        for (; it != tokens_.end() && it->start < valid; ++it) {
            if (it->kind != fennimarch::TokenKind::Comment) return it->start;
        }
        if (!change_ || upTo >= length) return -1;
    }
}

const std::vector<CharToken>& ScriptHighlighter::Tokens() {
    EnsureTokens(TextLength(document()));
    return tokens_;
}

int ScriptHighlighter::SignatureOf(int blockStart, int blockLength) const {
    // What decides the block's colours: the kinds and ranges of the tokens
    // that reach into it.
    std::size_t hash = 17;
    auto first = std::upper_bound(tokens_.begin(), tokens_.end(), blockStart,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    for (auto it = first; it != tokens_.end() && it->start < blockStart + blockLength; ++it) {
        if (it->kind == fennimarch::TokenKind::Name || it->kind == fennimarch::TokenKind::Operator) continue;
        hash = hash * 31 + static_cast<std::size_t>(std::max(it->start, blockStart) - blockStart);
        hash = hash * 31 +
               static_cast<std::size_t>(std::min(it->start + it->length, blockStart + blockLength) - blockStart);
        hash = hash * 31 + static_cast<std::size_t>(it->kind);
    }
    // Block states must not be -1, the value of a block never highlighted.
    return static_cast<int>(hash & 0x3FFFFFFF);
}

bool ScriptHighlighter::IsShown(int position) const {
    // A box not on screen has no lines in view: they are coloured when it
    // is shown, so that a script put in before the window opens (a file
    // named on the command line, the kept script) is not coloured whole.
    return box_->isVisible() && position >= shownStart_ && position < shownEnd_;
}

bool ScriptHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Show) {
        // After the show's layout, when the lines in view are known.
        QTimer::singleShot(0, this, &ScriptHighlighter::ColourShownBlocks);
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

namespace {

// `ranges` (in order, apart) with each byte of a file that is not UTF-8
// as a range of its own, tinted: the reserved character it shows as has
// no glyph of its own in most fonts.
QList<QTextLayout::FormatRange> MarkEscapedBytes(const QList<QTextLayout::FormatRange>& ranges, const QString& text,
                                                 const QBrush& tint) {
    QList<QTextLayout::FormatRange> marked;
    int covered = 0;  // what `marked` holds ends here
    // The part of `range` not yet covered, up to `end`.
    auto addUpTo = [&](const QTextLayout::FormatRange& range, int end) {
        const int from = std::max(range.start, covered);
        const int to = std::min(end, range.start + range.length);
        if (to > from) marked.push_back({from, to - from, range.format});
    };
    const int whole = std::numeric_limits<int>::max();
    qsizetype next = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (!IsEscapedByte(text.at(i))) continue;
        for (; next < ranges.size() && ranges[next].start + ranges[next].length <= i; ++next) {
            addUpTo(ranges[next], whole);
        }
        QTextCharFormat byte;
        if (next < ranges.size() && ranges[next].start <= i) {
            addUpTo(ranges[next], i);
            byte = ranges[next].format;
        }
        byte.setBackground(tint);
        byte.setFontUnderline(true);
        marked.push_back({i, 1, byte});
        covered = i + 1;
    }
    for (; next < ranges.size(); ++next) addUpTo(ranges[next], whole);
    return marked;
}

}  // namespace

QList<QTextLayout::FormatRange> ScriptHighlighter::ColoursOf(int blockStart, const QString& text) {
    const int blockLength = static_cast<int>(text.size()) + 1;  // with its line break
    EnsureTokens(blockStart + blockLength);
    const QPalette& colours = box_->palette();
    if (colours.cacheKey() != formatsPalette_) {
        formatsPalette_ = colours.cacheKey();
        for (std::size_t kind = 0; kind < formats_.size(); ++kind) {
            formats_[kind] = TokenFormat(static_cast<fennimarch::TokenKind>(kind), colours);
        }
    }
    QList<QTextLayout::FormatRange> ranges;
    auto first = std::upper_bound(tokens_.begin(), tokens_.end(), blockStart,
                                  [](int at, const CharToken& token) { return at < token.start + token.length; });
    for (auto it = first; it != tokens_.end() && it->start < blockStart + blockLength; ++it) {
        const QTextCharFormat& format = formats_[static_cast<std::size_t>(it->kind)];
        if (!format.isValid() || format.properties().isEmpty()) continue;
        const int from = std::max(it->start, blockStart) - blockStart;
        const int to = std::min(it->start + it->length, blockStart + static_cast<int>(text.size())) - blockStart;
        if (to > from) ranges.push_back({from, to - from, format});
    }
    if (std::any_of(text.begin(), text.end(), IsEscapedByte)) {
        return MarkEscapedBytes(ranges, text, ErrorLineBackground(colours));
    }
    return ranges;
}

void ScriptHighlighter::highlightBlock(const QString& text) {
    const int blockStart = currentBlock().position();
    if (!IsShown(blockStart)) {
        // Out of view: left as it was coloured, which also ends the base
        // class's walk to the following lines here. Its state tells the
        // tokens it was coloured by; it is coloured again when shown.
        for (const QTextLayout::FormatRange& range : currentBlock().layout()->formats()) {
            setFormat(range.start, range.length, range.format);
        }
        return;
    }
    for (const QTextLayout::FormatRange& range : ColoursOf(blockStart, text)) {
        setFormat(range.start, range.length, range.format);
    }
    setCurrentBlockState(SignatureOf(blockStart, static_cast<int>(text.size()) + 1));
}

void ScriptHighlighter::ColourShownBlocks() {
    if (inDocumentChange_) {
        // Asked while the document still reports its change: colouring now
        // would have the whole change laid out again for every line.
        colourAfterChange_ = true;
        return;
    }
    colourAfterChange_ = false;
    if (!box_->isVisible()) return;
    const QRect view = box_->viewport()->rect();
    const QTextBlock first = box_->cursorForPosition(QPoint(0, 0)).block();
    QTextBlock last = box_->cursorForPosition(QPoint(0, view.bottom())).block();
    shownStart_ = first.position();
    shownEnd_ = last.position() + last.length();
    EnsureTokens(shownEnd_);
    // The colours go onto the lines' layouts directly: by the base class
    // the document would count an edit (a new revision, contentsChanged),
    // which takes the error mark away and makes a live run due.
    int dirtyStart = -1;
    int dirtyEnd = -1;
    for (QTextBlock block = first; block.isValid() && block.position() < shownEnd_; block = block.next()) {
        const int signature = SignatureOf(block.position(), block.length());
        if (block.userState() == signature) continue;
        block.layout()->setFormats(ColoursOf(block.position(), block.text()));
        block.setUserState(signature);
        if (dirtyStart < 0) dirtyStart = block.position();
        dirtyEnd = block.position() + block.length();
    }
    if (dirtyStart >= 0) document()->markContentsDirty(dirtyStart, dirtyEnd - dirtyStart);
}

void ScriptHighlighter::RefreshChangedBlocks() {
    refreshScheduled_ = false;
    inDocumentChange_ = false;
    // Lines out of view, and all lines of a box not on screen, are coloured
    // when they come into view.
    ColourShownBlocks();
}
