// Script files as text and back: unchanged text saves the same bytes, an
// edit changes only its own lines, bytes that are not UTF-8 survive the
// box, the save and the run.
#include <QTest>

#include "files/script_codec.h"
#include "host_test_main.h"
#include "run/engine_script.h"

using namespace Qt::StringLiterals;

class ScriptCodecTest : public QObject {
    Q_OBJECT

private slots:
    void unchangedTextSavesTheSameBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("lf") << QByteArray("a\nb\n") << u"a\nb\n"_s;
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_s;
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << u"a\nb\nc\nd"_s;
        QTest::newRow("blank crlf lines") << QByteArray("\r\n\r\n") << u"\n\n"_s;
        QTest::newRow("cr") << QByteArray("a\rb\r") << u"a\nb\n"_s;
        // Both breaks are "\n" in the text, so a single line end remembered for the whole file
        // could not restore these bytes.
        QTest::newRow("crlf and a lone cr at the end") << QByteArray("a\r\nb\r") << u"a\nb\n"_s;
        QTest::newRow("crlf and a lone lf") << QByteArray("a\r\nb\nc\r\n") << u"a\nb\nc\n"_s;
        QTest::newRow("utf-8 with crlf") << QByteArray("\xE4\xB8\xAD\r\nb") << u"\u4e2d\nb"_s;
        // The mark is not in the text, so only the layout can bring it back.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFx = 1;\r\n") << u"x = 1;\n"_s;
        // Such a byte becomes U+F700 plus its value: 0xE9 gives U+F7E9.
        QTest::newRow("latin-1 text literal")
            << QByteArray("print(\"caf\xE9 \xFF\");\n") << u"print(\"caf\uF7E9 \uF7FF\");\n"_s;
        QTest::newRow("utf-8 stays characters") << QByteArray("\xE4\xB8\xAD") << u"\u4e2d"_s;
        QTest::newRow("cut-off character at the end") << QByteArray("a\xE4\xB8") << u"a\uF7E4\uF7B8"_s;
        // C0 AF is an overlong "/" and ED A0 80 a surrogate, both invalid in UTF-8, so the five
        // bytes become five characters.
        QTest::newRow("overlong and surrogate forms")
            << QByteArray("\xC0\xAF\xED\xA0\x80") << u"\uF7C0\uF7AF\uF7ED\uF7A0\uF780"_s;
        // Bytes that spell a reserved character are not taken for it.
        QTest::newRow("a reserved character's own bytes") << QByteArray("\xEF\x9E\x80") << u"\uF7EF\uF79E\uF780"_s;
        // EF 9F BF is U+F7FF in valid UTF-8. Read as that one character, it would be saved as the
        // single byte FF.
        QTest::newRow("the last reserved character's bytes, with crlf")
            << QByteArray("x\r\n\xEF\x9F\xBF") << u"x\n\uF7EF\uF79F\uF7BF"_s;
    }

    void unchangedTextSavesTheSameBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const DecodedScript read = DecodeScript(bytes);
        QVERIFY(read.ok);
        QCOMPARE(read.text, text);
        QCOMPARE(EncodeScript(read.text, read.layout), bytes);
    }

    void editsChangeOnlyTheirLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("crlf: one line changed")
            << QByteArray("a\r\nb\r\nc\r\n") << u"a\nB\nc\n"_s << QByteArray("a\r\nB\r\nc\r\n");
        QTest::newRow("crlf: line inserted")
            << QByteArray("a\r\nb\r\n") << u"a\nnew\nb\n"_s << QByteArray("a\r\nnew\r\nb\r\n");
        QTest::newRow("line added after the last") << QByteArray("a\r\nb") << u"a\nb\nc"_s << QByteArray("a\r\nb\r\nc");
        // "two" goes together with its LF, "FOUR" keeps the LF of the line it replaces, and the
        // added "six" gets CRLF, which ended three of the five lines.
        QTest::newRow("mixed: each line keeps its end")
            << QByteArray("one\r\ntwo\nthree\r\nfour\nfive\r\n") << u"one\nthree\nFOUR\nfive\nsix\n"_s
            << QByteArray("one\r\nthree\r\nFOUR\nfive\r\nsix\r\n");
        // The new "x" gets CRLF, two against one, although the line above it ends in LF.
        QTest::newRow("inserted line takes the most common end")
            << QByteArray("a\nb\r\nc\r\n") << u"a\nx\nb\nc\n"_s << QByteArray("a\nx\r\nb\r\nc\r\n");
        QTest::newRow("new file: lf") << QByteArray() << u"a\u2029b\u2028c"_s << QByteArray("a\nb\nc");
        // The literals are split after the mark because "a" and "b" are hex digits and would be
        // read as part of the \xBF escape.
        QTest::newRow("byte order mark kept") << QByteArray(
                                                     "\xEF\xBB\xBF"
                                                     "a\r\n")
                                              << u"b\n"_s
                                              << QByteArray(
                                                     "\xEF\xBB\xBF"
                                                     "b\r\n");
        QTest::newRow("latin-1: other lines untouched")
            << QByteArray("s = \"\xE9\";\nt = 1;\n") << u"s = \"\uF7E9\";\nt = 2;\n"_s
            << QByteArray("s = \"\xE9\";\nt = 2;\n");
    }

    void editsChangeOnlyTheirLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, edited);
        QFETCH(QByteArray, saved);
        const DecodedScript read = DecodeScript(bytes);
        QVERIFY(read.ok);
        QCOMPARE(EncodeScript(edited, read.layout), saved);
    }

    void nulIsRefusedWithItsLine() {
        const DecodedScript read = DecodeScript(QByteArray("a\nb\n\0c", 6));
        QVERIFY(!read.ok);
        QVERIFY2(read.error.contains(u"NUL byte (line 3)"_s), qPrintable(read.error));
    }

    // The run gets the file's bytes, with "\r\n" line breaks.
    void aLatin1ScriptRunsWithItsBytes() {
        const DecodedScript read = DecodeScript(QByteArray("print(\"\xE9\xFF\");\nx = 1;"));
        QVERIFY(read.ok);
        // Counts the bytes that had to be escaped, here E9 and FF.
        QCOMPARE(read.layout.escapedBytes, 2);
        QCOMPARE(QByteArray::fromStdString(ToEngineScript(read.text)), QByteArray("print(\"\xE9\xFF\");\r\nx = 1;"));
    }
};

BRINDLECOMBE_TEST_MAIN(ScriptCodecTest)
#include "script_codec_test.moc"
