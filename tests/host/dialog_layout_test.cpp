// The dialog's font and its pixel layout from the dialog-unit template.
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "window/brindlecombe_dlg.h"
#include "window/status_line.h"
#include "window/dialog_font.h"
#include "window/dialog_layout.h"
#include "window/dialog_template.h"
#include "window/dialog_units.h"
#include "host_test_main.h"

using namespace Qt::StringLiterals;

// Lets the base units be a column of test data, which Qt Test stores by meta type. The macro
// belongs at global scope, so it stays outside the namespace below.
Q_DECLARE_METATYPE(DialogBaseUnits)

namespace {

// Where `control` is in the dialog's own coordinates.
QRect InDialog(const QWidget& dialog, const QWidget* control) {
    // geometry() counts from a widget's direct parent. mapTo() climbs through all parents up to
    // the dialog, so the result also holds for a control nested in another widget.
    return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
}

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. For the push button, 50 * 6 / 4 = 75 and 14 * 13 / 8 = 22.75, which rounds to 23;
    // its left edge, 7 * 6 / 4 = 10.5, rounds up to 11.
    void dialogUnitsBecomePixels_data() {
        QTest::addColumn<DialogBaseUnits>("base");
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");

        // The classic 50 x 14 push button in an 8 point dialog is 75 x 23.
        QTest::newRow("push button") << DialogBaseUnits{6, 13} << QRect(7, 7, 50, 14) << QRect(11, 11, 75, 23);
        // 9 point Song faces: halves (571.5, 436.5, 223.5, 31.5) round up.
        QTest::newRow("dialog") << DialogBaseUnits{6, 12} << QRect(0, 0, 381, 291) << QRect(0, 0, 572, 437);
        QTest::newRow("output box") << DialogBaseUnits{6, 12} << QRect(0, 152, 341, 138) << QRect(0, 228, 512, 207);
        // Place and size are rounded separately. The top is 173 * 12 / 8 = 259.5, so 260, and the
        // height 21 * 12 / 8 = 31.5, so 32. The bottom is then 292, although 194 units converted
        // at once would give 291.
        QTest::newRow("clean button") << DialogBaseUnits{6, 12} << QRect(341, 173, 40, 21) << QRect(512, 260, 60, 32);
        // Nothing here divides evenly: 1 * 7 / 4 = 1.75 and 1 * 15 / 8 = 1.875 both give 2, 2 * 7
        // / 4 = 3.5 gives 4, and 3 * 15 / 8 = 5.625 gives 6.
        QTest::newRow("quarters round to nearest") << DialogBaseUnits{7, 15} << QRect(1, 1, 2, 3) << QRect(2, 2, 4, 6);
    }

    void dialogUnitsBecomePixels() {
        QFETCH(DialogBaseUnits, base);
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        QCOMPARE(DialogUnitsToPixels(units, base), pixels);
        // The overload for a bare size must round just as the one for a rectangle does.
        QCOMPARE(DialogUnitsToPixels(units.size(), base), pixels.size());
    }

    void songFaceHasTheTemplateBaseUnits() {
        const QString family = u"AR PL UMing CN"_s;
        if (!QFontDatabase::families().contains(family)) {
            QSKIP("AR PL UMing CN is not installed");
        }
        // SimSun 9 point has the same cell: 6 pixels wide, 12 high at 96 dpi.
        const DialogBaseUnits base = BaseUnitsOf(QFontMetrics(QFont(family, 9)));
        // A point size becomes pixels through the screen's resolution: 9 points are 9 * 96 / 72 =
        // 12 pixels at 96 dpi, and another number elsewhere. The expected cell holds at 96 dpi
        // only.
        if (QFontMetrics(QFont(family, 9)).fontDpi() != 96) {
            QSKIP("screen is not 96 dpi");
        }
        QCOMPARE(base.width, 6);
        QCOMPARE(base.height, 12);
    }

    // The list of installed families is passed in, so the rows give the same result whatever fonts
    // the machine has.
    void fontChoice_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");

        const QString system = StandInSystemFont().family();
        const int systemSize = StandInSystemFont().pointSize();
        // SimSun wins although it stands second: preference decides, not the order of the
        // installed list.
        QTest::newRow("SimSun first") << QStringList{u"AR PL UMing CN"_s, u"SimSun"_s} << u"SimSun"_s << 9;
        QTest::newRow("SimSun by its Chinese name")
            << QStringList{u"DejaVu Sans"_s, u"\u5b8b\u4f53"_s} << u"\u5b8b\u4f53"_s << 9;
        QTest::newRow("Song face when SimSun is missing")
            << QStringList{u"DejaVu Sans"_s, u"AR PL UMing CN"_s} << u"AR PL UMing CN"_s << 9;
        // A Chinese font is not enough. This one is not among the Song faces, so the system font
        // is kept.
        QTest::newRow("system font without a Song face")
            << QStringList{u"DejaVu Sans"_s, u"WenQuanYi Zen Hei"_s} << system << systemSize;
        QTest::newRow("nothing installed") << QStringList{} << system << systemSize;
    }

    void fontChoice() {
        QFETCH(QStringList, installed);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        const QFont chosen = ChooseDialogFont(installed, StandInSystemFont());
        // QFont::family() returns the family that was asked for, not the one the platform found,
        // so this holds even where SimSun is not installed.
        QCOMPARE(chosen.family(), family);
        QCOMPARE(chosen.pointSize(), pointSize);
    }

    // The template's area sits below the menu bar and above the status
    // line. Ctrl+M hides the bar (the next window remembers it), and the
    // window shrinks by the bar's height to the template's window; the
    // controls keep their template places and sizes either way.
    void controlsSitWhereTheTemplatePutsThem() {
        // Each pass is one session. The first opens with the bar and hides it; the second opens
        // without it, from the remembered setting, and shows it again. The bar must end up shown,
        // because windowResizesAndRemembersItsSize below takes its height as the top of the
        // template's area.
        for (const bool barShown : {true, false}) {
            CBrindlecombeDlg dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(!dialog.MenuBar()->isHidden(), barShown);
            const DialogBaseUnits base = BaseUnitsOf(dialog.fontMetrics());
            const QSize area = DialogUnitsToPixels(dialog_template::kDialog, base);
            // Taken from the size hint because the second pass opens with the bar hidden, when its
            // actual height need not be the one it will have once shown.
            const int barHeight = dialog.MenuBar()->sizeHint().height();
            // With a height of zero the shown and hidden cases would expect the same places, and
            // the test would prove nothing.
            QVERIFY(barHeight > 0);
            // First the state the window opened in, then the other one, reached by a single
            // Ctrl+M.
            for (const bool shown : {barShown, !barShown}) {
                if (shown != barShown) {
                    QTest::keyClick(&dialog, Qt::Key_M, Qt::ControlModifier);
                }
                const int top = shown ? barHeight : 0;
                QCOMPARE(dialog.MenuBar()->isVisible(), shown);
                QCOMPARE(dialog.size(), area + QSize(0, top + dialog.Status->height()));
                QCOMPARE(dialog.Status->geometry().top(), top + area.height());
                // The smallest size has to follow the bar. If it stayed at the value for a shown
                // bar, the window could not shrink when the bar goes.
                QCOMPARE(dialog.minimumSize(), dialog.size());
                QVERIFY(dialog.maximumSize().width() > dialog.size().width());
                if (shown) {
                    QCOMPARE(dialog.MenuBar()->geometry(), QRect(0, 0, dialog.width(), barHeight));
                }
                const std::pair<QWidget*, QRect> controls[] = {
                    {dialog.ScriptText, dialog_template::kScriptBox},
                    {dialog.OutputText, dialog_template::kOutputBox},
                    {dialog.RunButton, dialog_template::kRunButton},
                    {dialog.CleanButton, dialog_template::kCleanButton},
                };
                for (const auto& [control, units] : controls) {
                    // Template places count from the template's own area, so they move down by the
                    // bar's height, or by nothing when it is hidden.
                    QCOMPARE(InDialog(dialog, control), DialogUnitsToPixels(units, base).translated(0, top));
                }
                // The checks above use whatever font was chosen. These fixed pixels hold only for
                // base units of 6 x 12, which this face has at 96 dpi.
                if (dialog.font().family() == u"AR PL UMing CN"_s && dialog.fontMetrics().fontDpi() == 96) {
                    QCOMPARE(area, QSize(572, 437));
                    QCOMPARE(InDialog(dialog, dialog.ScriptText), QRect(0, top, 572, 224));
                    QCOMPARE(InDialog(dialog, dialog.RunButton), QRect(512, top + 228, 60, 32));
                }
            }
        }
    }

    // Template pixels for 6 x 12 base units: script box 0,0 572x224, output
    // box 0,228 512x207, Run 512,228 and Clean 512,260, both 60x32.
    void layoutAtAnySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("script");
        QTest::addColumn<QRect>("output");
        QTest::addColumn<QRect>("run");
        QTest::addColumn<QRect>("clean");
        QTest::newRow("template") << QSize(572, 437) << QRect(0, 0, 572, 224) << QRect(0, 228, 512, 207)
                                  << QRect(512, 228, 60, 32) << QRect(512, 260, 60, 32);
        // The extra width, 100, goes to both boxes and moves the buttons right. The extra height,
        // 538 - 437 = 101, is split: 50 to the script box (224 + 50 = 274) and the odd pixel to
        // the output box (207 + 51 = 258). The gap of 4 pixels between the boxes stays, so the
        // lower row starts at 278.
        QTest::newRow("larger, odd extra height") << QSize(672, 538) << QRect(0, 0, 672, 274) << QRect(0, 278, 612, 258)
                                                  << QRect(612, 278, 60, 32) << QRect(612, 310, 60, 32);
        // The same sums with a negative difference: 100 less in height takes 50 from each box, and
        // the buttons keep their size. The window itself refuses such a size, so only the function
        // can be asked.
        QTest::newRow("smaller than the template")
            << QSize(472, 337) << QRect(0, 0, 472, 174) << QRect(0, 178, 412, 157) << QRect(412, 178, 60, 32)
            << QRect(412, 210, 60, 32);
    }

    void layoutAtAnySize() {
        QFETCH(QSize, size);
        // The function needs only a size and base units, so fixed units keep the rows independent
        // of the fonts and the screen.
        const DialogLayout layout = LayOutDialog(size, DialogBaseUnits{6, 12});
        QTEST(layout.scriptBox, "script");
        QTEST(layout.outputBox, "output");
        QTEST(layout.runButton, "run");
        QTEST(layout.cleanButton, "clean");
    }

    // Resizing moves the controls; the window cannot shrink below the
    // template; its size is remembered, and fitted to the screen.
    void windowResizesAndRemembersItsSize() {
        // Declared outside the blocks because later sessions are compared with it. Each block is
        // one session, and its dialog is destroyed before the next one is built.
        QSize templateSize;
        {
            CBrindlecombeDlg dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            templateSize = dialog.size();
            const DialogBaseUnits base = BaseUnitsOf(dialog.fontMetrics());
            // The odd 91 makes the two boxes grow by different amounts, 45 and 46, so a window
            // that shared the height in its own way would be noticed.
            dialog.resize(templateSize + QSize(150, 91));
            // The template's area is the window between the menu bar and
            // the status line.
            const int top = dialog.MenuBar()->height();
            const DialogLayout layout = LayOutDialog(dialog.size() - QSize(0, top + dialog.Status->height()), base);
            // QRect::bottom() is top + height - 1, the last row inside the rectangle, hence the 1
            // taken off; right() below works the same way.
            QCOMPARE(dialog.Status->geometry().bottom(), dialog.height() - 1);
            QCOMPARE(InDialog(dialog, dialog.ScriptText), layout.scriptBox.translated(0, top));
            QCOMPARE(InDialog(dialog, dialog.OutputText), layout.outputBox.translated(0, top));
            QCOMPARE(InDialog(dialog, dialog.RunButton), layout.runButton.translated(0, top));
            QCOMPARE(InDialog(dialog, dialog.CleanButton), layout.cleanButton.translated(0, top));
            QCOMPARE(dialog.RunButton->geometry().right(), dialog.width() - 1);

            // resize() is held to the minimum size, so asking for far too little gives exactly the
            // template's size.
            dialog.resize(100, 100);
            QCOMPARE(dialog.size(), templateSize);
            // The last size before closing is the one to be remembered, so it differs from the
            // size set earlier in this session.
            dialog.resize(templateSize + QSize(40, 30));
            dialog.close();
        }
        {
            CBrindlecombeDlg dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.size(), templateSize + QSize(40, 30));
            // Meant to exceed the screen, so that the next session has to fit the remembered size
            // instead of taking it as it is.
            dialog.resize(5000, 4000);
            dialog.close();
        }
        CBrindlecombeDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect screen = dialog.screen()->availableGeometry();
        // Once the window is framed, frame and all.
        QTRY_VERIFY2_WITH_TIMEOUT(
            screen.contains(dialog.frameGeometry()),
            qPrintable(u"%1x%2 at %3,%4"_s.arg(dialog.width()).arg(dialog.height()).arg(dialog.x()).arg(dialog.y())),
            5000);
    }

private:
    // Any font not on the Song list stands in for the system font.
    static QFont StandInSystemFont() { return QFont(u"DejaVu Sans"_s, 11); }
};

// All tests of this program share one temporary settings folder, so what one dialog remembers is
// there for the dialogs of later tests.
BRINDLECOMBE_TEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
