// The conversions between the text boxes and the engine's bytes, and the
// cut of very long output texts.
#include <QByteArrayList>
#include <QTest>

#include "run/engine_script.h"
#include "host_test_main.h"
#include "output/long_text.h"
#include "output/output_view.h"

using namespace Qt::StringLiterals;

// Checks three conversions on the way between the boxes and the engine. OutputView takes engine
// output in arbitrary pieces and has to give both readable text and the exact bytes it was handed.
// AppendShownPart adds a text to a string and replaces what lies past a byte limit with a note.
// ToEngineScript turns box text into UTF-8 with "\r\n" breaks. Each test runs once for every row
// of the _data function that shares its name.
class TextConversionTest : public QObject {
    Q_OBJECT

private slots:
    void engineOutputIsDecodedAcrossTexts_data() {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QString>("shown");

        QTest::newRow("crlf is one line break") << QByteArrayList{"<STR>a\r\n", "<NUM>1\r\n"} << u"<STR>a\n<NUM>1\n"_s;
        // The view has to remember that the last text ended in CR, or the LF that opens the next
        // one would add a blank line.
        QTest::newRow("crlf split over two texts") << QByteArrayList{"a\r", "\nb"} << u"a\nb"_s;
        // The last CR shows as a break at once, without waiting to see whether an LF follows.
        QTest::newRow("lone cr breaks the line") << QByteArrayList{"a\rb\r"} << u"a\nb\n"_s;
        QTest::newRow("blank lines stay") << QByteArrayList{"\r\n\r\n", "\n"} << u"\n\n\n"_s;
        QTest::newRow("character split over two texts")
            << QByteArrayList{"<STR>\xe4", "\xb8\xad\r\n"} << u"<STR>\u4e2d\n"_s;
        QTest::newRow("four-byte character in three pieces")
            << QByteArrayList{"\xf0\x9f", "\x98", "\x80!"} << u"\U0001F600!"_s;
        // E4 announces two more bytes, but a quote follows: only E4 is replaced, and the quote is
        // not swallowed.
        QTest::newRow("error quoting a lead byte")
            << QByteArrayList{"<Error Line1:\"\xe4\">parse error"} << u"<Error Line1:\"\ufffd\">parse error"_s;
        QTest::newRow("stray continuation byte") << QByteArrayList{"a\x80z"} << u"a\ufffdz"_s;
        // The "<" proves that the character will not be completed, so each of its two held bytes
        // becomes a U+FFFD of its own.
        QTest::newRow("unfinished character before the next text")
            << QByteArrayList{"<STR>\xe4\xb8", "<NUM>1\r\n"} << u"<STR>\ufffd\ufffd<NUM>1\n"_s;
        QTest::newRow("byte order marks are kept")
            << QByteArrayList{"\xef\xbb\xbfx", "\xef\xbb", "\xbfy"} << u"\ufeffx\ufeffy"_s;
    }

    // Shown as decoded, held as given.
    void engineOutputIsDecodedAcrossTexts() {
        QFETCH(QByteArrayList, texts);
        QFETCH(QString, shown);
        // One view takes all the texts of a row, since the split cases depend on what it carries
        // from one Append to the next.
        OutputView view;
        for (const QByteArray& text : texts) {
            view.Append(std::string_view(text.constData(), text.size()));
        }
        QCOMPARE(view.Text(), shown);
        QCOMPARE(QByteArray::fromStdString(view.Bytes()), texts.join());
    }

    // With a limit of 8 bytes.
    void veryLongTextsAreShownCut_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        // "<STR>" counts towards the limit and the line break does not: 5 + 3 bytes make exactly
        // 8.
        QTest::newRow("at the limit") << QByteArray("<STR>abc\r\n") << QByteArray("<STR>abc\r\n");
        QTest::newRow("one past") << QByteArray("<STR>abcd\r\n")
                                  << QByteArray("<STR>abc [... 1 more bytes not shown]\r\n");
        QTest::newRow("without a line break")
            << QByteArray("0123456789") << QByteArray("01234567 [... 2 more bytes not shown]");
        // Six bytes come before the three-byte character, so a cut at 8 would split it. The cut
        // moves back to 6 and all three bytes count as not shown.
        QTest::newRow("never inside a character")
            << QByteArray("<STR>a\xe4\xb8\xad\n") << QByteArray("<STR>a [... 3 more bytes not shown]\n");
    }

    void veryLongTextsAreShownCut() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        // Text already in the string must stay and must not use up the limit: its 7 bytes would
        // leave room for only one more.
        std::string out = "before;";
        AppendShownPart(out, std::string_view(text.constData(), text.size()), 8);
        QCOMPARE(QByteArray::fromStdString(out), "before;" + shown);
    }

    void scriptBoxTextBecomesEngineBytes_data() {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QByteArray>("engineBytes");

        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("line feed") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
        // A CRLF is taken as a pair; converting CR and LF one by one would give two breaks.
        QTest::newRow("crlf stays one break") << u"a\r\nb"_s << QByteArray("a\r\nb");
        QTest::newRow("lone cr") << u"a\rb"_s << QByteArray("a\r\nb");
        QTest::newRow("empty lines") << u"\n\n"_s << QByteArray("\r\n\r\n");
        QTest::newRow("paragraph separator") << u"a\u2029b"_s << QByteArray("a\r\nb");
        QTest::newRow("line separator") << u"a\u2028b"_s << QByteArray("a\r\nb");
        QTest::newRow("utf-8") << u"print(\"\u4e2d\u00a0\");"_s << QByteArray("print(\"\xe4\xb8\xad\xc2\xa0\");");
    }

    void scriptBoxTextBecomesEngineBytes() {
        QFETCH(QString, boxText);
        QFETCH(QByteArray, engineBytes);
        QCOMPARE(QByteArray::fromStdString(ToEngineScript(boxText)), engineBytes);
    }
};

BRINDLECOMBE_TEST_MAIN(TextConversionTest)
#include "text_conversion_test.moc"
