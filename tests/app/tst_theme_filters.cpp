/*
 * Shows menus and combo boxes under the program's theme and checks what reaches the screen:
 * separator lines, item delegates, row heights, text positions and the selection fill. Tests that
 * look at pixels show the widget, wait until it is exposed, grab it and compare the image with the
 * colours the theme functions return. Widget geometry is logical while the grabbed image counts
 * device pixels, so each position is multiplied by the screen's ratio before a pixel is read. The
 * test main at the end supplies one screen with ratio 1.5, where rounding errors show up that a
 * whole ratio would hide.
 */
#include "support/TestMain.h"

#include "app/ComboPopupDelegate.h"
#include "app/Theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QStandardItemModel>

#include <cmath>

using namespace orvanthelix;

namespace {

// Must equal the dpr of the screen given to the test main at the end; the first menu test compares
// it with the menu's real ratio.
constexpr qreal scale = 1.5;

struct DeviceBand {
    int left;
    int right; // exclusive
    int top;
    int bottom; // exclusive
};

// The whole device pixels a logical rectangle covers, snapped inwards
// horizontally and outwards vertically, as the separator painter erases them.
DeviceBand deviceBand(const QRect& logical)
{
    // QRectF::right() is left plus width, whereas QRect::right() is one less, so the conversion
    // yields exclusive ends. A rectangle at 5,33 of size 101 x 11 gives columns ceil(7.5) = 8 to
    // 159 and rows floor(49.5) = 49 to 66.
    const QRectF rect(logical);
    return {int(std::ceil(rect.left() * scale)), int(std::floor(rect.right() * scale)),
            int(std::floor(rect.top() * scale)), int(std::ceil(rect.bottom() * scale))};
}

QImage grabImage(QWidget& widget)
{
    // The grab keeps the widget's device pixel ratio. A fixed 32-bit format without transparency
    // lets the callers compare pixels as plain RGB values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The leading edge of the first dark pixel (text) in the rows of rect, in
// global logical coordinates; scanning from the left, or from the right for
// right-to-left.
qreal textEdge(QWidget& widget, const QRect& rect, Qt::LayoutDirection direction)
{
    const QImage image = grabImage(widget);
    const qreal dpr = image.devicePixelRatio();
    const int top = int(rect.top() * dpr);
    // QRect::bottom() is the last row inside the rectangle, hence the added one for an exclusive
    // end.
    const int bottom = int((rect.bottom() + 1) * dpr);
    int found = -1;
    for (int step = 0; step < image.width(); ++step) {
        const int x = direction == Qt::LeftToRight ? step : image.width() - 1 - step;
        for (int y = top; y < bottom && y < image.height(); ++y) {
            // The threshold tells dark text from a light background, so it suits only the light
            // theme that init() applies.
            if (qGray(image.pixel(x, y)) < 110) {
                found = x;
                break;
            }
        }
        if (found >= 0)
            break;
    }
    // Callers must check for -1 before comparing edges, as it means that no text was found.
    if (found < 0)
        return -1;
    // Right to left, the leading edge is the right side of the pixel found, hence the added one.
    // At ratio 1.5, pixel 60 gives 40.0 from the left and 61 / 1.5 = 40.67 from the right.
    const qreal edge = direction == Qt::LeftToRight ? found / dpr : (found + 1) / dpr;
    return widget.mapToGlobal(QPointF(edge, 0)).x();
}

} // namespace

class ThemeFiltersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and data row, so the dark row of the menu test
    // does not leak into the later tests, which expect light colours.
    void init() { applyTheme(false); }

    void menuSeparatorsAreOneDevicePixelHigh_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Walks over every device pixel of the separator's band. Each must have either the line
    // colour, and then lie within the inset columns, or the menu's background colour; the rows
    // holding line pixels are collected and must come to exactly one.
    void menuSeparatorsAreOneDevicePixelHigh()
    {
        QFETCH(bool, dark);
        applyTheme(dark);
        QMenu menu;
        menu.addAction(QStringLiteral("Erste Aktion"));
        QAction* separator = menu.addSeparator();
        menu.addAction(QStringLiteral("Zweite Aktion mit längerem Text"));
        QAction* hidden = menu.addSeparator();
        hidden->setVisible(false);
        menu.addAction(QStringLiteral("Dritte"));
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.devicePixelRatio(), scale);

        const QImage image = grabImage(menu);
        const QRgb background = themeColors(dark).base.rgb();
        const QRgb line = neutralBorderColor(dark).rgb();
        const QRect geometry = menu.actionGeometry(separator);
        const DeviceBand band = deviceBand(geometry);
        // The line is inset by 20 logical pixels on both sides and rounded inwards. With left 1
        // and width 200 it runs from ceil(31.5) = 32 to floor(271.5) = 271, the end being
        // exclusive.
        const int lineLeft = int(std::ceil((geometry.left() + 20) * scale));
        const int lineRight = int(std::floor((geometry.left() + geometry.width() - 20) * scale));

        QList<int> lineRows;
        for (int y = band.top; y < band.bottom; ++y) {
            bool lineRow = false;
            for (int x = band.left; x < band.right; ++x) {
                // The mask drops the alpha byte, so that only red, green and blue are compared.
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                if (pixel == (line & 0xffffff)) {
                    QVERIFY2(x >= lineLeft && x < lineRight, qPrintable(QStringLiteral("line at %1,%2").arg(x).arg(y)));
                    lineRow = true;
                } else {
                    QVERIFY2(pixel == (background & 0xffffff),
                             qPrintable(QStringLiteral("stray pixel %1 at %2,%3").arg(pixel, 6, 16).arg(x).arg(y)));
                }
            }
            if (lineRow) {
                lineRows.append(y);
                // One line pixel is enough to mark the row, so the whole inset range is checked
                // again here to rule out gaps.
                for (int x = lineLeft; x < lineRight; ++x)
                    QCOMPARE(image.pixel(x, y) & 0xffffff, line & 0xffffff);
            }
        }
        // A logical pixel is 1.5 device pixels here, so a line drawn one logical pixel high
        // without snapping could spill into a second row.
        QCOMPARE(lineRows.size(), 1);
        // 20 logical pixels of background on either side of the line.
        QVERIFY(lineLeft - band.left >= int(20 * scale) - 1);
        // 20 logical pixels are 30 device pixels; the bound of 29 leaves one for rounding.
        QVERIFY(band.right - lineRight >= int(20 * scale) - 1);
    }

    void aNarrowSeparatorIsOnlyErased()
    {
        QMenu menu;
        // Items are as wide as their widest text; slim padding keeps them narrow.
        menu.setStyleSheet(QStringLiteral("QMenu::item { padding: 2px 4px; }"));
        menu.setSeparatorsCollapsible(false);
        menu.addAction(QStringLiteral("A"));
        QAction* separator = menu.addSeparator();
        menu.addAction(QStringLiteral("B"));
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QRect geometry = menu.actionGeometry(separator);
        // An empty rectangle would leave the loops below without pixels, and the test would pass
        // without checking anything.
        QVERIFY(!geometry.isEmpty());
        // Two insets of 20 use up 40 logical pixels. At width 30 the line would start at 20 and
        // end at 10, so nothing may be drawn and the whole band must show the background.
        QVERIFY(geometry.width() < 40);

        const QImage image = grabImage(menu);
        const DeviceBand band = deviceBand(geometry);
        const QRgb background = themeColors(false).base.rgb() & 0xffffff;
        for (int y = band.top; y < band.bottom; ++y) {
            for (int x = band.left; x < band.right; ++x)
                QCOMPARE(image.pixel(x, y) & 0xffffff, background);
        }
    }

    // Remembers the delegate found after showing the box, then sends a style change and opens the
    // popup by a click. The same object must still be in place, with no second one beside it.
    void comboPopupsGetTheDelegateOnce()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        auto* delegate = qobject_cast<ComboPopupDelegate*>(combo.view()->itemDelegateForColumn(combo.modelColumn()));
        QVERIFY(delegate);
        // As a child of the view the delegate is destroyed with it, and findChildren() below can
        // count it.
        QCOMPARE(delegate->parent(), combo.view());
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(&combo, &styleChange);
        QTest::mouseClick(&combo, Qt::LeftButton);
        QCOMPARE(combo.view()->itemDelegateForColumn(combo.modelColumn()), delegate);
        QCOMPARE(combo.view()->findChildren<ComboPopupDelegate*>().size(), 1);
    }

    void aDelegateOfTheProgramIsKept()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("Alpha"));
        auto* own = new QStyledItemDelegate(combo.view());
        // Set before the box is shown, so the theme meets a column that already has a delegate and
        // must leave it alone.
        combo.view()->setItemDelegateForColumn(0, own);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QCOMPARE(combo.view()->itemDelegateForColumn(0), own);
        QVERIFY(combo.view()->findChildren<ComboPopupDelegate*>().isEmpty());
        combo.hidePopup();
    }

    void itemsAreAsTallAsTheBoxAndSeparatorsThin()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        // Pushes "Beta" from row 1 to row 2, which is why the heights below are checked for rows
        // 0, 1 and 2.
        combo.insertSeparator(1);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        QVERIFY(isComboSeparator(combo.model()->index(1, 0)));
        QVERIFY(!isComboSeparator(combo.model()->index(0, 0)));
        QVERIFY(!isComboSeparator(QModelIndex()));
        QCOMPARE(view->visualRect(combo.model()->index(0, 0)).height(), combo.height());
        QCOMPARE(view->visualRect(combo.model()->index(1, 0)).height(), 11);
        QCOMPARE(view->visualRect(combo.model()->index(2, 0)).height(), combo.height());

        // The separator is one centred line in the neutral border colour.
        const QImage image = grabImage(*view->viewport());
        const QRect separator = view->visualRect(combo.model()->index(1, 0));
        const qreal dpr = image.devicePixelRatio();
        // A single column through the middle of the separator is enough to count the line's rows.
        const int x = int((separator.left() + separator.width() / 2) * dpr);
        int lineRows = 0;
        for (int y = int(separator.top() * dpr); y < int((separator.bottom() + 1) * dpr); ++y) {
            if ((image.pixel(x, y) & 0xffffff) == (neutralBorderColor(false).rgb() & 0xffffff))
                ++lineRows;
        }
        // A line one logical pixel high covers one or two device rows at ratio 1.5, depending on
        // where it starts.
        QVERIFY(lineRows >= 1 && lineRows <= 2);
        combo.hidePopup();
    }

    // Qt's style-sheet style draws the label of a closed, non-editable box
    // left-aligned even right to left, so that direction is shown with an
    // editable box, whose line edit aligns its text by the direction.
    void popupTextStartsWhereTheBoxTextStarts_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("editable");
        QTest::newRow("left to right") << Qt::LeftToRight << false;
        QTest::newRow("left to right, editable") << Qt::LeftToRight << true;
        QTest::newRow("right to left, editable") << Qt::RightToLeft << true;
    }

    // Measures where the text starts in the closed box and in a popup row. The two belong to
    // different windows, so textEdge() returns global coordinates, which can be compared directly.
    void popupTextStartsWhereTheBoxTextStarts()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, editable);
        QWidget window;
        window.setLayoutDirection(direction);
        auto* combo = new QComboBox(&window);
        combo->setEditable(editable);
        // Both items begin with the same letter, so their leading edges match.
        if (direction == Qt::RightToLeft)
            combo->addItems({QString::fromUtf8("שלום"), QString::fromUtf8("שמש")});
        else
            combo->addItems({QStringLiteral("Wahl"), QStringLiteral("Weiter")});
        combo->setGeometry(40, 40, 200, combo->sizeHint().height());
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal boxEdge = textEdge(*combo, QRect(0, 0, combo->width() - 30, combo->height()).translated(
                                                   direction == Qt::RightToLeft ? 30 : 0, 0),
                                       direction);
        QVERIFY(boxEdge >= 0);

        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Adding items to an empty box makes row 0 current, so row 1 is measured, away from the
        // current item's fill.
        const QRect second = view->visualRect(combo->model()->index(1, 0));
        const qreal itemEdge = textEdge(*view->viewport(), second, direction);
        QVERIFY(itemEdge >= 0);
        // Right to left, the line edit keeps a cursor pixel and the font's
        // right bearing free at the text's end.
        const qreal tolerance = direction == Qt::RightToLeft ? 3.0 : 1.0;
        QVERIFY2(std::abs(itemEdge - boxEdge) <= tolerance, qPrintable(QStringLiteral("box %1, popup %2").arg(boxEdge).arg(itemEdge)));
        combo->hidePopup();
    }

    void selectedItemsTakeTheThemeFill_data()
    {
        QTest::addColumn<bool>("fontBox");
        QTest::newRow("plain box") << false;
        QTest::newRow("font box") << true;
    }

    void selectedItemsTakeTheThemeFill()
    {
        QFETCH(bool, fontBox);
        QFontComboBox fonts;
        QComboBox plain;
        // Both boxes exist in either row, but only the chosen one is shown. The font box fills
        // itself from the installed fonts, so only the plain one needs items.
        QComboBox& combo = fontBox ? static_cast<QComboBox&>(fonts) : plain;
        if (!fontBox)
            plain.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Qt prefers a column's delegate to the view's general one, so the theme can paint the
        // shown column without replacing the general delegate.
        QVERIFY(qobject_cast<ComboPopupDelegate*>(view->itemDelegateForColumn(combo.modelColumn())));
        // A font box keeps its own previewing delegate for everything else.
        QVERIFY(!qobject_cast<ComboPopupDelegate*>(view->itemDelegate()));

        const QModelIndex current = view->currentIndex();
        QVERIFY(current.isValid());
        const QRect row = view->visualRect(current);
        // visualRect() is relative to the viewport, so the viewport is grabbed rather than the
        // view with its frame.
        const QImage image = grabImage(*view->viewport());
        const qreal dpr = image.devicePixelRatio();
        // Samples close to the row's top left corner to meet the fill rather than the text. For a
        // row at 0,0 and ratio 1.5 that is device pixel 1,3.
        QCOMPARE(QColor(image.pixel(int((row.left() + 1) * dpr), int((row.top() + 2) * dpr))),
                 themeColors(false).accentSoft);
        combo.hidePopup();
    }
};

// The dpr here and the constant scale at the top must change together, since deviceBand()
// calculates with the constant.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(ThemeFiltersTest,
                                   R"({"screens":[{"name":"S","x":0,"y":0,"width":1600,"height":1000,"dpr":1.5}]})")
#include "tst_theme_filters.moc"
