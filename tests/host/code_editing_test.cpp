// The boxes as code editors: a code font in front of the Song face, tab
// stops every four columns, zoom that both boxes share and that is
// remembered, and the indentation keys of the script box.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <QAbstractItemView>
#include <QCompleter>
#include <QPushButton>

#include "editor/bracket_match.h"
#include "editor/code_editor.h"
#include "editor/script_highlighter.h"
#include "editor/word_completion.h"
#include "files/file_session.h"
#include "files/script_codec.h"
#include "look/code_font.h"
#include "look/workbench_colours.h"
#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "host_test_main.h"
#include "look/text_zoom.h"

using namespace Qt::StringLiterals;

namespace {

// Puts `text` into the box with the selection given as [anchor, position).
void SetTextAndSelection(QPlainTextEdit* box, const QString& text, int anchor, int position) {
    // setPlainText also clears the undo history, so a single undo after the key under test can go
    // back no further than this text.
    box->setPlainText(text);
    QTextCursor cursor = box->textCursor();
    // The first setPosition moves anchor and position together and the second moves the position
    // alone. Equal values therefore leave a bare cursor with no selection.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the selection reaches the box only when the cursor is set
    // back.
    box->setTextCursor(cursor);
}

// The size is in points, the unit the zoom limits are given in; Qt answers -1 for a font sized in
// pixels.
int PointSizeOf(const QWidget* box) { return box->font().pointSize(); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus _data fills the
// rows that its partner reads with QFETCH. The tests work on dialog_, the real dialog, and send it
// key and wheel events, so they cover the wiring between boxes, highlighter and session as well as
// the single functions.
class CodeEditingTest : public DialogFixture {
    Q_OBJECT

private slots:
    void codeFontChoice_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("families");
        const QString song = u"AR PL UMing CN"_s;
        // DejaVu stands second in the installed list and is still chosen: the order of preference
        // decides, not the order of the list.
        QTest::newRow("DejaVu first") << QStringList{u"Liberation Mono"_s, u"DejaVu Sans Mono"_s}
                                      << QStringList{u"DejaVu Sans Mono"_s, song};
        QTest::newRow("another code face")
            << QStringList{u"Liberation Mono"_s} << QStringList{u"Liberation Mono"_s, song};
        // With no known code face installed, the family of the fixed font passed in is used, here
        // Courier.
        QTest::newRow("system fixed face") << QStringList{} << QStringList{u"Courier"_s, song};
    }

    void codeFontChoice() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, families);
        // The fixed font is given 10 points while 9 are expected below, so the test fails if the
        // size is simply taken over from that font.
        const QFont font = ChooseCodeFont(installed, u"AR PL UMing CN"_s, QFont(u"Courier"_s, 10));
        QCOMPARE(font.families(), families);
        QCOMPARE(font.pointSize(), 9);
    }

    // The boxes take the code face; the dialog and its geometry keep the
    // dialog font.
    void boxesUseTheCodeFont() {
        // Which faces exist depends on the machine, so the test is skipped where the wanted one is
        // absent, as it could then only fail.
        if (!QFontDatabase::families().contains(u"DejaVu Sans Mono"_s)) {
            QSKIP("DejaVu Sans Mono is not installed");
        }
        for (const QWidget* box : std::initializer_list<const QWidget*>{dialog_->ScriptText, dialog_->OutputText}) {
            QCOMPARE(box->font().families().first(), u"DejaVu Sans Mono"_s);
            // The second family is the dialog's own, which Qt turns to for characters that the
            // code face lacks.
            QCOMPARE(box->font().families().value(1), dialog_->font().family());
            // families() gives only what was asked for; QFontInfo tells which face the font system
            // really found.
            QCOMPARE(QFontInfo(box->font()).family(), u"DejaVu Sans Mono"_s);
        }
        QVERIFY(dialog_->font().family() != u"DejaVu Sans Mono"_s);
    }

    void zoomKeysAndWheelZoomBothBoxes() {
        // The starting size is read instead of written down, so the steps below hold whatever size
        // the boxes begin with.
        const int normal = PointSizeOf(dialog_->ScriptText);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Plus, Qt::ControlModifier);
        // Ctrl+= zooms in like Ctrl++, because on many keyboards the plus sign is the shifted =
        // key. The two presses make normal + 2.
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(PointSizeOf(dialog_->ScriptText), normal + 2);
        QCOMPARE(PointSizeOf(dialog_->OutputText), normal + 2);
        // The key goes to the other box this time, and the script box has to follow: normal + 2
        // becomes normal + 1.
        QTest::keyClick(dialog_->OutputText, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(PointSizeOf(dialog_->ScriptText), normal + 1);

        QWidget* const viewport = dialog_->OutputText->viewport();
        const QPoint inside = viewport->rect().center();
        // An angle delta of 120 is one notch of a common mouse wheel, and upwards means larger.
        // The event goes to the viewport, since that is the widget of a scroll area that receives
        // the wheel.
        QWheelEvent notch(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &notch);
        QCOMPARE(PointSizeOf(dialog_->ScriptText), normal + 2);
        // The tab distance is kept in pixels, so it has to be worked out again from the new font
        // after each zoom, or tabs would drift away from the columns.
        QCOMPARE(dialog_->ScriptText->tabStopDistance(),
                 4 * QFontMetricsF(dialog_->ScriptText->font()).horizontalAdvance(u' '));

        // Remembered by the next dialog; Ctrl+0 goes back.
        dialog_.reset();
        dialog_ = ShowDialog(false);
        QCOMPARE(PointSizeOf(dialog_->OutputText), normal + 2);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(PointSizeOf(dialog_->OutputText), normal);
        QCOMPARE(PointSizeOf(dialog_->ScriptText), normal);
    }

    void zoomStaysWithinItsLimits() {
        // A hundred presses are meant to run past the limit from any starting size. The second
        // loop starts at the minimum, so it also crosses the whole range up to the maximum.
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(dialog_->ScriptText, Qt::Key_Minus, Qt::ControlModifier);
        }
        QCOMPARE(PointSizeOf(dialog_->ScriptText), TextZoom::kMinPointSize);
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(dialog_->ScriptText, Qt::Key_Plus, Qt::ControlModifier);
        }
        QCOMPARE(PointSizeOf(dialog_->ScriptText), TextZoom::kMaxPointSize);
    }

    void tabStopsEveryFourColumns() {
        // Four columns are four times the advance of a space, which is the width of any character
        // only because the code face has a fixed pitch.
        const QFontMetricsF metrics(dialog_->ScriptText->font());
        QCOMPARE(dialog_->ScriptText->tabStopDistance(), 4 * metrics.horizontalAdvance(u' '));
        QCOMPARE(dialog_->OutputText->TabStopDistance(), 4 * metrics.horizontalAdvance(u' '));
    }

    // text, selection (anchor, position), key, modifiers → text after.
    void indentationKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        // Tab fills up to the next multiple of four columns with spaces. From column 0 that takes
        // four of them, from column 2 in the next row two.
        QTest::newRow("Tab at line start") << u"x;"_s << 0 << 0 << int(Qt::Key_Tab) << none << u"    x;"_s;
        QTest::newRow("Tab to the next stop") << u"ab"_s << 2 << 2 << int(Qt::Key_Tab) << none << u"ab  "_s;
        // Columns are counted, not characters: the tab takes up columns 0 to 3, so the cursor
        // after "ab" is at column 6 and two spaces reach column 8.
        QTest::newRow("Tab after a tab") << u"\tab"_s << 3 << 3 << int(Qt::Key_Tab) << none << u"\tab  "_s;
        // Position 6 is the end of the line "b;", so "c;" lies outside the selection. The empty
        // line gets no trailing spaces.
        QTest::newRow("Tab indents selected lines, not the empty one")
            << u"a;\n\nb;\nc;"_s << 0 << 6 << int(Qt::Key_Tab) << none << u"    a;\n\n    b;\nc;"_s;
        // Position 3 is the start of "b;", so not one character of that line is selected and it
        // keeps its place.
        QTest::newRow("selection ending at a line start leaves that line")
            << u"a;\nb;"_s << 0 << 3 << int(Qt::Key_Tab) << none << u"    a;\nb;"_s;
        // Without a selection the cursor may be anywhere in the line, here behind the x; one level
        // of four comes off the front, and six spaces become two.
        QTest::newRow("Shift+Tab dedents the current line")
            << u"      x;"_s << 7 << 7 << int(Qt::Key_Backtab) << shift << u"  x;"_s;
        // One level is up to four spaces or one tab: the lines lose four spaces, two spaces and a
        // tab. Position 15 is the end of the third line, so "d;" is not touched.
        QTest::newRow("Shift+Tab dedents selected lines")
            << u"    a;\n  b;\n\tc;\nd;"_s << 0 << 15 << int(Qt::Key_Backtab) << shift << u"a;\nb;\nc;\nd;"_s;
        QTest::newRow("Enter keeps the indentation")
            << u"    x = 1;"_s << 10 << 10 << int(Qt::Key_Return) << none << u"    x = 1;\n    "_s;
        // The { counts as the last thing before the cursor although a space follows it. That space
        // stays, and the new line gets 4 + 4 spaces.
        QTest::newRow("Enter after { indents one level more")
            << u"    if (x) { "_s << 13 << 13 << int(Qt::Key_Return) << none << u"    if (x) { \n        "_s;
        // The cursor is right behind the {. The two spaces between the brackets go, the middle
        // line gets 2 + 4 spaces, and the } takes the indentation of the line with the {.
        QTest::newRow("Enter between { and } puts the } below")
            << u"  while (x) {  }"_s << 13 << 13 << int(Qt::Key_Return) << none << u"  while (x) {\n      \n  }"_s;
        // Exactly one level comes off, 8 to 4 spaces, even though the line with the { starts at
        // column 0.
        QTest::newRow("} first on its line takes one level off")
            << u"if (x) {\n        "_s << 17 << 17 << int(Qt::Key_BraceRight) << none << u"if (x) {\n    }"_s;
        QTest::newRow("} after text is typed as it is")
            << u"    x = 1; "_s << 11 << 11 << int(Qt::Key_BraceRight) << none << u"    x = 1; }"_s;
        // Only the tab stands before the cursor, so only the tab is copied to the new line. The
        // four spaces behind the cursor move down with the x and come after it.
        QTest::newRow("Enter inside the indentation keeps what is before the cursor")
            << u"\t    x;"_s << 1 << 1 << int(Qt::Key_Return) << none << u"\t\n\t    x;"_s;
        // Positions 4 to 5 hold the space between the words, which the line break replaces. This
        // row uses the Enter key of the number pad, which Qt reports as a key of its own with the
        // keypad modifier.
        QTest::newRow("Enter replaces the selection")
            << u"  ab cd"_s << 4 << 5 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << u"  ab\n  cd"_s;
    }

    void indentationKeys() {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        SetTextAndSelection(dialog_->ScriptText, text, anchor, position);
        // The bracket is sent as a character, the way typing gives it; the modifiers column has no
        // effect on these rows.
        if (key == Qt::Key_BraceRight) {
            QTest::keyClick(dialog_->ScriptText, '}');
        } else {
            QTest::keyClick(dialog_->ScriptText, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(dialog_->ScriptText->toPlainText(), after);
        // Tab and Shift+Tab are Qt's keys for moving the focus, so a key the box failed to take
        // could carry the focus to another widget.
        QCOMPARE(QApplication::focusWidget(), dialog_->ScriptText);
        // One undo step takes the whole change back.
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dialog_->ScriptText->toPlainText(), text);
    }

    // Ctrl+/ on the selected lines; a second press takes it all back.
    void commentToggle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::newRow("one line") << u"x = 1;"_s << 2 << 2 << u"// x = 1;"_s;
        // The marks line up at the smallest indentation of the selected lines, here column 2, so b
        // keeps its two further spaces behind its mark. Position 11 lies inside the line of b, and
        // a line selected in part is marked as well.
        QTest::newRow("block keeps its shape, blank lines stay")
            << u"  a;\n\n    b;\nc;"_s << 0 << 11 << u"  // a;\n\n  //   b;\nc;"_s;
        // A mark comes off together with one space behind it if there is one, so both "// a;" and
        // "//b;" are left clean.
        QTest::newRow("all commented: marks come off") << u"  // a;\n//b;"_s << 0 << 12 << u"  a;\nb;"_s;
        // One line without a mark is enough for marks to be added, and the line that already had
        // one gets a second. Taking one mark off each line later then gives back the mixed block.
        QTest::newRow("some commented: all get one") << u"// a;\nb;"_s << 0 << 8 << u"// // a;\n// b;"_s;
    }

    void commentToggle() {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, after);
        SetTextAndSelection(dialog_->ScriptText, text, anchor, position);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(dialog_->ScriptText->toPlainText(), after);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dialog_->ScriptText->toPlainText(), text);
    }

    // Brackets pair through the engine's tokens: those in texts and
    // comments are not brackets.
    void bracketMatching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // Two special values are used: -2 in this column means that no bracket is found near the
        // cursor, and -1 in the match column means that a bracket is found but has no partner.
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("match");
        QTest::newRow("opening at the cursor") << u"if (a) { b = (1); }"_s << 7 << 7 << 18;
        // The text has 19 characters, so cursor 19 is behind the last one and the } at 18 is the
        // bracket taken.
        QTest::newRow("closing just before the cursor") << u"if (a) { b = (1); }"_s << 19 << 18 << 7;
        // There are brackets on both sides of cursor 1. The one at the cursor wins over the one
        // before it, so the inner pair 1 and 3 is found.
        QTest::newRow("nested of the same kind") << u"((x))"_s << 1 << 1 << 3;
        // The ) at 7 stands between quotes, so the partner of the ( at 5 is the one at 9.
        QTest::newRow("bracket in a text is skipped") << u"print(\")\");"_s << 5 << 5 << 9;
        QTest::newRow("bracket in a comment is skipped") << u"{ // }\n}"_s << 0 << 0 << 7;
        QTest::newRow("unpaired") << u"{ x = 1;"_s << 0 << 0 << -1;
        QTest::newRow("no bracket near") << u"x = 1;"_s << 2 << -2 << -2;
    }

    void bracketMatching() {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, at);
        QFETCH(int, match);
        // The characters are handed over through a function, and a cursor at the end of the text
        // may ask for one past the last. The null character answers that instead of an index out
        // of range.
        const auto pair = MatchingBracket(
            TokensOfBoxText(text), [&](int i) { return i < text.size() ? text.at(i) : QChar(); }, cursor);
        if (at == -2) {
            QVERIFY(!pair.has_value());
            return;
        }
        QVERIFY(pair.has_value());
        QCOMPARE(pair->at, at);
        QCOMPARE(pair->match, match);
    }

    // Each token covers the characters the engine read it from, whatever
    // their bytes: line breaks are two bytes for the engine, a character
    // outside ASCII two to four, a pair of surrogates two units.
    void tokensCoverTheirCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");
        // The expected column lists the covered characters of each token, joined with |. Spaces
        // belong to no token and so do not appear.
        QTest::newRow("ascii") << u"a = 1;"_s << u"a|=|1|;"_s;
        QTest::newRow("line breaks") << u"a\nb\r\nc\u2029d"_s << u"a|b|c|d"_s;
        // The text holds characters of two, four and three bytes, and the second of them is two
        // units long in a QString. A mistake in counting any of them would shift the ; and the t
        // behind it.
        QTest::newRow("texts of wide characters")
            << u"s = \"\u00e9\U0001F600\u4e2d\"; t"_s << u"s|=|\"\u00e9\U0001F600\u4e2d\"|;|t"_s;
        // Each of the two bytes the engine cannot read covers the whole
        // character; a comment ends with the "\r" it reads before "\n".
        QTest::newRow("a comment after a wide character")
            << u"\u00fc // \u00fc\nz"_s << u"\u00fc|\u00fc|// \u00fc\n|z"_s;
        // Each of these characters gives one token of its own, where the two-byte letter in the
        // row above gives two.
        QTest::newRow("bytes that are not UTF-8") << u"x = \uF7E9\uF7FF; y"_s << u"x|=|\uF7E9|\uF7FF|;|y"_s;
    }

    void tokensCoverTheirCharacters() {
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        QStringList covered;
        // start and length count QString units, so mid() cuts out exactly what the token claims to
        // cover.
        for (const CharToken& token : TokensOfBoxText(text)) covered << text.mid(token.start, token.length);
        QCOMPARE(covered.join(u'|'), tokens);
    }

    // The list holds what the engine reads as keywords and built-ins, and
    // the variables of the session.
    void completionWords() {
        // An empty beginning and no variables give the complete list of the engine's own words.
        const QStringList all = CompletionWords(QString(), {});
        QVERIFY(!all.isEmpty());
        for (const QString& word : all) {
            const auto tokens = fennimarch::Tokenize(word.toStdString());
            // QCOMPARE leaves the test when it fails, so tokens[0] below is read only when there
            // is exactly one token.
            QCOMPARE(tokens.size(), std::size_t{1});
            QVERIFY2(tokens[0].kind == fennimarch::TokenKind::Keyword ||
                         tokens[0].kind == fennimarch::TokenKind::BuiltinName,
                     qPrintable(word));
        }
        // The case has to fit, so "Wide" drops out, and so does "w" itself, which would complete
        // nothing. The keyword and the variable come back in one list.
        QCOMPARE(CompletionWords(u"w"_s, {u"width"_s, u"Wide"_s, u"w"_s}), (QStringList{u"while"_s, u"width"_s}));

        // The script has to run before counter is a variable of the session. The "co" at its end
        // is the beginning that is completed afterwards.
        QTest::keyClicks(dialog_->ScriptText, u"counter = 1; co"_s);
        dialog_->RunButton->click();
        QTRY_VERIFY(dialog_->RunButton->text() == u"Run"_s);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Space, Qt::ControlModifier);
        QCompleter* completer = dialog_->ScriptText->findChild<QCompleter*>();
        QVERIFY(completer != nullptr);
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionModel()->rowCount(), 3);  // continue, cos, counter
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        // Two presses reach the third entry because the first one is already current when the list
        // opens.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        // The chosen word replaces the typed "co" and is not added behind it.
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"counter = 1; counter"_s);
    }
    // After every kind of edit the tokens the colouring keeps, cut again
    // only around the edit, are those of the whole text cut afresh.
    void tokensAfterEditsAreThoseOfTheWholeText() {
        // The number ends in a bare point so that a later edit at position 6 can turn "1." into
        // "1.5", a change that reaches back into the token before the cursor.
        QString script = u"y = 1.;\n"_s;
        for (int i = 0; i < 400; ++i) {
            script += u"x%1 = 12.5; s = \"a (text)\"; // note %1\nif (x) { print(s); }\n"_s.arg(i);
        }
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(script);
        auto* highlighter = dialog_->findChild<ScriptHighlighter*>();
        QVERIFY(highlighter != nullptr);
        // One change to the document: at position, removed characters go and added ones come in. A
        // negative removed means everything up to the end, and what names the edit in a failure
        // message.
        struct Edit {
            const char* what;
            int position;
            int removed;
            QString added;
        };
        const int middle = static_cast<int>(script.size()) / 2;
        // The edits run in this order on the same document and build on each other: the quote put
        // in at 10 is the one removed next, and the line break at middle + 5 falls right behind
        // the "//" put in at middle + 3.
        const Edit edits[] = {
            {"a letter in a name", middle, 0, u"q"_s},
            {"a quote that opens a text up to the next one", 10, 0, u"\""_s},
            {"the quote taken out again", 10, 1, QString()},
            {"a quote with no partner after it", static_cast<int>(script.size()) - 3, 0, u"\""_s},
            {"1. becomes 1.5", 6, 0, u"5"_s},
            {"= becomes ==", 3, 0, u"="_s},
            {"a comment opened mid-line", middle + 3, 0, u"//"_s},
            {"a line break in a comment", middle + 5, 0, u"\n"_s},
            {"lines removed across tokens", 100, 700, QString()},
            {"several lines pasted", 50, 0, u"a = 1;\nb = \"two\nlines\";\n"_s},
            {"everything replaced", 0, -1, u"print(1);"_s},
        };
        for (const Edit& edit : edits) {
            QTextCursor cursor(box->document());
            // characterCount() includes the closing paragraph separator that every document has,
            // which is not a position to select up to.
            const int length = box->document()->characterCount() - 1;
            cursor.setPosition(qMin(edit.position, length));
            cursor.setPosition(edit.removed < 0 ? length : qMin(edit.position + edit.removed, length),
                               QTextCursor::KeepAnchor);
            // insertText replaces the selection, so removing and adding happen through one call.
            cursor.insertText(edit.added);
            // The raw text has one character for each line break, so the token positions are also
            // positions in the document.
            const std::vector<CharToken> expected = TokensOfBoxText(box->document()->toRawText());
            const std::vector<CharToken>& kept = highlighter->Tokens();
            // The sizes are compared first because the loop indexes both lists with the same i.
            QVERIFY2(kept.size() == expected.size(), edit.what);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                QVERIFY2(kept[i].start == expected[i].start && kept[i].length == expected[i].length &&
                             kept[i].kind == expected[i].kind,
                         edit.what);
            }
        }
    }

    // In a big script a key has tokens cut no further than the view, yet
    // the lines below take the colours of the whole text when they come
    // into view again, also those coloured before the key.
    void coloursBelowTheViewFollowAQuoteTypedAbove() {
        QString script;
        for (int i = 0; i < 20000; ++i) script += u"value = %1; s = \"x\"; // note\n"_s.arg(i);
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(script);
        auto* highlighter = dialog_->findChild<ScriptHighlighter*>();
        QVERIFY(highlighter != nullptr);
        // This line is shown once before the quote is typed, so it already has colours, and they
        // have to be replaced when it is shown again.
        const int far = 15000;
        box->GoToLine(far);
        // Waiting lets the event loop run, so that painting and any delayed colouring happen
        // before the next step.
        QTest::qWait(20);
        box->GoToLine(10);
        QTest::qWait(20);
        const qint64 before = highlighter->CharactersTokenized();
        QTest::keyClick(box, '"');
        QTest::qWait(20);
        // The script has about 629,000 characters and the limit is 65,536, so cutting the whole
        // text anew for one key would fail here.
        QVERIFY2(highlighter->CharactersTokenized() - before < 64 * 1024,
                 qPrintable(QString::number(highlighter->CharactersTokenized() - before)));

        box->GoToLine(far);
        QTest::qWait(20);
        // The expected colours come from the whole text cut afresh, so the test does not need to
        // know how the new quote pairs with those below.
        const std::vector<CharToken> whole = TokensOfBoxText(box->document()->toRawText());
        // GoToLine counts lines from 1 and findBlockByNumber counts from 0.
        const QTextBlock block = box->document()->findBlockByNumber(far - 1);
        const QColor textColour = TokenFormat(fennimarch::TokenKind::Text, box->palette()).foreground().color();
        int textCharacters = 0;
        for (int i = 0; i < block.length() - 1; ++i) {
            const int at = block.position() + i;
            // A space between two tokens is covered by none of them; the search then ends at
            // end(), which counts as not in a text.
            const auto token = std::find_if(whole.begin(), whole.end(), [&](const CharToken& t) {
                return t.start <= at && at < t.start + t.length;
            });
            const bool inText = token != whole.end() && token->kind == fennimarch::TokenKind::Text;
            textCharacters += inText;
            bool colouredAsText = false;
            // The colours are read from the layout of the line, where a syntax highlighter puts
            // them without changing the text's own formats.
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                colouredAsText = colouredAsText || (range.start <= i && i < range.start + range.length &&
                                                    range.format.foreground().color() == textColour);
            }
            QVERIFY2(colouredAsText == inText, qPrintable(u"column %1 of %2"_s.arg(i + 1).arg(block.text())));
            // The highlighter's own answer has to agree with the colours drawn, and a null pointer
            // counts as not in a text.
            const CharToken* kept = highlighter->TokenAt(at);
            QCOMPARE(kept != nullptr && kept->kind == fennimarch::TokenKind::Text, inText);
        }
        // Without this the loop could pass on a line that has no text in it at all.
        QVERIFY(textCharacters > 0);
    }

    // Lines coloured as they come into view are no edit: the document's
    // revision stays, so the error mark stays and no live run falls due.
    void scrollingColoursWithoutAnEdit() {
        QString script;
        for (int i = 0; i < 20000; ++i) script += u"value = %1; s = \"x\"; // note\n"_s.arg(i);
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(script);
        QTest::qWait(20);
        // The mark is set before the revision is read, so only what the scrolling does can change
        // the number afterwards.
        box->MarkErrorLine(3);
        const int revision = box->document()->revision();
        for (int line : {5000, 12000, 19990, 1}) {
            box->GoToLine(line);
            QTest::qWait(20);
        }
        const QTextBlock far = box->document()->findBlockByNumber(12000 - 1);
        // This shows that scrolling really did colour a line far down; otherwise an unchanged
        // revision would prove nothing.
        QVERIFY(!far.layout()->formats().isEmpty());
        QCOMPARE(box->document()->revision(), revision);
        QCOMPARE(box->ErrorLine(), 3);
    }

    // A byte of a file that is not UTF-8 is a tinted, underlined cell in a
    // text and out of one, and keeps the colour of the text it is in,
    // whether its line is coloured as it is typed or as it comes into view.
    void bytesNotUtf8AreTinted_data() {
        // With 0 the special line is at the top when the text is put in; with 15000 it is far
        // below and is reached only by GoToLine.
        QTest::addColumn<int>("linesBefore");
        QTest::newRow("coloured as put in") << 0;
        QTest::newRow("coloured as it comes into view") << 15000;
    }

    void bytesNotUtf8AreTinted() {
        QFETCH(int, linesBefore);
        const QChar byte(kFirstEscapedByte + 0x69);
        // The two bytes land in columns 6 and 11: the quotes stand at 4 and 8, so the first byte
        // is inside the text and the second outside.
        const QString line = u"s = \"a"_s + byte + u"b\"; "_s + byte + u" t = 1;"_s;
        QString script;
        for (int i = 0; i < linesBefore; ++i) script += u"value = %1; // note\n"_s.arg(i);
        script += line + u"\n"_s;
        for (int i = 0; i < 10; ++i) script += u"value = %1;\n"_s.arg(i);
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(script);
        box->GoToLine(linesBefore + 1);
        QTest::qWait(20);
        const QTextBlock block = box->document()->findBlockByNumber(linesBefore);
        // The box must hold the line unchanged, since the columns checked below are counted in it.
        QCOMPARE(block.text(), line);
        auto formatAt = [&](int column) {
            QTextCharFormat format;
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                // Where ranges overlap the last one counts, and a column without a range gives an
                // empty format.
                if (range.start <= column && column < range.start + range.length) format = range.format;
            }
            return format;
        };
        const QColor textColour = TokenFormat(fennimarch::TokenKind::Text, box->palette()).foreground().color();
        // The tint is the same colour as the background of an error line.
        const QColor tint = ErrorLineBackground(box->palette());
        for (int column : {6, 11}) {
            QVERIFY2(formatAt(column).background().color() == tint, qPrintable(QString::number(column)));
            QVERIFY2(formatAt(column).fontUnderline(), qPrintable(QString::number(column)));
        }
        QCOMPARE(formatAt(6).foreground().color(), textColour);
        // The neighbours a and b show that the tint covers the byte alone and that the text colour
        // runs on through it.
        for (int column : {5, 7}) {
            QCOMPARE(formatAt(column).foreground().color(), textColour);
            QVERIFY(formatAt(column).background().style() == Qt::NoBrush);
        }
        QVERIFY(formatAt(13).background().style() == Qt::NoBrush);
    }

    // A big script put in before the window first shows (a file named on the
    // command line, the kept script) is coloured where it shows once the
    // window opens, and not cut into tokens or coloured whole before.
    void aScriptOpenedBeforeTheWindowShowsIsColouredOnlyInView() {
        // The fixture's dialog goes first, because this test needs one that has not been shown
        // when the file is opened.
        dialog_.reset();
        QString script;
        for (int i = 0; i < 20000; ++i) script += u"value%1 = %1; print(\"line\", value%1);\n"_s.arg(i);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"big.fm"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script.toUtf8()) > 0);
        // Closing writes out what is still buffered, so that the dialog reads the complete file.
        file.close();

        dialog_ = std::make_unique<CBrindlecombeDlg>();
        QVERIFY(dialog_->Files->Open(path));
        // Work put off until the event loop runs gets its chance here, while the window is still
        // hidden, and the count below includes it.
        QTest::qWait(20);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        QTest::qWait(20);
        CodeEditor* box = dialog_->ScriptText;
        auto* highlighter = dialog_->findChild<ScriptHighlighter*>();
        QVERIFY(highlighter != nullptr);
        // The count starts with the new dialog and covers both opening and showing. The script has
        // about 907,000 characters, so even a single pass over all of it would go far beyond the
        // limit.
        QVERIFY2(highlighter->CharactersTokenized() < 64 * 1024,
                 qPrintable(QString::number(highlighter->CharactersTokenized())));
        const QColor textColour = TokenFormat(fennimarch::TokenKind::Text, box->palette()).foreground().color();
        // Takes a line counted from 1 and looks at its first quote, which opens "line", as a
        // sample for the whole line.
        auto colouredAsText = [&](int line) {
            const QTextBlock block = box->document()->findBlockByNumber(line - 1);
            const int quote = static_cast<int>(block.text().indexOf(u'"'));
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                if (range.start <= quote && quote < range.start + range.length &&
                    range.format.foreground().color() == textColour) {
                    return true;
                }
            }
            return false;
        };
        // The lowest row of pixels in the viewport gives the last line in view, so the test fits
        // any window size and font.
        const int lastShown =
            box->cursorForPosition(QPoint(0, box->viewport()->height() - 1)).block().blockNumber() + 1;
        QVERIFY(lastShown >= 5);
        for (int line = 1; line <= lastShown; ++line) QVERIFY2(colouredAsText(line), qPrintable(QString::number(line)));
        // A line well below the view must still be plain, which rules out that everything was
        // coloured after all.
        QVERIFY(!colouredAsText(lastShown + 200));
        box->GoToLine(10000);
        QTest::qWait(20);
        QVERIFY(colouredAsText(10000));
    }

    // Typed key by key into an empty box, a text takes the text colour once
    // its closing quote is typed, and nothing stays marked as an open one.
    void aTextTypedKeyByKeyIsColouredAsOne() {
        CodeEditor* box = dialog_->ScriptText;
        box->clear();
        QTest::keyClicks(box, u"print(\"two\");"_s);
        QTest::qWait(20);
        const QTextBlock block = box->document()->firstBlock();
        const QColor textColour = TokenFormat(fennimarch::TokenKind::Text, box->palette()).foreground().color();
        for (int i = 0; i < block.length() - 1; ++i) {
            // The typed line is print("two"); and its quotes are at columns 6 and 10.
            const bool inText = i >= 6 && i <= 10;  // "two" with its quotes
            bool colouredAsText = false;
            bool underlined = false;
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                if (range.start <= i && i < range.start + range.length) {
                    colouredAsText = colouredAsText || range.format.foreground().color() == textColour;
                    // fontUnderline() is true only for a plain single underline; the style also
                    // catches a wavy or dotted one.
                    underlined = underlined || range.format.fontUnderline() ||
                                 range.format.underlineStyle() != QTextCharFormat::NoUnderline;
                }
            }
            QVERIFY2(colouredAsText == inText, qPrintable(u"column %1"_s.arg(i + 1)));
            QVERIFY2(!underlined, qPrintable(u"column %1"_s.arg(i + 1)));
        }
    }

    // A breakpoint moves with its line and goes with it.
    void breakpointsFollowTheirLines() {
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(u"a = 1;\nb = 2;\nc = 3;\nd = 4;\n"_s);
        box->ToggleBreakpoint(2);
        box->ToggleBreakpoint(4);
        QTextCursor cursor(box->document());
        // A new cursor stands at position 0, so this adds a line at the top and moves the
        // breakpoints from 2 and 4 to 3 and 5.
        cursor.insertText(u"x = 0;\n"_s);
        QCOMPARE(box->Breakpoints(), (std::set<int>{3, 5}));
        QTextCursor line(box->document()->findBlockByNumber(2));
        line.select(QTextCursor::BlockUnderCursor);
        line.removeSelectedText();
        QCOMPARE(box->Breakpoints(), std::set<int>{4});
        // Replacing the whole text removes every old line, so no breakpoint may pass to the new
        // script.
        box->setPlainText(u"e = 5;\n"_s);
        QVERIFY(box->Breakpoints().empty());
    }

    // A script put in whole is coloured where it is shown, also far down.
    void bigScriptIsColouredWhereItIsShown() {
        QString script;
        for (int i = 0; i < 5000; ++i) script += u"value = %1; // filler line\n"_s.arg(i);
        script += u"while (value) { print(\"end\"); }\n"_s;
        CodeEditor* box = dialog_->ScriptText;
        box->setPlainText(script);
        // The closing line break leaves an empty last block. Of the 5002 blocks the while line is
        // number 5001 counted from 1, and block 5000 counted from 0 below.
        box->GoToLine(box->blockCount() - 1);
        QTest::qWait(50);
        const QTextBlock last = box->document()->findBlockByNumber(box->blockCount() - 2);
        QVERIFY(last.text().startsWith(u"while"_s));
        bool keywordColoured = false;
        for (const QTextLayout::FormatRange& range : last.layout()->formats()) {
            // The range has to cover exactly the five letters of while in bold, which is how a
            // keyword is told from plain text here.
            keywordColoured =
                keywordColoured || (range.start == 0 && range.length == 5 && range.format.fontWeight() == QFont::Bold);
        }
        QVERIFY(keywordColoured);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included at the end, after the class.
BRINDLECOMBE_TEST_MAIN(CodeEditingTest)
#include "code_editing_test.moc"
