// The output box as a stream view: the channel from the run's thread, the
// cap under a selection, long and wrapped lines, and the output commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "host_test_main.h"
#include "output/output_channel.h"
#include "output/output_view.h"

using namespace Qt::StringLiterals;

namespace {

// Text number `i` of the channel test; every 97th is an error line.
std::string NumberedText(int i) {
    std::string text(1, i % 97 == 0 ? 'E' : 't');
    text += std::to_string(i);
    text += "\r\n";
    return text;
}

}  // namespace

class OutputViewTest : public DialogFixture {
    Q_OBJECT

private slots:
    // Far more than the channel holds, taken while it is written: every
    // byte in order, and each error mark on exactly its own text.
    void channelKeepsOrderAndErrorsWhileBothSidesRun() {
        constexpr int kTexts = 300000;
        std::atomic<int> wakes{0};
        OutputChannel channel([&wakes] { ++wakes; });
        std::thread writer([&channel] {
            for (int i = 0; i < kTexts; ++i) {
                const std::string text = NumberedText(i);
                fennimarch::ErrorPosition position{};
                position.offset = static_cast<std::size_t>(i);
                channel.Write(text, i % 97 == 0 ? &position : nullptr);
            }
        });
        std::string plain;
        std::vector<std::size_t> errorsAt;
        std::string errorTexts;
        const auto take = [&] {
            channel.Take([&](std::string_view bytes, const fennimarch::ErrorPosition* error) {
                if (error != nullptr) {
                    errorsAt.push_back(error->offset);
                    errorTexts.append(bytes);
                }
                plain.append(bytes);
            });
        };
        std::string expected;
        for (int i = 0; i < kTexts; ++i) expected += NumberedText(i);
        while (plain.size() < expected.size()) {
            take();
            std::this_thread::yield();
        }
        writer.join();
        take();
        QVERIFY(plain == expected);
        QCOMPARE(errorsAt.size(), std::size_t((kTexts + 96) / 97));
        std::string expectedErrors;
        for (std::size_t k = 0; k < errorsAt.size(); ++k) {
            QCOMPARE(errorsAt[k], std::size_t(97 * k));
            expectedErrors += NumberedText(static_cast<int>(97 * k));
        }
        QVERIFY(errorTexts == expectedErrors);
        QVERIFY(wakes > 0);
    }

    // A selection that reaches into lines the cap then drops copies from
    // the oldest byte still held; the note is never part of a copy.
    void selectionAndCopySpanTheCap() {
        OutputView view;
        view.SetMaxLines(5);
        for (int i = 1; i <= 3; ++i) view.Append("line" + std::to_string(i) + "\r\n");
        const OutputPos inSecond = view.Lines().LineStart(1) + 2;
        view.Append("line4\r\nline5\r\n");
        view.Select(inSecond, view.Lines().LineStart(4) + 3);
        QCOMPARE(view.SelectedText(), u"ne2\r\nline3\r\nline4\r\nlin"_s);
        view.Append("line6\r\nline7\r\nline8\r\n");
        QCOMPARE(view.HiddenLines(), 3);
        QVERIFY(view.Text().startsWith(OutputView::NoteText(3) + u"\nline4\n"_s));
        view.Copy();
        QCOMPARE(QApplication::clipboard()->text(), u"line4\r\nlin"_s);
        view.SelectAll();
        view.Copy();
        QCOMPARE(QApplication::clipboard()->text(), u"line4\r\nline5\r\nline6\r\nline7\r\nline8\r\n"_s);
    }

    // Only the part of a long line that shows is laid out: a point in the
    // middle of a 1 MiB line maps to the byte drawn there, and back.
    void aLongLineShowsWhereItIsScrolledTo() {
        OutputView view;
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::string line;
        for (int i = 0; line.size() < (std::size_t{1} << 20); ++i) line += std::to_string(i % 10);
        view.Append(line + "\r\nafter\r\n");
        view.verticalScrollBar()->setValue(0);
        QScrollBar* const across = view.horizontalScrollBar();
        QVERIFY(across->maximum() > 1'000'000);
        across->setValue(across->maximum() / 2);
        const QPoint point(200, 5);
        const OutputPos pos = view.PosAtPoint(point);
        const qreal advance = QFontMetricsF(view.font()).horizontalAdvance(u'0');
        const double expected = (across->value() + point.x() - 4) / advance;
        QVERIFY2(std::abs(double(pos) - expected) <= 1, qPrintable(u"%1 against %2"_s.arg(pos).arg(expected)));
        QVERIFY(std::abs(view.RectOf(pos).x() - point.x()) <= advance);
        QCOMPARE(view.LineText(1), u"after"_s);
    }

    // Wrapped, a line takes rows of its own, and Down steps through them
    // before it goes on to the next line; its bytes and text stay whole.
    void wrappedLinesTakeRowsAndKeepTheirBytes_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("laid out whole") << 300;
        QTest::newRow("laid out where it shows") << 5000;
    }

    void wrappedLinesTakeRowsAndKeepTheirBytes() {
        QFETCH(int, length);
        OutputView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const std::string line(static_cast<std::size_t>(length), 'x');
        std::string more;
        for (int i = 0; i < 40; ++i) more += "next\r\n";
        view.Append(line + "\r\n" + more);
        view.verticalScrollBar()->setValue(0);
        const QPoint topLeft(4, 2);
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.PosAtPoint(topLeft), view.Lines().LineStart(1));

        view.SetWrapLines(true);
        view.verticalScrollBar()->setValue(0);
        QCOMPARE(view.PosAtPoint(topLeft), OutputPos(0));
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Down);
        const OutputPos third = view.PosAtPoint(topLeft);  // the third row's start
        QVERIFY2(third > 20 && third < OutputPos(length) / 2, qPrintable(QString::number(third)));
        QVERIFY(view.PosAtPoint(QPoint(4, 2 + QFontMetrics(view.font()).lineSpacing())) > third);
        const QRect end = view.RectOf(OutputPos(length));
        QVERIFY(end.isValid() && end.top() >= 0 && end.bottom() <= view.viewport()->height());
        QVERIFY(view.Text().startsWith(QString::fromStdString(line) + u"\nnext\n"_s));
        QVERIFY(view.Bytes() == line + "\r\n" + more);
    }

    // Wrapped, output that ends with short lines after a line taller than
    // the box shows the tall line's end above them, with the last line at
    // the bottom; stepping down at the end does not scroll past it, and a
    // reader who scrolled up into the tall line is not pulled down.
    void wrappedEndShowsTheTallLineAboveTheLastLines_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("inOneAppend");
        QTest::newRow("laid out whole, one append") << 1500 << true;
        QTest::newRow("laid out whole, short lines later") << 1500 << false;
        QTest::newRow("laid out where it shows, one append") << 5000 << true;
        QTest::newRow("laid out where it shows, short lines later") << 5000 << false;
    }

    void wrappedEndShowsTheTallLineAboveTheLastLines() {
        QFETCH(int, length);
        QFETCH(bool, inOneAppend);
        OutputView view;
        view.resize(400, 200);
        view.SetWrapLines(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const std::string tall(static_cast<std::size_t>(length), 'x');
        if (inOneAppend) {
            view.Append(tall + "\r\nshort a\r\nshort b\r\n");
        } else {
            view.Append(tall + "\r\n");
            view.Append("short a\r\n");
            view.Append("short b\r\n");
        }
        const int rowHeight = QFontMetrics(view.font()).lineSpacing();
        const int bottom = view.viewport()->height();
        // Empty when the last line is on the bottom row, the tall line above.
        const auto endShown = [&]() -> QString {
            const QRect last = view.RectOf(view.Lines().LineStart(2));
            if (last.bottom() > bottom || last.bottom() <= bottom - rowHeight) {
                return u"last line at %1..%2 in %3"_s.arg(last.top()).arg(last.bottom()).arg(bottom);
            }
            const std::int64_t topLine = view.Lines().LineOf(view.PosAtPoint(QPoint(4, 2)));
            return topLine == 0 ? QString() : u"line %1 at the top"_s.arg(topLine);
        };
        QVERIFY2(endShown().isEmpty(), qPrintable(endShown()));
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY2(endShown().isEmpty(), qPrintable(endShown()));
        QTest::keyClick(&view, Qt::Key_PageUp);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QVERIFY2(endShown().isEmpty(), qPrintable(endShown()));

        QTest::keyClick(&view, Qt::Key_Up);
        const OutputPos read = view.PosAtPoint(QPoint(4, 2));
        view.Append("more\r\n");
        QCOMPARE(view.PosAtPoint(QPoint(4, 2)), read);
    }

    void clearOutputKeepsTheScriptAndTheVariables() {
        QVERIFY(RunScript(*dialog_, u"x = 5; print(x);"_s));
        QAction* clear = CommandNamed(*dialog_, u"Clear Output"_s);
        QVERIFY(clear != nullptr);
        clear->trigger();
        QCOMPARE(Output(*dialog_), QString());
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"x = 5; print(x);"_s);
        QVERIFY(RunScript(*dialog_, u"print(x);"_s));
        QCOMPARE(Output(*dialog_), u"<NUM>5\n<Fennimarch>End\n"_s);
    }

    // The next run's output starts at the left edge, wherever a long line
    // left the view.
    void eachRunStartsAtTheLeftEdge() {
        QVERIFY(RunScript(*dialog_, u"s = \"0123456789\"; i = 0; while (i < 9) { s = s + s; i = i + 1; } print(s);"_s));
        QScrollBar* const across = dialog_->OutputText->horizontalScrollBar();
        QVERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        QVERIFY(RunScript(*dialog_, u"print(1);"_s));
        QCOMPARE(across->value(), 0);
    }
};

BRINDLECOMBE_TEST_MAIN(OutputViewTest)
#include "output_view_test.moc"
